#pragma once

#include "account/securestore.h"

#include <QString>

#include <functional>

namespace authcore {

// What the account core needs from the program, filled once at start-up.
struct AuthConfig
{
    QString productId;          // the build's product identifier (sent as "pid")
    QString baseUrl;            // the account service root, no trailing "/"
    QString language;           // "en" selects English texts, anything else Chinese
    QString userAgent;
    QString deviceId;
    QString legacyDeviceId;     // empty when older versions kept none
    StoreContext store;         // where the protected session is kept
    std::function<QString(const QString &text)> qrRenderer;   // PNG data URL; may be empty
    std::function<void(const QString &url)> openUrl;           // the system browser; may be empty
};

} // namespace authcore
