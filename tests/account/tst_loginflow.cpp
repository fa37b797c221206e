// The account core and its sign-in flow against the local account service,
// with the protected store on a throw-away home: QR sign-in through the
// callback, its expiry and renewal, browser sign-in with its polling, the
// check of a kept session at start-up, sign-out, and what the pages are told.

#include "account/authcore.h"
#include "account/identitysettings.h"
#include "account/loginflow.h"
#include "account/qrimage.h"
#include "account/sessionrecord.h"
#include "accountservice.h"
#include "app/settings.h"
#include "common/logcapture.h"
#include "storehome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

using authcore::AuthConfig;
using authcore::AuthCore;

namespace {

const QString kDevice = QStringLiteral("5a3c1f0e-9b7d-5e21-8c4f-0d6e2a1b7c93");
const QString kProduct = QString::fromLatin1(authcore::settings::kProductId);
// An upper limit for one wait; the waits end as soon as their condition holds, so a passing test
// does not spend it.
const int kWaitMs = 20000;

struct Texts
{
    const char *en;
    const char *zh;
};
const Texts kUnsupported{"This sign-in method isn't supported.", "不支持的登录方式"};
const Texts kQrFailed{"Couldn't get the sign-in QR code. Check your connection and try again.",
                      "获取登录二维码失败，请检查网络后重试"};
const Texts kQrTimedOut{"Sign-in timed out. Please refresh the QR code and try again.",
                        "登录超时，请刷新二维码重试"};
const Texts kTimedOut{"Sign-in timed out, please try again", "登录超时，请重试"};
const Texts kExchangeOffline{"Sign-in failed. Check your connection and try again.",
                             "登录失败，请检查网络后重试"};
const Texts kFailed{"Sign-in failed, please try again", "登录失败，请重试"};
// The English text differs from kFailed by its final full stop while the Chinese one is the same.
// The tests compare whole strings, so the two must not be merged.
const Texts kFailedNoId{"Sign-in failed, please try again.", "登录失败，请重试"};
const Texts kElsewhere{"Your account was signed in on another device. Please sign in again.",
                       "账号已在其他设备登录，请重新登录"};
const Texts kBrowserStartFailed{"Failed to start sign-in, please try again", "发起登录失败，请重试"};

// Any language other than exactly "en" gets the Chinese text.
QString in(const QString &language, const Texts &t)
{
    return QString::fromUtf8(language == QLatin1String("en") ? t.en : t.zh);
}

// Text that is not a JSON object gives an empty object, so later look-ups yield empty values
// instead of failing here.
QJsonObject parsed(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }

QString queryValue(const QString &url, const QString &name)
{
    return QUrlQuery(QUrl(url)).queryItemValue(name, QUrl::FullyDecoded);
}

// One account core as the program makes it, and everything it told the pages.
struct Core
{
    struct Told
    {
        bool progress;   // loginQrReady, else authChanged
        QJsonObject json;
        // The raw text, for the tests that pin the exact JSON the pages receive.
        QString text;
    };

    explicit Core(const AuthConfig &config)
        : core(config)
    {
        // The first value is how long a QR code stays valid, the second the pause between two
        // browser polls, both in ms. A minute keeps codes from running out in tests that are not
        // about expiry, and 50 ms keeps the polling quick.
        core.flow()->setTimings(60000, 50);
        // Both signals are connected before anybody can call start(), which tells the first
        // account state before it returns.
        QObject::connect(&core, &AuthCore::authChanged, &core,
                         [this](const QString &json) { told.append({false, parsed(json), json}); });
        QObject::connect(&core, &AuthCore::loginQrReady, &core,
                         [this](const QString &json) { told.append({true, parsed(json), json}); });
    }

    // The first message at or after from of that kind for which match holds; -1 after kWaitMs.
    template<typename Match>
    int waitFor(bool progress, Match match, int from = 0)
    {
        // Each round scans again from the index from, so a message that came before the call is
        // found without waiting. The index returned can serve as the next from, which keeps a
        // later wait from matching an older message.
        int found = -1;
        (void)QTest::qWaitFor(
            [&] {
                for (int i = from; i < told.size() && found < 0; ++i) {
                    if (told[i].progress == progress && match(told[i].json))
                        found = i;
                }
                return found >= 0;
            },
            kWaitMs);
        return found;
    }
    int waitForProgress(const QString &status, int from = 0)
    {
        return waitFor(true, [&](const QJsonObject &j) { return j["status"] == status; }, from);
    }
    int waitForUser(const QString &userId, int from = 0)
    {
        // The settled state is called "guest" whether or not somebody is signed in; userId makes
        // the difference. Asking for "guest" skips the "pending" messages of an attempt still
        // running.
        return waitFor(false, [&](const QJsonObject &j) {
            return j["userId"] == userId && j["state"] == QLatin1String("guest");
        }, from);
    }
    int waitForError(int from = 0)
    {
        // The state told at start and after a cancel is "guest" too, but with an empty error, so
        // it does not match.
        return waitFor(false, [](const QJsonObject &j) {
            return j["state"] == QLatin1String("guest") && !j["error"].toString().isEmpty();
        }, from);
    }
    int accountStates() const
    {
        return int(std::count_if(told.begin(), told.end(), [](const Told &t) { return !t.progress; }));
    }

    AuthCore core;
    QVector<Told> told;
};

} // namespace

