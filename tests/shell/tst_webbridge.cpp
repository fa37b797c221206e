// The page bridge without a page: the script literals it writes, the receiver
// call template, address checks for the system browser, and its forwarding to
// a real (windowless) controller.

#include "app/settings.h"
#include "common/browserrecorder.h"
#include "common/logcapture.h"
#include "common/testhome.h"
#include "shell/appbridge.h"
#include "shell/webbridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The argument of the one receiver call in a script made by callPage.
QString scriptArgument(const QString &script, const QString &function)
{
    // The opening brace is part of the marker, so the earlier "typeof r.name===" test in the same
    // script cannot match. For applyOpacity the search is for "{r.applyOpacity(".
    const QString call = QStringLiteral("{r.%1(").arg(function);
    const int from = script.indexOf(call);
    // Searched from the end, so an argument whose own text holds this tail is not cut short.
    const int to = script.lastIndexOf(QLatin1String(");}})();"));
    // A bare call without the guarded template has no marker and gives this text, which then fails
    // the caller's comparison.
    if (from < 0 || to < 0)
        return QStringLiteral("<no call>");
    return script.mid(from + call.size(), to - from - call.size());
}

} // namespace

// The checks follow each call directly, without running an event loop, so they rely on the bridge
// and the controller emitting and logging before the call returns.
class TestWebBridge : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init can make a fresh one, and cleanup destroy it, around every test
    // and every data row.
    std::unique_ptr<TestHome> m_home;

