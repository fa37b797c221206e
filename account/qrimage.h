#pragma once

#include <QString>

namespace authcore {

// A PNG data URL ("data:image/png;base64,...") of a QR code for text, which
// the page shows as an image source: 6 pixels a module, a quiet zone of 4
// modules, black on white. Empty for empty text, for text too long for any
// symbol, or when the PNG cannot be written.
QString qrRenderer(const QString &text);

}  // namespace authcore
