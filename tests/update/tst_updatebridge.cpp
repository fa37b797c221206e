// The page bridge's update requests through its own updater against the local
// update site: what the asking page receives (and only that page), where the
// installer is kept, what this build trusts, and the quit after the installer
// started.

#include "app/settings.h"
#include "common/testhome.h"
#include "shell/pagerequests.h"
#include "shell/webbridge.h"
#include "update/trustedkeys.h"
#include "update/updater.h"
#include "updatesite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A controller that only counts quits.
class QuitCounter : public PageRequests
{
public:
    // Stays 0 until the bridge asks the program to quit; the other overrides do nothing, so a test
    // sees only this effect.
    int quits = 0;
    void setDockMode(const QString &) override {}
    void setAlwaysOnTop(bool) override {}
    void setOverlayOpacity(double) override {}
    void showWindow(Surface) override {}
    void closeWindow(Surface) override {}
    void minimizeWindow(Surface) override {}
    void beginWindowDrag(Surface) override {}
    void requestOverlayMode(Surface, const QString &) override {}
    void openAuth() override {}
    void quit() override { ++quits; }
    void acceptFromPage(Surface, const QString &) override {}
    void surfaceLoaded(Surface) override {}
    void onPageSnapshot(Surface, const QString &) override {}
    authcore::AuthCore *accountCore() const override { return nullptr; }
};

// One call of a page's receiver function, taken back out of the script text that a bridge emitted.
struct PageCall
{
    QString surface;
    QString function;
    QJsonObject argument;   // the JSON text the receiver got, parsed
};

// The receiver calls in the scripts a bridge asked its page host to run.
QList<PageCall> pageCalls(const QSignalSpy &spy)
{
    // {r.<function>(<one string literal>);}})();
    static const QRegularExpression call(
        QStringLiteral("\\{r\\.(\\w+)\\((\"(?:[^\"\\\\]|\\\\.)*\")\\);\\}\\}\\)\\(\\);$"));
    QList<PageCall> out;
    for (const QList<QVariant> &args : spy) {
        // The signal carries the surface name first and the script second. A script that does not
        // end in such a call is skipped, so it does not appear in the result.
        const QRegularExpressionMatch m = call.match(args.at(1).toString());
        if (!m.hasMatch())
            continue;
        // The argument is encoded twice. The literal "{\"a\":1}" is put in brackets because it is
        // parsed as a JSON array, whose first item is the text {"a":1}; that text is then parsed
        // into the object.
        const QString text = QJsonDocument::fromJson(("[" + m.captured(2) + "]").toUtf8()).array().at(0).toString();
        out.append({args.at(0).toString(), m.captured(1), QJsonDocument::fromJson(text.toUtf8()).object()});
    }
    return out;
}

// Keeps the order in which the calls were made, which the progress checks rely on for the last
// report.
QList<QJsonObject> argumentsOf(const QList<PageCall> &calls, const QString &function)
{
    QList<QJsonObject> out;
    for (const PageCall &c : calls) {
        if (c.function == function)
            out.append(c.argument);
    }
    return out;
}

} // namespace

class TestUpdateBridge : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UpdateSite> m_site;
    std::unique_ptr<TestHome> m_home;

