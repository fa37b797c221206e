#pragma once

#include <QString>

namespace authcore {

// A PNG data URL ("data:image/png;base64,...") of a QR code for text, which
// the page shows as an image source; empty for empty text, for text too long
// for any symbol, or when the PNG cannot be written.
QString qrRenderer(const QString &text);

// The picture's geometry: every module is a square of this many pixels, and
// a quiet zone of this many modules surrounds the symbol.
inline constexpr int kQrModulePixels = 6;
inline constexpr int kQrQuietModules = 4;

}  // namespace authcore