class TestLoginFlow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountService> m_service;
    StoreHome m_home;
    std::unique_ptr<LogCapture> m_capture;   // made per test: the test runner has its own handler
    QStringList m_opened;   // what the flow asked the system browser to open

    // Each call gives a config for the same store and the same service, so a second core made from
    // it behaves like the next start of the program.
    AuthConfig config(const QString &language = QStringLiteral("en"), bool renderer = false)
    {
        AuthConfig c;
        c.productId = kProduct;
        c.baseUrl = m_service->base();
        c.language = language;
        c.userAgent = QStringLiteral("PlintockTodo/1.0.2.1");
        c.deviceId = kDevice;
        c.store = {appBrand(), QStringLiteral("todo"),
                   QString::fromLatin1(authcore::settings::kEntropyPrefix)};
        // Without a renderer the flow still shows the address, with qrDataUrl left empty.
        if (renderer)
            c.qrRenderer = authcore::qrRenderer;
        // Addresses are noted instead of opened, so no browser starts and the tests can count
        // them.
        c.openUrl = [this](const QString &url) { m_opened << url; };
        return c;
    }

    std::unique_ptr<Core> started(const QString &language = QStringLiteral("en"), bool renderer = false)
    {
        auto core = std::make_unique<Core>(config(language, renderer));
        // start() has told one account state by the time it returns, so told[0] is the state at
        // start-up and later messages begin at index 1.
        core->core.start();
        return core;
    }

    // Log lines from index from on that hold fragment.
    int logCount(const QString &fragment, int from = 0) const
    {
        // from counts captured lines, so a test can note the current number of lines and then look
        // at the newer ones alone.
        const QStringList lines = m_capture->lines();
        return int(lines.mid(from).filter(fragment).size());
    }

    // The next answer of path as kind. Qt sends a request once more when a
    // kept-alive connection closes without an answer, so "drop" drops them all.
    void fault(const QString &path, const QString &kind, const QString &message = {})
    {
        // What message means depends on kind: for "refuse" it is the reason given, for "blank" the
        // name of the field left empty, such as "id" or "url".
        m_service->fault(path, kind, kind == QLatin1String("drop") ? 0 : 1, message);
    }

    // Requests of path the flow sent.
    int sentCount(const QString &path) const
    {
        // This counts the client's log lines, one for each request the flow makes. It can differ
        // from requestCount() when Qt repeats a dropped request by itself.
        return logCount("auth: GET " + m_service->base() + path);
    }

    // Requests of path the service saw.
    int requestCount(const QString &path)
    {
        // The query is cut off and the rest compared as a whole: "/wechat/checklogin?userid=s1"
        // counts for "/wechat/checklogin" but not for a shorter path.
        const QStringList all = m_service->requests();
        return int(std::count_if(all.begin(), all.end(),
                                 [&](const QString &r) { return r.section('?', 0, 0) == path; }));
    }

    // A QR code on show; its callback address once the phone confirmed as user.
    QString confirmedQrCallback(Core &core, const QString &user)
    {
        // The search for "ready" starts at the first message, so this fits a core that has not
        // shown a QR code before. An empty result means that no code came, which the callers
        // check.
        core.core.loginStart(QStringLiteral("wechat"));
        const int ready = core.waitForProgress(QStringLiteral("ready"));
        if (ready < 0)
            return {};
        const QString ticket = queryValue(core.told[ready].json["url"].toString(), "ticket");
        return m_service->control(QStringLiteral("/_control/confirm"),
                                  QUrlQuery{{"ticket", ticket}, {"user", user}})
            .object()["callback"].toString();
    }

    // Signs user in through the browser channel; false when that did not end signed in.
    bool signInByBrowser(Core &core, const QString &user)
    {
        // Taken before loginStart(), so that the "ready" of an earlier sign-in on the same core is
        // not mistaken for this one, whose token is needed below.
        const int from = int(core.told.size());
        core.core.loginStart(QStringLiteral("microsoft"));
        const int ready = core.waitForProgress(QStringLiteral("ready"), from);
        if (ready < 0)
            return false;
        // The token in the page address is what ties the confirmation to this attempt; the flow
        // then learns of it through its next poll.
        m_service->control(QStringLiteral("/_control/confirm"),
                           QUrlQuery{{"state", queryValue(core.told[ready].json["url"].toString(), "state")},
                                     {"user", user}});
        return core.waitForUser(user, ready) >= 0;
    }

    // Who the next start finds signed in.
    QString keptUser()
    {
        // A new core on the same store stands for the next start. Its first message is told from
        // the kept record before the session check is answered, so this shows what was stored and
        // not what the service thinks. With nobody kept the result is an empty string.
        Core next(config());
        next.core.start();
        return next.told.value(0).json["userId"].toString();
    }