private slots:
    void initTestCase()
    {
        // A proxy set on the developer's machine would otherwise take the requests meant for the
        // local site.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        m_site = std::make_unique<UpdateSite>(QString(), 300000);
        QVERIFY2(m_site->isRunning(), "the local update site did not start");
        // Set before any test creates a bridge, so that every updater asks the local site.
        qputenv("TESSARY_UPDATE_BASE", m_site->base().toUtf8());
    }
    void init()
    {
        // One site serves all tests, and a test below expects exactly one request in its record,
        // so the reset has to come before each row.
        m_site->reset();
        m_home = std::make_unique<TestHome>();
    }
    void cleanup()
    {
        m_home.reset();
        qunsetenv("TESSARY_LANG");
        // Settings are cached, so removing the language variable alone could leave the last row's
        // language in force for the next test.
        resetSettingsCache();
    }
    void cleanupTestCase()
    {
        qunsetenv("TESSARY_UPDATE_BASE");
        m_site.reset();
    }

    void checkAnswerReachesTheAskingPage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("code");       // a status fault of the manifest, 0: none
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("english, available") << "en" << 0 << "available" << "";
        QTest::newRow("chinese, HTTP 404") << "zh" << 404 << "error" << "更新服务器返回异常（HTTP 404）。";
        QTest::newRow("english, HTTP 500") << "en" << 500 << "error"
                                           << "The update server returned an unexpected response (HTTP 500).";
    }

    void checkAnswerReachesTheAskingPage()
    {
        QFETCH(QString, language);
        QFETCH(int, code);
        QFETCH(QString, status);
        QFETCH(QString, message);
        qputenv("TESSARY_LANG", language.toUtf8());
        // The cache is cleared after the variable is set and before a bridge exists, so the
        // messages come in the row's language.
        resetSettingsCache();
        if (code)
            m_site->fault(QStringLiteral("manifest"), QStringLiteral("status"), 1,
                          QUrlQuery{{QStringLiteral("code"), QString::number(code)}});

        // Two bridges without a controller stand for two open pages; only the main one asks.
        WebBridge overlay(nullptr, Surface::Overlay);
        WebBridge main(nullptr, Surface::Main);
        QSignalSpy overlayScripts(&overlay, &WebBridge::runScriptRequested);
        QSignalSpy mainScripts(&main, &WebBridge::runScriptRequested);
        main.checkUpdate();
        // The scripts are parsed again at each poll, so the wait ends with the first answer and
        // fails if none comes.
        QTRY_COMPARE_WITH_TIMEOUT(argumentsOf(pageCalls(mainScripts), "updateChecked").size(), 1, 30000);

        const PageCall answer = pageCalls(mainScripts).first();
        QCOMPARE(answer.surface, QStringLiteral("main"));
        QCOMPARE(answer.argument["status"].toString(), status);
        QCOMPARE(answer.argument["current"].toString(), appVersion());
        QCOMPARE(answer.argument["message"].toString(), message);
        if (status == QLatin1String("available"))
            QCOMPARE(answer.argument["downloadUrl"].toString(), m_site->release()["url"].toString());
        // The overlay's bridge must not have run any script at all, not just no update answer.
        QCOMPARE(overlayScripts.size(), 0);

        const QList<UpdateSite::Request> seen = m_site->requests();
        // One check makes one request, also after a 404 or 500: an error answer is reported, not
        // tried again.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].userAgent, userAgent());
        // Each bridge has its own updater, which is what keeps an answer from reaching the other
        // page.
        QVERIFY(overlay.updater() != main.updater());
    }

    // Download and install from the page: progress (also without a known
    // length), the downloaded event without the file's path, and the
    // installer kept in the user's own runtime folder.
    void downloadAndInstallFromThePage_data()
    {
        QTest::addColumn<bool>("knownLength");
        QTest::newRow("known length") << true;
        QTest::newRow("no length") << false;
    }

    void downloadAndInstallFromThePage()
    {
        QFETCH(bool, knownLength);
        qputenv("TESSARY_LANG", "en");
        resetSettingsCache();
        // Paced, so that progress is reported before the end.
        m_site->fault(QStringLiteral("installer"),
                      knownLength ? QStringLiteral("throttle") : QStringLiteral("nolength"), 1,
                      QUrlQuery{{QStringLiteral("rate"), QStringLiteral("1000000")}});

        WebBridge main(nullptr, Surface::Main);
        QSignalSpy scripts(&main, &WebBridge::runScriptRequested);
        main.checkUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(argumentsOf(pageCalls(scripts), "updateChecked").size(), 1, 30000);
        // downloadUpdate() is not told what to fetch, so it is called only after the check has
        // found a release.
        main.downloadUpdate();
        // Waits for either outcome, so a failed download ends the wait at once and shows up in the
        // comparison below.
        QTRY_VERIFY_WITH_TIMEOUT(!argumentsOf(pageCalls(scripts), "updateDownloaded").isEmpty()
                                     || !argumentsOf(pageCalls(scripts), "updateDownloadFailed").isEmpty(),
                                 60000);

        const QJsonObject release = m_site->release();
        const qint64 size = release["size"].toInteger();
        // Whole objects are compared, so any additional key, such as the path of the file, would
        // fail.
        QCOMPARE(argumentsOf(pageCalls(scripts), "updateDownloaded"),
                 (QList<QJsonObject>{{{"version", release["version"]}, {"size", size}}}));
        const QList<QJsonObject> progress = argumentsOf(pageCalls(scripts), "updateProgress");
        QVERIFY(!progress.isEmpty());
        bool unknownSeen = false;
        for (const QJsonObject &p : progress) {
            const qint64 received = p["received"].toInteger();
            const qint64 total = p["total"].toInteger();
            QCOMPARE(p.keys(), (QStringList{"percent", "received", "total"}));
            // Percent is rounded down: 100000 of 300000 bytes gives 33. Without a known total it
            // is -1, which also avoids a division by zero.
            QCOMPARE(p["percent"].toInteger(), total < 1 ? -1 : received * 100 / total);
            unknownSeen = unknownSeen || total == -1;
        }
        // A total of -1 must appear when the server sends no length, and must not appear when it
        // does.
        QCOMPARE(unknownSeen, !knownLength);
        // The last report carries the full size as its total in both rows, even if no length was
        // announced at the start.
        QCOMPARE(progress.last(), (QJsonObject{{"percent", 100}, {"received", size}, {"total", size}}));

        const QString folder = m_home->runtimeDir() + QStringLiteral("/todo-update");
        const QString path = folder + "/" + release["name"].toString();
        QCOMPARE(QFileInfo(path).size(), size);
        // Masks out the owner's rights; nothing may remain for the group or others.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                    | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());

        // This build trusts its release keys, not the tests' key: the test installer never runs.
        QVERIFY(!updatecore::builtInTrustedKeys().contains(UpdateSite::testPublicKey()));
        main.installUpdate();
        // Compared without waiting, so the refusal has to be reported before installUpdate()
        // returns.
        QCOMPARE(argumentsOf(pageCalls(scripts), "updateDownloadFailed"),
                 (QList<QJsonObject>{{{"phase", "install"},
                                      {"message", "The installer could not be verified and was deleted. "
                                                  "Download it again."}}}));
        // A file that fails the check is deleted, so it cannot be started later by a further
        // request.
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(UpdateSite::markerOf(path)));
    }

    void retryingReachesThePage()
    {
        // The connection breaks once after 100000 bytes; the download must still finish without
        // help from the page.
        m_site->fault(QStringLiteral("installer"), QStringLiteral("drop"), 1,
                      QUrlQuery{{QStringLiteral("after"), QStringLiteral("100000")}});
        WebBridge main(nullptr, Surface::Main);
        QSignalSpy scripts(&main, &WebBridge::runScriptRequested);
        main.checkUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(argumentsOf(pageCalls(scripts), "updateChecked").size(), 1, 30000);
        main.downloadUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(argumentsOf(pageCalls(scripts), "updateDownloaded").size(), 1, 60000);
        // The first try counts as attempt 1, so one break gives exactly one event, with attempt 2
        // and the 100000 bytes already received.
        QCOMPARE(argumentsOf(pageCalls(scripts), "updateRetrying"),
                 (QList<QJsonObject>{{{"attempt", 2}, {"received", 100000}}}));
    }

    // The installer replaces the program: it quits the orderly way, a moment
    // later, and the page is not told.
    void quitsAfterTheInstallerStarted()
    {
        // Declared before the bridge that holds its address, so it is destroyed after it.
        QuitCounter controller;
        WebBridge main(&controller, Surface::Main);
        QSignalSpy scripts(&main, &WebBridge::runScriptRequested);
        // The signal is emitted by hand, so the bridge's reaction is tested without a real
        // installer.
        emit main.updater()->started();
        // The quit must not happen inside the signal itself; it follows only once the event loop
        // runs, which the next line allows.
        QCOMPARE(controller.quits, 0);
        QTRY_COMPARE_WITH_TIMEOUT(controller.quits, 1, 10000);
        QCOMPARE(scripts.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestUpdateBridge)
#include "tst_updatebridge.moc"
