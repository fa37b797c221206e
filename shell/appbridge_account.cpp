// The controller's side of sign-in: the account core made from the build's
// and the environment's settings, its news to the pages that are up, and the
// frames those pages may show.

#include "appbridge.h"

#include "account/authcore.h"
#include "account/deviceidentity.h"
#include "account/identitysettings.h"
#include "account/masterkey.h"
#include "account/qrimage.h"
#include "account/securestore.h"
#include "app/settings.h"
#include "webbridge.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

authcore::AuthConfig authConfig()
{
    authcore::AuthConfig config;
    config.productId = QString::fromLatin1(authcore::settings::kProductId);
    config.baseUrl = authBaseUrl();
    config.language = appLanguage();
    config.userAgent = userAgent();
    config.store = {appBrand(), QStringLiteral("todo"),
                    QString::fromLatin1(authcore::settings::kEntropyPrefix)};
    config.qrRenderer = authcore::qrRenderer;
    config.openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    return config;
}

} // namespace

// The master key is needed at start only when something sealed is kept (a
// kept sign-in, a device id of a machine without an identity of its own).
// The Secret Service may first ask the user for a new keyring's password,
// for as long as the user takes: nothing waits for it. The pages show the
// signed-out state until the account core is there.
void AppBridge::createAuth()
{
    const authcore::StoreContext context = authConfig().store;
    auto store = std::make_unique<authcore::SecureStore>(context);
    const bool sealedAtStart = store->holds(QString::fromLatin1(authcore::settings::kSessionKey))
        || store->holds(QString::fromLatin1(authcore::settings::kDeviceIdKey))
        || store->machineIdentity().isEmpty();
    if (!sealedAtStart)
        return makeAuth(std::move(store));
    authcore::loadMasterKeyLater(appBrand(), this, [this, context](const authcore::MasterKey &key) {
        if (!m_shuttingDown)
            makeAuth(std::make_unique<authcore::SecureStore>(context, key));
    });
}

void AppBridge::makeAuth(std::unique_ptr<authcore::SecureStore> store)
{
    authcore::AuthConfig config = authConfig();
    config.deviceId = authcore::resolveDeviceId(*store);
    config.legacyDeviceId = authcore::takeLegacyDeviceId(dataDir());
    m_signInFrames.setAccountBase(config.baseUrl);
    auto auth = std::make_unique<authcore::AuthCore>(config, std::move(store));
    connect(auth.get(), &authcore::AuthCore::authChanged, this, [this](const QString &json) {
        m_signInFrames.followAccount(json);
        tellPages(&WebBridge::applyAuth, json);
    });
    connect(auth.get(), &authcore::AuthCore::loginQrReady, this, [this](const QString &json) {
        m_signInFrames.followProgress(json);
        tellPages(&WebBridge::applyLoginQr, json);
    });
    m_auth = std::move(auth);   // an earlier core goes once this one is held
    m_auth->start();
}

// A page made later is told the account state when it reports ready.
void AppBridge::tellPages(void (WebBridge::*call)(const QString &), const QString &json)
{
    for (const Surface surface : {Surface::Overlay, Surface::Main})
        if (WebBridge *bridge = bridgeFor(surface); bridge && pageReady(surface))
            (bridge->*call)(json);
}