private slots:
    void init()
    {
        m_home = std::make_unique<TestHome>();
        qputenv("TESSARY_LANG", "en");
        // Comes last, so that settings cached by an earlier test are dropped once the new home and
        // language are in place.
        resetSettingsCache();
    }

    void cleanup()
    {
        m_home.reset();
        qunsetenv("TESSARY_LANG");
        resetSettingsCache();
    }

    // Any text becomes one double-quoted literal on one line that reads back
    // as the same text.
    void jsStringKeepsAnyText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("plain text");
        QTest::newRow("quotes") << QStringLiteral("say \"hi\" and 'bye'");
        // Ends in a backslash: written unescaped, it would swallow the closing quote of the
        // literal.
        QTest::newRow("backslashes") << QStringLiteral("C:\\path\\n is not a line break \\");
        QTest::newRow("line breaks") << QStringLiteral("one\ntwo\r\nthree\tfour");
        QTest::newRow("chinese") << QStringLiteral("写周报，给“小王”回电话");
        // JSON allows U+2028 and U+2029 unescaped inside a string, but older JavaScript engines
        // treat them as line ends there.
        QTest::newRow("control and separators")
            << (QStringLiteral("a") + QChar(0x01) + QChar(0x2028) + QChar(0x2029) + "b");
        QTest::newRow("script end") << QStringLiteral("</script><script>alert(1)</script>");
        // The text is itself JSON with escapes, so its quotes and backslashes must be escaped a
        // second time and come back with one level removed.
        QTest::newRow("a whole document")
            << QStringLiteral("{\"lists\":{\"work\":{\"name\":\"工作\",\"tasks\":[{\"text\":\"a\\\"b\\\\c\"}]}}}");
        QTest::newRow("empty") << QString();
    }

    void jsStringKeepsAnyText()
    {
        QFETCH(QString, text);
        const QString literal = WebBridge::jsString(text);
        // The length matters: a single quote character would both start and end with a quote.
        QVERIFY(literal.startsWith('"') && literal.endsWith('"') && literal.size() >= 2);
        QVERIFY(!literal.contains('\n') && !literal.contains('\r'));
        QJsonParseError error{};
        // QJsonDocument wants an array or object at the top, so the literal is wrapped as the one
        // element of an array.
        const QJsonDocument back = QJsonDocument::fromJson(("[" + literal + "]").toUtf8(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // A quote left unescaped could end the literal early; one element shows that the whole
        // text stayed inside it.
        QCOMPARE(back.array().size(), 1);
        QCOMPARE(back.array().at(0).toString(), text);
    }

    // The one template every receiver call goes through; a page without the
    // receiver or the function ignores it.
    void callPageUsesTheReceiverTemplate()
    {
        WebBridge bridge(nullptr, Surface::Main);
        QSignalSpy scripts(&bridge, &WebBridge::runScriptRequested);
        bridge.applyState(QStringLiteral("{\"a\":\"x\\\"y\"}"));
        bridge.openSettings();
        bridge.openAuth();
        QCOMPARE(scripts.count(), 3);
        // Argument 0 of the signal is the surface name, argument 1 the script.
        QCOMPARE(scripts.at(0).at(0).toString(), QString("main"));
        // The state travels as a string, not as an object: a quote becomes \" and the \" already
        // inside the JSON becomes \\\".
        QCOMPARE(scripts.at(0).at(1).toString(),
                 QString("(function(){var r=window.briskletReceive;if(r&&typeof "
                         "r.applyState==='function'){r.applyState(\"{\\\"a\\\":\\\"x\\\\\\\"y\\\"}\");}})();"));
        QCOMPARE(scripts.at(1).at(1).toString(),
                 QString("(function(){var r=window.briskletReceive;if(r&&typeof "
                         "r.openSettings==='function'){r.openSettings();}})();"));
        // This script is a bare call, with neither the function wrapper nor the typeof test of the
        // two above, so scriptArgument would not find it.
        QCOMPARE(scripts.at(2).at(1).toString(), QString("window.briskletReceive.openAuth();"));
    }

    void applyOpacityIsAWholeNumber_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("written");
        // 96.5 is exact in binary, so this is a true half: it must give 97, where rounding halves
        // to even would give 96.
        QTest::newRow("96.5 rounds up") << 96.5 << "97";
        QTest::newRow("30.4 rounds down") << 30.4 << "30";
        QTest::newRow("whole") << 100.0 << "100";
    }

    void applyOpacityIsAWholeNumber()
    {
        QFETCH(double, percent);
        QFETCH(QString, written);
        WebBridge bridge(nullptr, Surface::Overlay);
        QSignalSpy scripts(&bridge, &WebBridge::runScriptRequested);
        bridge.applyOpacity(percent);
        QCOMPARE(scripts.count(), 1);
        QCOMPARE(scripts.at(0).at(0).toString(), QString("overlay"));
        // The number is written without quotes, so the page receives a number and not a string.
        QCOMPARE(scriptArgument(scripts.at(0).at(1).toString(), "applyOpacity"), written);
    }

    void emptyQrTextSendsNothing()
    {
        WebBridge bridge(nullptr, Surface::Main);
        QSignalSpy scripts(&bridge, &WebBridge::runScriptRequested);
        bridge.applyLoginQr(QString());
        QCOMPARE(scripts.count(), 0);
        bridge.applyLoginQr(QStringLiteral("{\"state\":\"waiting\"}"));
        QCOMPARE(scripts.count(), 1);
    }

    // Only web addresses reach the system browser; the scheme in any case.
    void openExternalOnlyForWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://127.0.0.1:9/help" << true;
        QTest::newRow("http") << "http://127.0.0.1:9/" << true;
        // QUrl lower-cases the scheme when parsing, so the recorded address equals QUrl(url),
        // while the log line keeps the capitals as passed.
        QTest::newRow("capital scheme") << "HTTPS://127.0.0.1:9/x" << true;
        QTest::newRow("mail") << "mailto:someone@127.0.0.1" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // QUrl reads this as a relative path; it is refused, not completed with http.
        QTest::newRow("no scheme") << "127.0.0.1/path" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void openExternalOnlyForWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // Must exist before openExternal is called, since it collects the addresses that would be
        // opened.
        BrowserRecorder browser;
        LogCapture log;
        WebBridge bridge(nullptr, Surface::Main);
        bridge.openExternal(url);
        if (opens) {
            QCOMPARE(browser.opened.size(), 1);
            QCOMPARE(browser.opened.first(), QUrl(url));
            QVERIFY(log.contains("bridge: \"main\" openExternal \"" + url + "\""));
        } else {
            QVERIFY(browser.opened.isEmpty());
            QVERIFY(log.contains("bridge: openExternal rejected \"" + url + "\""));
        }
    }

    // The window requests reach the controller, and a change goes back to
    // both pages; an unchanged value sends nothing.
    void settingsRequestsReachTheController()
    {
        AppBridge controller;
        // Set before start, which keeps the controller without windows.
        controller.setSurfacesEnabled(false);
        controller.start();
        WebBridge *main = controller.bridgeFor("main");
        WebBridge *overlay = controller.bridgeFor("overlay");
        QVERIFY(main && overlay && main != overlay);
        QCOMPARE(main->objectName(), QString("brisklet"));
        // Surface names are matched by exact case, and an unknown one gives null.
        QVERIFY(!controller.bridgeFor("Main"));
        // Attached after start, so the counts below cover only scripts caused by the requests.
        QSignalSpy toMain(main, &WebBridge::runScriptRequested);
        QSignalSpy toOverlay(overlay, &WebBridge::runScriptRequested);
        LogCapture log;

        main->requestDockMode(QStringLiteral("desktop"));
        QCOMPARE(controller.dockMode(), QString("desktop"));
        QVERIFY(log.contains("bridge: \"main\" requestDockMode \"desktop\""));
        QCOMPARE(toMain.count(), 1);
        QCOMPARE(toOverlay.count(), 1);
        QCOMPARE(scriptArgument(toMain.at(0).at(1).toString(), "applyDockMode"), QString("\"desktop\""));

        main->requestPin(false);   // off the desktop layer, to the normal level
        QCOMPARE(controller.dockMode(), QString("normal"));
        main->requestPin(false);
        // Two in all, "desktop" and then "normal": the second requestPin(false) changed nothing.
        QCOMPARE(toMain.count(), 2);

        // Below the lowest opacity, so 12 is raised to 30, and the page is told the corrected
        // value as the third script.
        main->requestOpacity(12);
        QCOMPARE(controller.overlayOpacity(), 30.0);
        QCOMPARE(scriptArgument(toMain.at(2).at(1).toString(), "applyOpacity"), QString("30"));
        // Equal to the value already in force after the correction, so both counts stay at 3.
        main->requestOpacity(30);
        QCOMPARE(toMain.count(), 3);
        QCOMPARE(toOverlay.count(), 3);
    }

    void currentPageNotifiesOnlyChanges()
    {
        AppBridge controller;
        QCOMPARE(controller.currentPage(), QString("list"));
        QSignalSpy changed(&controller, &AppBridge::currentPageChanged);
        // Written by name through the meta-object, so the property's declared write path is what
        // gets tested.
        controller.setProperty("currentPage", QStringLiteral("list"));
        QCOMPARE(changed.count(), 0);
        controller.setProperty("currentPage", QStringLiteral("review"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(controller.currentPage(), QString("review"));
    }

    // A page's script cannot count a render crash, under any surface name: only
    // the page host's own report does (a second one would restart the program
    // into software rendering).
    void renderCrashFromThePageIsIgnored_data()
    {
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("reported");
        QTest::newRow("main, no name") << "main" << "";
        QTest::newRow("overlay, no name") << "overlay" << "";
        QTest::newRow("overlay naming main") << "overlay" << "main";
        QTest::newRow("main naming an unknown surface") << "main" << "sidebar";
    }

    void renderCrashFromThePageIsIgnored()
    {
        QFETCH(QString, bridge);
        QFETCH(QString, reported);
        AppBridge controller;
        controller.setSurfacesEnabled(false);
        controller.start();
        LogCapture log;
        // Twice, because a second counted crash is the one that would leave the flag file and
        // restart.
        for (int i = 0; i < 2; ++i)
            controller.bridgeFor(bridge)->reportRenderCrash(reported, 2, 139);
        const QString ignored = QStringLiteral("bridge: \"%1\" reportRenderCrash from the page ignored: \"%2\" 2 139")
                                    .arg(bridge, reported);
        // Compares the whole log, so an extra line would fail too; the capture began after start
        // and holds no startup lines.
        QCOMPARE(log.lines(), (QStringList{ignored, ignored}));
        QVERIFY(!controller.shuttingDown());
        QVERIFY(!QFile::exists(softwareRenderFlagPath()));

        // The page host's own report is the first crash.
        controller.onRenderCrash(bridge, 2, 139);
        // Number 1 shows that the two ignored reports left the count at zero.
        QVERIFY(log.contains(QStringLiteral("render crash #1, reloading page: \"%1\"").arg(bridge)));
    }

    // Some channel clients pass an argument to everything: quitting still works.
    void requestQuitWithOrWithoutArgument_data()
    {
        QTest::addColumn<bool>("withArgument");
        QTest::newRow("no argument") << false;
        QTest::newRow("one argument") << true;
    }

    void requestQuitWithOrWithoutArgument()
    {
        QFETCH(bool, withArgument);
        AppBridge controller;
        controller.setSurfacesEnabled(false);
        controller.start();
        LogCapture log;
        if (withArgument)
            controller.bridgeFor("main")->requestQuit(QVariant(QStringLiteral("ignored")));
        else
            controller.bridgeFor("main")->requestQuit();
        // Already true when requestQuit returns; nothing is waited for.
        QVERIFY(controller.shuttingDown());
        QVERIFY(log.contains("quit requested"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestWebBridge)
#include "tst_webbridge.moc"