private slots:
    void initTestCase() { REQUIRE_TEST_KEYRING(); }
    void init()
    {
        m_home.reset();
        m_service = std::make_unique<AccountService>();
        QVERIFY2(m_service->isRunning(), "the local account service did not start");
        m_opened.clear();
        m_capture = std::make_unique<LogCapture>();
    }

    void cleanup()
    {
        // The capture is taken down here, before control goes back to the test runner with its own
        // message handler.
        m_capture.reset();
        m_service.reset();
    }

    void qrCodeShown_data()
    {
        QTest::addColumn<bool>("renderer");
        QTest::newRow("with a QR renderer") << true;
        QTest::newRow("without a renderer") << false;
    }

    void qrCodeShown()
    {
        QFETCH(bool, renderer);
        auto core = started(QStringLiteral("en"), renderer);
        QCOMPARE(core->told.size(), 1);
        core->core.loginStart(QStringLiteral("wechat"));
        // The pending state is told inside loginStart(), before any answer of the service, so no
        // wait is needed.
        QCOMPARE(core->told.size(), 2);
        QCOMPARE(core->told[1].text, R"({"error":"","nickname":"","state":"pending","userId":""})");

        const int ready = core->waitForProgress(QStringLiteral("ready"));
        QVERIFY(ready >= 0);
        const QJsonObject progress = core->told[ready].json;
        // keys() returns the names sorted, so this pins the full set the pages can rely on.
        QCOMPARE(progress.keys(), (QStringList{"channel", "error", "qrDataUrl", "status", "url"}));
        QCOMPARE(progress["channel"].toString(), "wechat");
        QCOMPARE(progress["error"].toString(), "");
        // The service's page address, told to redirect inside the dialog's frame.
        const QString url = progress["url"].toString();
        QVERIFY2(url.startsWith(m_service->base() + "/qrconnect?ticket=")
                     && url.endsWith("&self_redirect=true#wechat_redirect"),
                 qPrintable(url));
        // The renderer is run here on the address shown, which proves that the image holds the
        // completed address and not the one the service sent.
        QCOMPARE(progress["qrDataUrl"].toString(), renderer ? authcore::qrRenderer(url) : QString());
        QVERIFY(!renderer || progress["qrDataUrl"].toString().startsWith("data:image/png;base64,"));
        QVERIFY(core->core.flow()->active());
        QCOMPARE(m_service->requests().filter("/wechat/getqrcode").value(0),
                 "/wechat/getqrcode?pid=" + kProduct + "&lang=en");
    }

    void qrCallbackSignsIn_data()
    {
        QTest::addColumn<QString>("shape");   // how the page host hands the address over
        QTest::newRow("as the page redirects") << "";
        QTest::newRow("scheme in other letter case") << "upper";
        QTest::newRow("two did items already") << "dids";
    }

    void qrCallbackSignsIn()
    {
        QFETCH(QString, shape);
        auto core = started();
        const QString callback = confirmedQrCallback(*core, "u42");
        QVERIFY(!callback.isEmpty());
        const QString code = queryValue(callback, "code");
        const QString state = queryValue(callback, "state");
        QString handed = callback;
        if (shape == "upper")
            handed.replace(0, 4, "HTTP");
        // One foreign did stands before the code and one between code and state. Both must go
        // while code and state keep their order.
        if (shape == "dids")
            handed = m_service->base() + "/wechat/oauthcallback?did=first&code=" + code
                + "&did=second&state=" + state;
        QVERIFY(core->core.isLoginCallback(handed));

        // Messages up to here belong to showing the code; the search for the result begins after
        // them.
        const int from = int(core->told.size());
        core->core.loginCallback(handed);
        const int signedIn = core->waitForUser("u42", from);
        QVERIFY(signedIn >= 0);
        QCOMPARE(core->told[signedIn].json["nickname"].toString(), "Tester u42");
        QCOMPARE(core->told[signedIn].json["error"].toString(), "");
        QVERIFY(!core->core.flow()->active());
        // The account JSON has no avatar key, so the avatar is asked from the flow itself.
        QCOMPARE(core->core.flow()->avatar(), m_service->base() + "/avatar/u42.svg");
        // One did, this device's, last; the rest as it came.
        QCOMPARE(m_service->requests().filter("/wechat/oauthcallback"),
                 QStringList{"/wechat/oauthcallback?code=" + code + "&state=" + state + "&did=" + kDevice});
        QVERIFY(logCount("auth: login ok userId=u42") == 1);
        // Nothing that identifies the sign-in reaches the log.
        for (const QString &secret : {code, state, kDevice})
            QCOMPARE(logCount(secret), 0);
        // The sign-in must also have been stored, not just told to the pages.
        QCOMPARE(keptUser(), "u42");
    }

    void qrCallbackFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");     // of the callback's answer, or "forged" (an unknown code)
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        // No fault is set for this row: the service itself does not know the code and gives the
        // reason that must be shown.
        QTest::newRow("refused with the service's reason")
            << "en" << "forged" << "" << "This sign-in code is not valid.";
        QTest::newRow("refused without a reason (en)") << "en" << "refuse" << "" << in("en", kFailed);
        QTest::newRow("refused without a reason (zh)") << "zh" << "refuse" << "" << in("zh", kFailed);
        // In the "blank" rows the message column holds the name of the missing field. A success
        // without an id counts as a failed sign-in.
        QTest::newRow("answered without id (en)") << "en" << "blank" << "id" << in("en", kFailedNoId);
        QTest::newRow("answered without id (zh)") << "zh" << "blank" << "id" << in("zh", kFailedNoId);
        QTest::newRow("connection dropped") << "en" << "drop" << "" << in("en", kExchangeOffline);
        QTest::newRow("connection dropped (zh)") << "zh" << "drop" << "" << in("zh", kExchangeOffline);
        QTest::newRow("signed in elsewhere") << "zh" << "kicked" << "" << in("zh", kElsewhere);
    }

    void qrCallbackFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, error);
        auto core = started(language);
        QString callback = confirmedQrCallback(*core, "u7");
        QVERIFY(!callback.isEmpty());
        // The callback's fault is set after the QR code was shown and confirmed, so the failure
        // falls on the exchange alone.
        if (kind == "forged")
            callback = m_service->base() + "/wechat/oauthcallback?code=0000&state=0000";
        else
            fault("/wechat/oauthcallback", kind, message);

        const int from = int(core->told.size());
        core->core.loginCallback(callback);
        const int failed = core->waitForError(from);
        QVERIFY(failed >= 0);
        QCOMPARE(core->told[failed].json["error"].toString(), error);
        QCOMPARE(core->told[failed].json["userId"].toString(), "");
        QCOMPARE(core->core.flow()->active(), false);
        // Being signed in elsewhere is not logged as a failed sign-in; the other endings leave
        // exactly one such line.
        QCOMPARE(logCount("auth: login failed:"), kind == "kicked" ? 0 : 1);
        // A failed exchange must leave nothing behind that the next start would take for a
        // session.
        QCOMPARE(keptUser(), "");
    }

    void qrStartFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("kind");   // of /wechat/getqrcode
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("unsupported channel (en)") << "en" << "bank" << "" << "" << in("en", kUnsupported);
        // Channel names are compared with letter case, so "WeChat" is as unknown as "bank".
        QTest::newRow("channel names are exact (zh)")
            << "zh" << "WeChat" << "" << "" << in("zh", kUnsupported);
        QTest::newRow("connection dropped (en)") << "en" << "wechat" << "drop" << "" << in("en", kQrFailed);
        QTest::newRow("connection dropped (zh)") << "zh" << "wechat" << "drop" << "" << in("zh", kQrFailed);
        QTest::newRow("refused with a reason")
            << "en" << "wechat" << "refuse" << " No QR codes today " << "No QR codes today";
        // Without a reason a refusal shows the same text as a lost connection; with one, the
        // trimmed reason is shown instead.
        QTest::newRow("refused without a reason") << "en" << "wechat" << "refuse" << "" << in("en", kQrFailed);
        QTest::newRow("answered without address") << "zh" << "wechat" << "blank" << "url" << in("zh", kQrFailed);
        QTest::newRow("signed in elsewhere") << "en" << "wechat" << "kicked" << "" << in("en", kElsewhere);
    }

    void qrStartFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, channel);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, error);
        // The fault has to be in place before loginStart(), which sends the request. The rows with
        // an unknown channel need none.
        if (!kind.isEmpty())
            fault("/wechat/getqrcode", kind, message);
        auto core = started(language);
        core->core.loginStart(channel);
        const int failed = core->waitForError();
        QVERIFY(failed >= 0);
        QCOMPARE(core->told[failed].json["error"].toString(), error);
        // The failure follows directly on a pending state, for an unknown channel as well, so the
        // pages see the same sequence in each case.
        QCOMPARE(core->told[failed - 1].json["state"].toString(), "pending");
        QCOMPARE(core->told.size(), failed + 1);   // no progress was shown
        // An unknown channel is turned down without asking for a QR code, and a failed request is
        // not repeated by the flow.
        QCOMPARE(sentCount("/wechat/getqrcode"), channel == "wechat" ? 1 : 0);
    }

    void qrCodeRunsOut_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh";
    }

    void qrCodeRunsOut()
    {
        QFETCH(QString, language);
        auto core = started(language, true);
        // This replaces the minute set by Core and has to come before loginStart(), so that the
        // code shown runs out after 200 ms.
        core->core.flow()->setTimings(200, 50);
        core->core.loginStart(QStringLiteral("wechat"));
        const int ready = core->waitForProgress(QStringLiteral("ready"));
        QVERIFY(ready >= 0);
        const int expired = core->waitForProgress(QStringLiteral("expired"), ready);
        QVERIFY(expired >= 0);
        // The old address and image with the news, then the account state with the same text.
        const QString text = in(language, kQrTimedOut);
        // Built from the "ready" message with just status and error changed, so the comparison
        // also proves that channel, address and image stayed the same.
        QJsonObject expected = core->told[ready].json;
        expected["status"] = "expired";
        expected["error"] = text;
        QCOMPARE(core->told[expired].json, expected);
        // One message follows the expiry and no more: index expired + 1 is the last one, hence the
        // size of expired + 2.
        QCOMPARE(core->told.size(), expired + 2);
        QCOMPARE(core->told[expired + 1].json,
                 parsed(QStringLiteral(R"({"state":"guest","userId":"","nickname":"","error":"%1"})").arg(text)));
        QCOMPARE(logCount("auth: login failed: \"" + text + "\""), 1);
    }

    void renewRestartsTheLastChannel_data()
    {
        QTest::addColumn<QString>("before");   // how the last attempt ended
        QTest::addColumn<QString>("channel");
        // With no attempt to go by, a renewal falls back to the QR channel.
        QTest::newRow("no attempt ever") << "" << "wechat";
        QTest::newRow("after the QR code ran out") << "expired" << "wechat";
        QTest::newRow("after a failed google start") << "failed google" << "google";
    }

    void renewRestartsTheLastChannel()
    {
        QFETCH(QString, before);
        QFETCH(QString, channel);
        auto core = started();
        if (before == "expired") {
            core->core.flow()->setTimings(200, 50);
            core->core.loginStart("wechat");
            QVERIFY(core->waitForError() >= 0);
            // The long validity is put back, or the renewed code could run out before the checks
            // below are done.
            core->core.flow()->setTimings(60000, 50);
        } else if (before == "failed google") {
            // The refusal serves one request, so the restart of the same channel gets a normal
            // answer.
            fault("/oauth/google/authorize", "refuse");
            core->core.loginStart("google");
            QVERIFY(core->waitForError() >= 0);
        }
        const int from = int(core->told.size());
        core->core.loginRefreshQr();
        QVERIFY(logCount("auth: refresh qr after expiry, restart channel=" + channel) == 1);
        // The renewal tells a new pending state at once, and the error of the attempt before is
        // gone from it.
        QCOMPARE(core->told.value(from).json["state"].toString(), "pending");
        QCOMPARE(core->told.value(from).json["error"].toString(), "");
        const int ready = core->waitForProgress(QStringLiteral("ready"), from);
        QVERIFY(ready >= 0);
        QCOMPARE(core->told[ready].json["channel"].toString(), channel);
        QVERIFY(core->core.flow()->active());
    }

    void renewWhileShowingStaysPending_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("startPath");
        QTest::newRow("QR code") << "wechat" << "/wechat/getqrcode";
        QTest::newRow("browser page") << "microsoft" << "/oauth/microsoft/authorize";
    }

    void renewWhileShowingStaysPending()
    {
        QFETCH(QString, channel);
        QFETCH(QString, startPath);
        auto core = started();
        core->core.loginStart(channel);
        const int first = core->waitForProgress(QStringLiteral("ready"));
        QVERIFY(first >= 0);
        // Counted before the renewal: the pages already show a pending sign-in, so a renewal may
        // send new progress but no further account state.
        const int states = core->accountStates();
        core->core.loginRefreshQr();
        const int second = core->waitForProgress(QStringLiteral("ready"), first + 1);
        QVERIFY(second >= 0);
        QCOMPARE(core->told[second].json["channel"].toString(), channel);
        // A different address shows that the service was asked again and the old code or page was
        // not simply shown once more.
        QVERIFY(core->told[second].json["url"] != core->told[first].json["url"]);
        QCOMPARE(core->accountStates(), states);
        QVERIFY(core->core.flow()->active());
        // This line differs from the one logged for a renewal after an ended attempt, which reads
        // "refresh qr after expiry".
        QCOMPARE(logCount("auth: refresh qr channel=" + channel), 1);
        QCOMPARE(sentCount(startPath), 2);
        // A browser page is opened again; a QR code is never opened.
        QCOMPARE(m_opened.size(), channel == "wechat" ? 0 : 2);
    }

    void cancelWithNothingRunningSaysNothing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("never started") << "";
        QTest::newRow("after a failure") << "failed";
        QTest::newRow("after a cancel") << "cancelled";
    }

    void cancelWithNothingRunningSaysNothing()
    {
        QFETCH(QString, before);
        auto core = started();
        if (before == "failed") {
            core->core.loginStart("bank");
        } else if (before == "cancelled") {
            core->core.loginStart("wechat");
            // This first cancel ends a running attempt and logs a line of its own. The count taken
            // below includes it, so just the second cancel is judged.
            core->core.loginCancel();
        }
        const auto told = core->told.size();
        // The error of a failed attempt must survive the idle cancel, since the pages may still be
        // showing it.
        const QString error = core->core.flow()->error();
        const int cancels = logCount("auth: login cancelled");
        core->core.loginCancel();
        QCOMPARE(core->told.size(), told);
        QCOMPARE(core->core.flow()->error(), error);
        QCOMPARE(logCount("auth: login cancelled"), cancels);
    }

    void callbackAfterCancelIsNotSent()
    {
        auto core = started();
        // The callback is a genuine, confirmed one, so the cancel alone can be the reason that it
        // is not sent.
        const QString callback = confirmedQrCallback(*core, "u9");
        QVERIFY(!callback.isEmpty());
        core->core.loginCancel();
        // A cancel ends in the settled state with an empty error: it is no failure to the pages.
        QCOMPARE(core->told.last().text, R"({"error":"","nickname":"","state":"guest","userId":""})");
        const auto told = core->told.size();
        core->core.loginCallback(callback);
        QCOMPARE(logCount("auth: wechat callback without pending login"), 1);
        QCOMPARE(core->told.size(), told);
        // The code was never exchanged, so the service saw no request, and the next start finds
        // nobody signed in.
        QCOMPARE(requestCount("/wechat/oauthcallback"), 0);
        QCOMPARE(keptUser(), "");
    }

    void unrelatedCallbackIsNotSent_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("another port") << "http://127.0.0.1:9/wechat/oauthcallback?code=c1&state=s1";
        // {base} is filled in by the test, because Qt Test runs the data function before init()
        // has started the service and its address is known.
        QTest::newRow("another path") << "{base}/wechat/getqrcode?code=c1&state=s1";
        // The base and the path both occur in this address, but as a query value of another host.
        // A search anywhere in the text would accept it.
        QTest::newRow("the base inside another address")
            << "http://127.0.0.2/?next={base}/wechat/oauthcallback&code=c1";
    }

    void unrelatedCallbackIsNotSent()
    {
        QFETCH(QString, url);
        url.replace("{base}", m_service->base());
        auto core = started();
        core->core.loginStart("wechat");
        QVERIFY(core->waitForProgress(QStringLiteral("ready")) >= 0);
        QVERIFY(!core->core.isLoginCallback(url));
        const auto told = core->told.size();
        // The number of lines so far, so that the checks below see just what loginCallback() logs.
        const int logged = int(m_capture->lines().size());
        core->core.loginCallback(url);
        QCOMPARE(logCount("auth: unrelated callback url:", logged), 1);
        QCOMPARE(logCount("auth: GET", logged), 0);
        // The refused address carries the code c1, which must not reach the log along with the
        // notice.
        QCOMPARE(logCount("c1", logged), 0);
        QCOMPARE(core->told.size(), told);
        // A foreign address is ignored and does not end the attempt that is waiting for the real
        // callback.
        QVERIFY(core->core.flow()->active());
    }

    void browserSignIn_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::newRow("microsoft") << "microsoft";
        QTest::newRow("google") << "google";
    }

    void browserSignIn()
    {
        QFETCH(QString, channel);
        auto core = started();
        core->core.loginStart(channel);
        const int ready = core->waitForProgress(QStringLiteral("ready"));
        QVERIFY(ready >= 0);
        const QJsonObject progress = core->told[ready].json;
        const QString page = progress["url"].toString();
        const QString token = queryValue(page, "state");
        QVERIFY(!token.isEmpty());
        // Browser channels use the same message as the QR channel, with qrDataUrl left empty.
        // Comparing whole objects also catches an extra key.
        QCOMPARE(progress, parsed(QStringLiteral(R"({"channel":"%1","url":"%2","qrDataUrl":"",)"
                                                 R"("status":"ready","error":""})")
                                      .arg(channel, page)));
        // The page was opened once, and it is the very address told to the pages.
        QCOMPARE(m_opened, QStringList{page});
        // Polls go on while the user has not finished in the browser.
        QVERIFY(QTest::qWaitFor([&] { return requestCount("/oauth/" + channel + "/checklogin") >= 2; },
                                kWaitMs));
        // Polls that say "not finished yet" keep the attempt alive.
        QVERIFY(core->core.flow()->active());
        QCOMPARE(m_service->requests().filter("/checklogin").value(0),
                 "/oauth/" + channel + "/checklogin?state=" + token + "&did=" + kDevice);

        m_service->control("/_control/confirm", QUrlQuery{{"state", token}, {"user", "b5"}});
        QVERIFY(core->waitForUser("b5", ready) >= 0);
        QVERIFY(!core->core.flow()->active());
        for (const QString &secret : {token, kDevice})
            QCOMPARE(logCount(secret), 0);
        // The account that a poll brought must be stored just like one from the QR callback.
        QCOMPARE(keptUser(), "b5");
    }

    void browserStartFails_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");   // of /oauth/microsoft/authorize
        QTest::addColumn<QString>("message");
        // A start needs both the page to open and the token to poll with. If either is missing,
        // the attempt fails before anything is opened.
        QTest::newRow("page without poll token") << "en" << "blank" << "state";
        QTest::newRow("poll token without page") << "zh" << "blank" << "url";
        // Unlike a refused QR code, a refused browser start shows the fixed text, so "Try later"
        // must not appear.
        QTest::newRow("refused, the reason not shown") << "en" << "refuse" << "Try later";
        // On this endpoint 1004 does not end the session: k1 is still signed in afterwards.
        QTest::newRow("1004 is a refusal here") << "zh" << "kicked" << "";
        QTest::newRow("connection dropped") << "en" << "drop" << "";
    }

    void browserStartFails()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        auto core = started(language);
        // Somebody is signed in first, so that the test can show that a failed new attempt leaves
        // the account alone. The fault is set afterwards, as it would otherwise hit this sign-in's
        // own start.
        QVERIFY(signInByBrowser(*core, "k1"));
        fault("/oauth/microsoft/authorize", kind, message);
        m_opened.clear();
        // The first sign-in already polled this path, so the later check compares with this number
        // and not with zero.
        const int polls = requestCount("/oauth/microsoft/checklogin");
        const int from = int(core->told.size());
        core->core.loginStart("microsoft");
        const int failed = core->waitForError(from);
        QVERIFY(failed >= 0);
        QCOMPARE(core->told[failed].json["error"].toString(), in(language, kBrowserStartFailed));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(core->told.size(), failed + 1);   // no progress shown
        QCOMPARE(requestCount("/oauth/microsoft/checklogin"), polls);
        // A failed attempt leaves the account as it was.
        QCOMPARE(core->told[failed].json["userId"].toString(), "k1");
        // The stored session has to survive as well, not just the state in memory.
        QCOMPARE(keptUser(), "k1");
    }

    void browserPollEnds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");   // of a poll
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        // The blanks around the reason are trimmed before it is shown.
        QTest::newRow("refused with a reason") << "en" << "refuse" << " Denied " << "Denied";
        QTest::newRow("refused without a reason (en)") << "en" << "refuse" << "" << in("en", kFailed);
        QTest::newRow("refused without a reason (zh)") << "zh" << "refuse" << "" << in("zh", kFailed);
        QTest::newRow("signed in elsewhere") << "en" << "kicked" << "" << in("en", kElsewhere);
    }

    void browserPollEnds()
    {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, error);
        auto core = started(language);
        // Set before the start, so that the very first poll meets it. One such answer ends the
        // polling, whereas a poll that fails on the network does not.
        fault("/oauth/google/checklogin", kind, message);
        core->core.loginStart("google");
        const int failed = core->waitForError();
        QVERIFY(failed >= 0);
        QCOMPARE(core->told[failed].json["error"].toString(), error);
        QVERIFY(!core->core.flow()->active());
    }

    void browserPollLimit_data()
    {
        QTest::addColumn<QString>("kind");   // of every poll
        QTest::newRow("the user never finishes") << "";
        QTest::newRow("every poll's connection dropped") << "drop";
    }

    void browserPollLimit()
    {
        QFETCH(QString, kind);
        // A count of 0 drops each poll, which shows that lost connections use up the limit too but
        // do not end the attempt early.
        if (!kind.isEmpty())
            m_service->fault("/oauth/microsoft/checklogin", kind, 0);
        auto core = started();
        // At 5 ms between ticks the 150 polls take somewhat over 0.75 s; at the usual 50 ms they
        // would need 7.5 s or more.
        core->core.flow()->setTimings(60000, 5);
        core->core.loginStart("microsoft");
        const int failed = core->waitForError();
        QVERIFY(failed >= 0);
        QCOMPARE(core->told[failed].json["error"].toString(), in("en", kTimedOut));
        // 150 polls were sent when the 151st tick ended the attempt, and no more after it.
        const QString pollLine = "auth: GET " + m_service->base() + "/oauth/microsoft/checklogin";
        QCOMPARE(logCount(pollLine), authcore::LoginFlow::kMaxPolls);
        // The flow gives up by counting what it sent, so its last polls may still be on their way.
        // The test waits for the service to catch up before it compares the exact number.
        if (kind.isEmpty()) {
            QVERIFY(QTest::qWaitFor([&] { return requestCount("/oauth/microsoft/checklogin")
                                                 >= authcore::LoginFlow::kMaxPolls; }, kWaitMs));
            QCOMPARE(requestCount("/oauth/microsoft/checklogin"), authcore::LoginFlow::kMaxPolls);
        } else {
            // What the service counts of dropped polls is not the flow's count: Qt
            // may send a dropped request once more itself, and a request written to
            // a connection the service is closing is never read there.
            QVERIFY(requestCount("/oauth/microsoft/checklogin") > 0);
        }
        // Checked again after the wait above: a timer left running would have sent more polls by
        // now.
        QCOMPARE(logCount(pollLine), authcore::LoginFlow::kMaxPolls);
    }

    void anotherChannelAbandonsThePolling()
    {
        auto core = started();
        core->core.loginStart("microsoft");
        const int first = core->waitForProgress(QStringLiteral("ready"));
        QVERIFY(first >= 0);
        // At least one poll has to be seen first, so that the switch interrupts polling that is
        // really under way.
        QVERIFY(QTest::qWaitFor([&] { return requestCount("/oauth/microsoft/checklogin") >= 1; }, kWaitMs));
        core->core.loginStart("google");
        // The place of the switch in the log; polls of the old channel are looked for from here
        // on.
        const int switched = m_capture->indexOf("auth: login start channel=google");
        const int second = core->waitForProgress(QStringLiteral("ready"), first + 1);
        QVERIFY(second >= 0);
        QCOMPARE(core->told[second].json["channel"].toString(), "google");
        QCOMPARE(m_opened.size(), 2);
        // The microsoft sign-in finishing now counts for nothing.
        m_service->control("/_control/confirm",
                           QUrlQuery{{"state", queryValue(core->told[first].json["url"].toString(), "state")},
                                     {"user", "ms1"}});
        // Two google polls after the microsoft confirmation give a wrongly kept microsoft sign-in
        // time to show itself before g1 is confirmed.
        QVERIFY(QTest::qWaitFor([&] { return requestCount("/oauth/google/checklogin") >= 2; }, kWaitMs));
        m_service->control("/_control/confirm",
                           QUrlQuery{{"state", queryValue(core->told[second].json["url"].toString(), "state")},
                                     {"user", "g1"}});
        // This waits for anybody to be signed in, not for g1, so that ms1 coming first would be
        // caught by the comparison below.
        const int signedIn = core->waitFor(false, [](const QJsonObject &j) {
            return !j["userId"].toString().isEmpty();
        }, second);
        QVERIFY(signedIn >= 0);
        QCOMPARE(core->told[signedIn].json["userId"].toString(), "g1");
        // After the switch not one more microsoft poll may be sent, even though that sign-in was
        // confirmed.
        QCOMPARE(logCount("/oauth/microsoft/checklogin", switched), 0);
    }

    void sessionCheckAtStart_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("answer");    // of /wechat/checklogin
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("warning");   // the line it logs, or empty
        QTest::addColumn<QString>("user");      // signed in after the answer
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("error");
        QTest::newRow("confirmed and refreshed")
            << "en" << "" << "" << "" << "s1" << "Tester s1" << "";
        QTest::newRow("network failure keeps the session")
            << "en" << "drop" << "" << "auth: checklogin network fail, keep local state" << "s1"
            << "Old name" << "";
        QTest::newRow("a refusal keeps the session")
            << "en" << "refuse" << " Busy " << "auth: checklogin rejected \"Busy\"" << "s1"
            << "Old name" << "";
        QTest::newRow("no id keeps the session")
            << "en" << "blank" << "id" << "auth: checklogin empty id, keep local session" << "s1"
            << "Old name" << "";
        // This is the one answer that ends the kept session. The network failure, the refusal and
        // the missing id above leave it alone, so a poor connection signs nobody out.
        QTest::newRow("signed in elsewhere (en)")
            << "en" << "elsewhere" << "" << "auth: kicked out by another device" << "" << ""
            << in("en", kElsewhere);
        QTest::newRow("signed in elsewhere (zh)")
            << "zh" << "elsewhere" << "" << "auth: kicked out by another device" << "" << ""
            << in("zh", kElsewhere);
    }

    void sessionCheckAtStart()
    {
        QFETCH(QString, language);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, warning);
        QFETCH(QString, user);
        QFETCH(QString, nickname);
        QFETCH(QString, error);
        {
            // The inner block ends the first core before the record is replaced below. Its sign-in
            // also makes s1 known to the service, which the check at start-up needs.
            auto first = started();
            QVERIFY(signInByBrowser(*first, "s1"));
        }
        // The kept record has an older nickname than the service.
        authcore::saveSession(authcore::SecureStore(config().store), {"s1", "Old name", ""}, kDevice);
        // "elsewhere" is a lasting state of the account at the service, set through its control
        // address; the other answers are faults for the next check alone.
        if (answer == "elsewhere")
            m_service->control("/_control/elsewhere", QUrlQuery{{"userid", "s1"}});
        else if (!answer.isEmpty())
            fault("/wechat/checklogin", answer, message);

        // Drops the lines of the first core, so that the counts below belong to the second start.
        m_capture->clear();
        auto core = started(language);
        // The kept account is told before the check answers.
        QCOMPARE(core->told.size(), 1);
        // The older nickname proves that this message comes from the stored record.
        QCOMPARE(core->told[0].text, R"({"error":"","nickname":"Old name","state":"guest","userId":"s1"})");
        QCOMPARE(m_capture->lines().filter("auth: lang="),
                 QStringList{"auth: lang=" + language + " base=" + m_service->base()
                             + " did=redacted pid=" + kProduct});
        QCOMPARE(m_capture->lines().filter("auth: loaded"),
                 QStringList{"auth: loaded userId: s1 nickname: \"Old name\""});
        // A confirmed session is told again with the service's nickname, as the second message,
        // index 1. The other answers are recognised by the warning they log, since a kept session
        // may bring no new message to wait for.
        if (warning.isEmpty()) {
            QVERIFY(core->waitFor(false, [](const QJsonObject &j) { return j["nickname"] == "Tester s1"; }) == 1);
        } else {
            QVERIFY(QTest::qWaitFor([&] { return logCount(warning) == 1; }, kWaitMs));
            // Being kicked out does tell the pages: one message more, with an empty user and the
            // reason.
            if (user.isEmpty())
                QCOMPARE(core->told.size(), 2);
        }
        const QJsonObject last = core->told.last().json;
        QCOMPARE(last["userId"].toString(), user);
        QCOMPARE(last["nickname"].toString(), nickname);
        QCOMPARE(last["error"].toString(), error);
        QCOMPARE(last["state"].toString(), "guest");
        // Whatever the answer, the flow asks once and does not repeat the check.
        QCOMPARE(sentCount("/wechat/checklogin"), 1);
        // A third start shows what was written back: "Tester s1" after a confirmation, "Old name"
        // where the session was merely kept, and nothing after a kick-out.
        Core next(config());
        next.core.start();
        QCOMPARE(next.told.value(0).json["userId"].toString(), user);
        QCOMPARE(next.told.value(0).json["nickname"].toString(), nickname);
    }

    void signOutWhileTheCheckIsUnderWay()
    {
        {
            auto first = started();
            QVERIFY(signInByBrowser(*first, "c1"));
        }
        // The reply comes in pieces 100 ms apart, so the check is still open when logout() is
        // called right after start().
        m_service->fault("/wechat/checklogin", "slow", 1, {}, 100);
        Core core(config());
        // The network manager is found in the object tree of the core, which lets the test see the
        // end of a request that the flow itself may no longer report.
        auto *network = core.core.findChild<QNetworkAccessManager *>();
        QVERIFY(network);
        // Made before start(), so that the end of the check cannot be missed.
        QSignalSpy answered(network, &QNetworkAccessManager::finished);
        core.core.start();
        core.core.logout();
        // The check's confirmation comes after the sign-out and brings nobody back.
        QVERIFY(answered.wait(kWaitMs));
        // A late confirmation must change neither the last message, nor the flow's user, nor the
        // stored session, or the sign-out would be undone.
        QCOMPARE(core.told.last().json["userId"].toString(), "");
        QCOMPARE(core.core.flow()->userId(), "");
        QCOMPARE(keptUser(), "");
    }

    void signOutForgetsTheSession()
    {
        auto core = started();
        QVERIFY(signInByBrowser(*core, "o1"));
        core->core.logout();
        // The exact text also shows that a sign-out carries no error.
        QCOMPARE(core->told.last().text, R"({"error":"","nickname":"","state":"guest","userId":""})");
        QCOMPARE(logCount("auth: logout"), 1);
        QCOMPARE(keptUser(), "");
    }

    void slotsBeforeStartLeaveTheKeptSession()
    {
        {
            auto first = started();
            QVERIFY(signInByBrowser(*first, "p1"));
        }
        Core core(config());
        // Before start() the stored session has not been loaded. A logout acted on now would
        // remove a session nobody has seen yet, so these three calls must tell nothing and change
        // nothing.
        core.core.logout();
        core.core.loginStart("wechat");
        core.core.loginCallback(m_service->base() + "/wechat/oauthcallback?code=c&state=s");
        QVERIFY(core.told.isEmpty());
        // The state can be asked for before start() and then reads as signed out, even though p1
        // is still stored.
        QCOMPARE(core.core.authJson(), R"({"error":"","nickname":"","state":"guest","userId":""})");
        core.core.start();
        // The session of p1 is loaded as usual, which proves that the early calls left the store
        // alone.
        QCOMPARE(core.told.value(0).json["userId"].toString(), "p1");
    }
};

// The flow needs an event loop for its timers and network but no windows, so the test runs without
// a GUI application.
QTEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_loginflow.moc"
