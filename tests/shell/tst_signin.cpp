// Sign-in through the program's own page in the real main window, with the
// real controller, account core and store, against the local account service
// of tests/fixtures on 127.0.0.1: the QR page shown in the dialog's frame and
// its redirect handed to native code, the session kept by the next start and
// checked there, signed out by the check's "another device" and from the
// menu, kept by a start without the service, and the browser sign-in opening
// the authorisation page in the system browser (a recorder here) and polling
// to success or to its last poll. No run logs what identifies the sign-in.

#include "account/accountservice.h"
#include "account/authcore.h"
#include "account/loginflow.h"
#include "account/masterkey.h"
#include "account/storehome.h"
#include "app/settings.h"
#include "common/browserrecorder.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "platform/secretservice.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWebEngineScript>
#include <QtTest>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));
const QString kUser = QStringLiteral("u1001");
const QString kNickname = QStringLiteral("Tester u1001");
const char kToastRecorder[] = "toast recorder";

// Every toast the page shows, kept in window.__toasts from the page's first
// moment on, so that none fades before the test reads it.
void recordToasts(bool on)
{
    QObject *scripts =
        QQuickWebEngineProfile::defaultProfile()->property("userScripts").value<QObject *>();
    QList<QWebEngineScript> existing;
    QMetaObject::invokeMethod(scripts, "find", Q_RETURN_ARG(QList<QWebEngineScript>, existing),
                              Q_ARG(QString, QString::fromLatin1(kToastRecorder)));
    for (const QWebEngineScript &old : existing)
        QMetaObject::invokeMethod(scripts, "remove", Q_ARG(QWebEngineScript, old));
    if (!on)
        return;
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kToastRecorder));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(QStringLiteral(
        "window.__toasts=[];new MutationObserver(function(list){list.forEach(function(m){"
        "m.addedNodes.forEach(function(n){if(n.classList&&n.classList.contains('toast'))"
        "window.__toasts.push(n.querySelector('.toast-msg').textContent);});});})"
        ".observe(document,{childList:true,subtree:true});"));
    QMetaObject::invokeMethod(scripts, "insert", Q_ARG(QWebEngineScript, script));
}

QStringList toasts(PageFixture &page)
{
    QStringList out;
    for (const QJsonValue &text : page.eval(QStringLiteral("window.__toasts")).toArray())
        out << text.toString();
    return out;
}

// The program started on its test home with its main page loaded.
bool startWithPage(PageFixture &page)
{
    page.launch(PageFixture::laterStart(), kPage);
    return page.askForMain() && page.waitForRealPage();
}

// The account button's look: a guest's person icon, or the account's (or a
// pending sign-in's) avatar with the account's name as its label.
bool chipIsGuest(PageFixture &page)
{
    return !page.eval(QStringLiteral("document.getElementById('accountChip').classList.contains('is-signed')"))
                .toBool();
}

bool chipShowsAccount(PageFixture &page)
{
    return !chipIsGuest(page)
        && page.eval(QStringLiteral("document.getElementById('accountChip').title")).toString() == kNickname;
}

bool dialogOpen(PageFixture &page)
{
    return page.eval(QStringLiteral("!!document.getElementById('loginDialog')")).toBool();
}

QJsonObject accountState(PageFixture &page)
{
    authcore::AuthCore *auth = page.bridge().accountCore();
    return auth ? QJsonDocument::fromJson(auth->authJson().toUtf8()).object() : QJsonObject();
}

// The service's requests of one path, their queries.
QList<QUrlQuery> requestsOf(AccountService &service, const QString &path)
{
    QList<QUrlQuery> out;
    for (const QString &request : service.requests())
        if (request.section(QLatin1Char('?'), 0, 0) == path)
            out << QUrlQuery(request.section(QLatin1Char('?'), 1));
    return out;
}

// The first log line that holds one of the values, or nothing.
QString lineHolding(const LogCapture &log, const QStringList &values)
{
    for (const QString &line : log.lines())
        for (const QString &value : values)
            if (!value.isEmpty() && line.contains(value))
                return line;
    return {};
}

