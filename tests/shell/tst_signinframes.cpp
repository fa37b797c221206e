// What a page's child frames may show: the account service's pages, and the
// QR sign-in page of the attempt under way, compared by origin.

#include "shell/signinframes.h"

#include <QtTest>

namespace {

// The port is written out so that rows can change only the port (8124) or only the scheme and
// still name the same host.
const char kLocalBase[] = "http://127.0.0.1:8123";
const char kBase[] = "https://account.morvanta.com";
const char kQrPage[] = "https://open.qr.example/connect/qrconnect?appid=a&self_redirect=true#wechat_redirect";

QString progress(const QString &channel, const QString &status, const QString &url)
{
    // The multi-argument arg() fills the places by number, so url goes second here although it is
    // the last parameter. It also substitutes in one pass, which leaves any percent sequence
    // inside an address untouched.
    return QStringLiteral(R"({"channel":"%1","url":"%2","qrDataUrl":"","status":"%3","error":""})")
        .arg(channel, url, status);
}

QString account(const QString &state)
{
    // This text must stay without a "channel" key, because the test tells the two kinds of news
    // apart by it.
    return QStringLiteral(R"({"state":"%1","userId":"","nickname":"","error":""})").arg(state);
}

} // namespace

class TestSignInFrames : public QObject
{
    Q_OBJECT

private slots:
    void framesFollowTheAccountService_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("news");     // progress or account texts, in order
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");

        const QStringList none;
        const QString shown = progress("wechat", "ready", kQrPage);
        QTest::newRow("local service page") << kLocalBase << none << "http://127.0.0.1:8123/qrconnect?ticket=1" << true;
        QTest::newRow("letter case of scheme and host") << kBase << none << "HTTPS://Account.Morvanta.COM/x" << true;
        QTest::newRow("default port written out") << kBase << none << "https://account.morvanta.com:443/x" << true;
        QTest::newRow("another port on the same host") << kLocalBase << none << "http://127.0.0.1:8124/x" << false;
        QTest::newRow("the other scheme") << kLocalBase << none << "https://127.0.0.1:8123/x" << false;
        // The address begins with the whole base text, so a plain prefix comparison would wrongly
        // allow it.
        QTest::newRow("a longer host") << kBase << none << "https://account.morvanta.com.evil.example/x" << false;
        // Everything before the @ is user information; the host is evil.example.
        QTest::newRow("the base as user name") << kBase << none << "https://account.morvanta.com@evil.example/" << false;
        QTest::newRow("file address") << kBase << none << "file:///etc/passwd" << false;
        QTest::newRow("no account base") << QString() << none << "https://account.morvanta.com/x" << false;
        // The path differs from that of kQrPage, so this row passes only if the origin alone is
        // compared.
        QTest::newRow("QR page shown") << kBase << QStringList{account("pending"), shown}
                                       << "https://open.qr.example/connect/next" << true;
        QTest::newRow("QR page before any attempt") << kBase << none << "https://open.qr.example/connect/x" << false;
        QTest::newRow("QR page after the attempt ended")
            << kBase << QStringList{account("pending"), shown, account("guest")}
            << "https://open.qr.example/connect/x" << false;
        // No account text arrives here: the expired status alone must withdraw the page, even
        // though its address is unchanged.
        QTest::newRow("QR page after it ran out")
            << kBase << QStringList{shown, progress("wechat", "expired", kQrPage)}
            << "https://open.qr.example/connect/x" << false;
        // A renewed page replaces the earlier one, so the first site's origin is no longer
        // allowed.
        QTest::newRow("renewed on another site")
            << kBase << QStringList{shown, progress("wechat", "ready", "https://qr2.example/q")}
            << "https://open.qr.example/connect/x" << false;
        // The news has the same shape as in the row "QR page shown"; only the channel differs, and
        // that must keep the address out of the frames.
        QTest::newRow("browser sign-in page")
            << kBase << QStringList{account("pending"), progress("google", "ready", "https://login.example/auth")}
            << "https://login.example/auth" << false;
    }

    void framesFollowTheAccountService()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, news);
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        SignInFrames frames;
        frames.setAccountBase(base);
        for (const QString &json : news) {
            // The order of the news matters, since each text can undo what an earlier one allowed;
            // only the state after the last one is checked.
            if (json.contains(QLatin1String("\"channel\"")))
                frames.followProgress(json);
            else
                frames.followAccount(json);
        }
        QCOMPARE(frames.allows(address), allowed);
    }
};

// No window or display is needed, so the test runs on a core application alone.
QTEST_GUILESS_MAIN(TestSignInFrames)
#include "tst_signinframes.moc"