// The dialog's frame shows the service's QR page: its address (as the page
// set it) once the page has loaded into the frame.
QUrl shownQrPage(PageFixture &page, AccountService &service)
{
    QUrl shown;
    PageFixture::waitFor([&] {
        shown = QUrl(page.eval(QStringLiteral(
            "(function(){var f=document.getElementById('wxLoginFrame');"
            "return f&&!document.getElementById('wxLoginLoading')?f.getAttribute('src'):'';})()"))
                         .toString());
        return !shown.isEmpty() && !requestsOf(service, QStringLiteral("/qrconnect")).isEmpty();
    });
    return shown;
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountService> m_service;

    // Signs in by QR from the sign-in dialog the card asked for: the main
    // page is made for it, the frame shows the QR page, the service confirms
    // (standing for the phone) and the QR page's redirect is handed over.
    // The values the service handed out, for the log check.
    QStringList signInByQr(PageFixture &page, LogCapture &log)
    {
        AccountService &service = *m_service;
        page.launch(PageFixture::laterStart(), kPage);
        if (!PageFixture::waitFor([&] { return page.bridge().tray() && page.bridge().accountCore(); }))
            return {};
        if (page.mainWindow()) {
            qWarning() << "the main window was made before it was asked for";
            return {};
        }
        page.bridge().openAuth();
        if (!page.waitForRealPage())
            return {};
        const QUrl qrPage = shownQrPage(page, service);
        if (!qrPage.toString().startsWith(service.base() + QStringLiteral("/qrconnect?ticket="))
            || !qrPage.query().contains(QLatin1String("self_redirect=true"))) {
            qWarning() << "the frame shows" << qrPage;
            return {};
        }
        if (!log.contains(QStringLiteral("bridge: \"main\" loginStart \"wechat\"")))
            return {};
        QUrlQuery ticket;
        ticket.addQueryItem(QStringLiteral("ticket"), QUrlQuery(qrPage).queryItemValue(QStringLiteral("ticket")));
        service.control(QStringLiteral("/_control/confirm"), ticket);
        if (!PageFixture::waitFor([&] { return chipShowsAccount(page) && !dialogOpen(page); }))
            return {};
        const QList<QUrlQuery> callbacks = requestsOf(service, QStringLiteral("/wechat/oauthcallback"));
        if (callbacks.size() != 1)
            return {};
        const QUrlQuery callback = callbacks.first();
        return {callback.queryItemValue(QStringLiteral("code")),
                callback.queryItemValue(QStringLiteral("state")),
                callback.queryItemValue(QStringLiteral("did"))};
    }

    // A later start in English, its polls every pollMs, and the dialog's
    // provider button (its id) pressed.
    bool startBrowserSignIn(PageFixture &page, const QString &provider, int pollMs)
    {
        if (!startWithPage(page) || !page.bridge().accountCore())
            return false;
        page.bridge().accountCore()->flow()->setTimings(authcore::LoginFlow::kQrLifetimeMs, pollMs);
        page.eval(QStringLiteral("document.getElementById('accountChip').click()"));
        const QString button = QStringLiteral("document.getElementById('%1')").arg(provider);
        if (!PageFixture::waitFor([&] { return page.eval("!!" + button).toBool(); }))
            return false;
        page.eval(button + QStringLiteral(".click()"));
        return true;
    }

private slots:
    void init()
    {
        m_service = std::make_unique<AccountService>();
        QVERIFY(m_service->isRunning());
        qputenv("TESSARY_AUTH_BASE", m_service->base().toUtf8());
        recordToasts(true);
    }

    void cleanup()
    {
        recordToasts(false);
        qunsetenv("TESSARY_AUTH_BASE");
        m_service.reset();
    }

    // The QR page shows in the dialog's frame; its redirect to the callback
    // is never loaded: native code exchanges it (with this device's id) and
    // the page shows the account. The next start is signed in and its check
    // keeps it; signed out from the menu, the start after that is not.
    void qrSignInIsKeptUntilSignOut()
    {
        LogCapture log;
        PageFixture page(QStringLiteral("zh"));
        const QStringList secrets = signInByQr(page, log);
        QCOMPARE(secrets.size(), 3);
        QVERIFY(!log.contains(QStringLiteral("blocked navigation")));
        QVERIFY(log.contains(QStringLiteral("/wechat/oauthcallback?code=")));
        QCOMPARE(accountState(page).value("userId").toString(), kUser);

        page.stop();
        const int checksBefore = requestsOf(*m_service, QStringLiteral("/wechat/checklogin")).size();
        page.launch(PageFixture::laterStart(), kPage);
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().accountCore() != nullptr; }));
        QSignalSpy checked(page.bridge().accountCore(), &authcore::AuthCore::authChanged);
        QCOMPARE(accountState(page).value("userId").toString(), kUser);   // before the check answers
        QVERIFY(checked.wait(20000));
        QCOMPARE(requestsOf(*m_service, QStringLiteral("/wechat/checklogin")).size(), checksBefore + 1);
        QCOMPARE(accountState(page), (QJsonObject{{"state", "guest"}, {"userId", kUser},
                                                  {"nickname", kNickname}, {"error", ""}}));
        QVERIFY(page.askForMain() && page.waitForRealPage());
        QVERIFY(PageFixture::waitFor([&] { return chipShowsAccount(page); }));

        page.eval(QStringLiteral("document.getElementById('accountChip').click()"));
        QVERIFY(PageFixture::waitFor([&] {
            return page.eval(QStringLiteral("!!document.querySelector('#accountMenu [data-act=\"logout\"]')")).toBool();
        }));
        page.eval(QStringLiteral("document.querySelector('#accountMenu [data-act=\"logout\"]').click()"));
        QVERIFY(PageFixture::waitFor([&] { return accountState(page).value("userId").toString().isEmpty(); }));
        QVERIFY(log.contains(QStringLiteral("bridge: \"main\" logout")));
        QVERIFY(chipIsGuest(page));
        QVERIFY(toasts(page).contains(QStringLiteral("已退出登录 · 记录仍保存在本机")));

        page.stop();
        page.launch(PageFixture::laterStart(), kPage);
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().accountCore() != nullptr; }));
        QCOMPARE(accountState(page).value("userId").toString(), QString());
        QCOMPARE(lineHolding(log, secrets), QString());
    }

    // Someone who never signs in is never asked for a keyring: the master
    // key is asked for when a sign-in starts.
    void masterKeyWaitsForASignIn()
    {
        if (qEnvironmentVariableIntValue("TODO_TEST_KEYRING") != 1)
            QSKIP("forgets the master key: only on the test desktop's own keyring (scripts/test.sh)");
        PageFixture page(QStringLiteral("zh"));
        QVERIFY(platform::removeSecret(authcore::masterKeyService(appBrand()), authcore::masterKeyName()));
        QVERIFY(startWithPage(page));
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().accountCore() != nullptr; }));
        QTest::qWait(500);
        QVERIFY(!StoreHome::masterKeyKept());
        page.eval(QStringLiteral("document.getElementById('accountChip').click()"));
        QVERIFY(PageFixture::waitFor([&] { return StoreHome::masterKeyKept(); }));
    }

    // Signed in elsewhere meanwhile: the next start's check signs this one
    // out, and the page says why.
    void otherDeviceSignsOutAtTheCheck()
    {
        LogCapture log;
        PageFixture page(QStringLiteral("zh"));
        const QStringList secrets = signInByQr(page, log);
        QCOMPARE(secrets.size(), 3);
        page.stop();
        QUrlQuery user;
        user.addQueryItem(QStringLiteral("userid"), kUser);
        m_service->control(QStringLiteral("/_control/elsewhere"), user);

        QVERIFY(startWithPage(page));
        const QString otherDevice = QStringLiteral("账号已在其他设备登录，请重新登录");
        QVERIFY(PageFixture::waitFor([&] { return toasts(page).contains(otherDevice); }));
        QVERIFY(chipIsGuest(page));
        QCOMPARE(accountState(page).value("userId").toString(), QString());
        QCOMPARE(accountState(page).value("error").toString(), otherDevice);
        QVERIFY(log.contains(QStringLiteral("auth: kicked out by another device")));
        QCOMPARE(lineHolding(log, secrets), QString());
    }

    // A start without the service (offline): the kept session stays, the
    // page shows the account.
    void offlineStartKeepsTheSession()
    {
        LogCapture log;
        PageFixture page(QStringLiteral("zh"));
        QCOMPARE(signInByQr(page, log).size(), 3);
        page.stop();
        m_service.reset();   // its port now refuses connections

        QVERIFY(startWithPage(page));
        QVERIFY(PageFixture::waitFor([&] {
            return log.contains(QStringLiteral("auth: checklogin network fail, keep local state"));
        }));
        QCOMPARE(accountState(page).value("userId").toString(), kUser);
        QVERIFY(PageFixture::waitFor([&] { return chipShowsAccount(page); }));
    }

    // Nobody finishes in the browser: after its last poll the attempt ends
    // with the open dialog saying so (and offering another try), and no poll
    // follows.
    void browserSignInEndsAfterItsPolls()
    {
        LogCapture log;
        BrowserRecorder browser;
        PageFixture page(QStringLiteral("en"));
        QVERIFY(startBrowserSignIn(page, QStringLiteral("authMicrosoft"), 10));
        const QString timedOut = QStringLiteral("Sign-in timed out, please try again");
        QVERIFY(PageFixture::waitFor([&] {
            return page.eval("(document.getElementById('authMessage')||{}).textContent").toString() == timedOut;
        }));
        QVERIFY(page.eval("!!document.getElementById('authAgain')").toBool());
        QCOMPARE(browser.opened.size(), 1);
        QCOMPARE(accountState(page), (QJsonObject{{"state", "guest"}, {"userId", ""},
                                                  {"nickname", ""}, {"error", timedOut}}));
        QVERIFY(chipIsGuest(page));
        QTest::qWait(200);   // time for twenty more polls, were any still asked
        QCOMPARE(requestsOf(*m_service, QStringLiteral("/oauth/microsoft/checklogin")).size(),
                 authcore::LoginFlow::kMaxPolls);
    }

    // "Sign in with Google" opens the service's authorisation page in the
    // system browser; once it is confirmed there, a poll signs in.
    void browserSignInPollsToSuccess()
    {
        LogCapture log;
        BrowserRecorder browser;
        PageFixture page(QStringLiteral("en"));
        QVERIFY(startBrowserSignIn(page, QStringLiteral("authGoogle"), 50));
        QVERIFY(PageFixture::waitFor([&] { return !browser.opened.isEmpty(); }));
        QCOMPARE(browser.opened.size(), 1);
        const QUrl opened = browser.opened.first();
        QCOMPARE(opened.toString(QUrl::RemoveQuery), m_service->base() + QStringLiteral("/oauth/google/page"));
        QVERIFY(log.contains(QStringLiteral("bridge: \"main\" loginStart \"google\"")));
        QVERIFY(page.eval("document.querySelector('#authBody .auth-line').textContent").toString()
                    .startsWith(QStringLiteral("Your web browser is opening the Google sign-in page.")));
        QVERIFY(PageFixture::waitFor([&] {
            return !requestsOf(*m_service, QStringLiteral("/oauth/google/checklogin")).isEmpty();
        }));
        QCOMPARE(accountState(page).value("state").toString(), QStringLiteral("pending"));
        QCOMPARE(accountState(page).value("userId").toString(), QString());

        const QString pollToken = QUrlQuery(opened).queryItemValue(QStringLiteral("state"));
        QUrlQuery confirm;
        confirm.addQueryItem(QStringLiteral("state"), pollToken);
        m_service->control(QStringLiteral("/_control/confirm"), confirm);
        QVERIFY(PageFixture::waitFor([&] { return chipShowsAccount(page) && !dialogOpen(page); }));
        QCOMPARE(accountState(page).value("userId").toString(), kUser);
        QCOMPARE(browser.opened.size(), 1);

        const QList<QUrlQuery> authorize = requestsOf(*m_service, QStringLiteral("/oauth/google/authorize"));
        QCOMPARE(authorize.size(), 1);
        QCOMPARE(lineHolding(log, {pollToken, authorize.first().queryItemValue(QStringLiteral("did"))}),
                 QString());
    }
};

TODO_WEBENGINE_TEST_MAIN(TestSignIn)
#include "tst_signin.moc"
