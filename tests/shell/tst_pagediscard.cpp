// The main window's page let go after the window has stayed hidden, with the
// real controller, card, page and web engine on the test display: its render
// process ends, unsent input in the page keeps it, showing the window in time
// keeps it, and every way back shows the current document.

#include "app/traycontroller.h"
#include "common/expire.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/processtree.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html"));
const char kLetGo[] = "main page let go after";
const char kBroughtBack[] = "main page brought back";
const char kReturned[] = "web engine code pages returned:";

QStringList pageTaskTexts(PageFixture &page)
{
    QStringList texts;
    for (const QJsonValue &t : page.eval("todoPage.state.lists.work.tasks").toArray())
        texts << t.toObject().value("text").toString();
    return texts;
}

QList<qint64> renderers()
{
    return processtree::renderersOf(QCoreApplication::applicationPid());
}

QTimer *discardTimer(PageFixture &page)
{
    return page.bridge().findChild<QTimer *>(QStringLiteral("pageDiscardTimer"));
}

QTimer *freedMemoryTimer(PageFixture &page)
{
    return page.bridge().findChild<QTimer *>(QStringLiteral("freedMemoryTimer"));
}

// The kB the log says the let-go handed back of the engine's code, or -1.
qint64 returnedKb(const LogCapture &log)
{
    const int at = log.indexOf(kReturned);
    return at < 0 ? -1 : log.lines().at(at).section(kReturned, 1).section(' ', 1, 1).toLongLong();
}

// A later start with the main window made hidden and its page running in a
// render process of its own.
bool startHidden(PageFixture &page)
{
    page.launch(PageFixture::laterStart(), kPage);
    return page.askForMain() && page.waitForRealPage()
        && PageFixture::waitFor([] { return !renderers().isEmpty(); });
}

// Hides the shown main window the way its close button does.
void closeToTray(PageFixture &page)
{
    page.eval("document.querySelector('[data-act=\"closeMain\"]').click()");
}

using Way = std::function<void(AppBridge &)>;
using Input = QString;   // a page script that leaves something unsent

} // namespace
Q_DECLARE_METATYPE(Way)

class TestPageDiscard : public QObject
{
    Q_OBJECT

private slots:
    // Hidden long enough with nothing unsent: the window and its page are
    // gone with their render process, and then the pages of the engine's code
    // are handed back; each way back makes them again on the document as it
    // is now, with what the card took meanwhile.
    void letGoAndBroughtBack_data()
    {
        QTest::addColumn<Way>("way");
        QTest::newRow("tray: open") << Way([](AppBridge &b) { emit b.tray()->showMainRequested(); });
        QTest::newRow("second start") << Way([](AppBridge &b) { b.showMainWindow(); });
        QTest::newRow("card: main window") << Way([](AppBridge &b) { b.openMain(); });
        QTest::newRow("settings") << Way([](AppBridge &b) { b.openSettings(); });
        QTest::newRow("account") << Way([](AppBridge &b) { b.openAuth(); });
    }

    void letGoAndBroughtBack()
    {
        QFETCH(Way, way);
        LogCapture log;
        PageFixture page;
        QVERIFY(startHidden(page));
        // Shown, then closed to the tray by the page's own button.
        page.bridge().showMainWindow();
        QVERIFY(PageFixture::waitFor([&] { return page.mainWindow()->opacity() == 1.0; }));
        closeToTray(page);
        QVERIFY(PageFixture::waitFor([&] { return !page.mainWindow()->isVisible(); }));

        QVERIFY(expire(discardTimer(page)));
        QVERIFY(!page.mainWindow());
        QVERIFY(log.contains(kLetGo));
        QVERIFY(PageFixture::waitFor([] { return renderers().isEmpty(); }));
        QVERIFY(!log.contains("render process terminated"));   // no crash to recover from
        QVERIFY(expire(freedMemoryTimer(page)));
        QVERIFY2(returnedKb(log) > 0, qPrintable(log.lines().join('\n')));

        QVERIFY(page.bridge().model()->addTask(QStringLiteral("Typed while it was gone")));
        way(page.bridge());
        QVERIFY(page.mainWindow());
        QVERIFY(page.waitForRealPage());
        QVERIFY(log.contains(kBroughtBack));
        const QStringList texts = pageTaskTexts(page);
        QVERIFY2(texts.contains("Typed while it was gone") && texts.contains("Existing"),
                 qPrintable(texts.join(", ")));
        QVERIFY(PageFixture::waitFor([&] {
            return page.mainWindow()->isVisible() && page.mainWindow()->opacity() == 1.0;
        }));
        QVERIFY(!renderers().isEmpty());
        QVERIFY(!discardTimer(page)->isActive());   // shown: nothing counts
    }

    // Something a discard would lose keeps the page; the time is counted again.
    void unsentInputKeepsThePage_data()
    {
        QTest::addColumn<Input>("input");
        QTest::newRow("open dialog") << Input("todoPage.openModal('<p>Rename</p>')");
        QTest::newRow("half-typed capture")
            << Input("(function(){todoPage.openCapture();"
                     "document.getElementById('captureInput').value='Half typed';})()");
    }

    void unsentInputKeepsThePage()
    {
        QFETCH(Input, input);
        LogCapture log;
        PageFixture page;
        QVERIFY(startHidden(page));
        MainWindowView *window = page.mainWindow();
        page.eval(input);
        QVERIFY(PageFixture::waitFor([&] { return page.bridge().pageHoldsUnsent(); }));

        QVERIFY(expire(discardTimer(page)));
        QCOMPARE(page.mainWindow(), window);
        QVERIFY(!log.contains(kLetGo));
        QVERIFY(discardTimer(page)->isActive());   // asked again later
        QVERIFY(!renderers().isEmpty());

        // Once nothing is left unsent, the next time up lets it go.
        page.eval("(function(){todoPage.closeModal();"
                  "document.getElementById('captureInput').value='';})()");
        QVERIFY(PageFixture::waitFor([&] { return !page.bridge().pageHoldsUnsent(); }));
        QVERIFY(expire(discardTimer(page)));
        QVERIFY(!page.mainWindow());
        QVERIFY(log.contains(kLetGo));
    }

    // Showing the window before the time is up stops the count; hiding it
    // again starts it anew.
    void showingInTimeKeepsThePage()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(startHidden(page));
        MainWindowView *window = page.mainWindow();
        QVERIFY(discardTimer(page) && discardTimer(page)->isActive());

        page.bridge().showMainWindow();
        QVERIFY(!discardTimer(page)->isActive());
        QVERIFY(!expire(discardTimer(page)));
        QVERIFY(PageFixture::waitFor([&] { return window->opacity() == 1.0; }));
        QCOMPARE(page.mainWindow(), window);
        QVERIFY(!log.contains(kLetGo));

        closeToTray(page);
        QVERIFY(PageFixture::waitFor([&] { return discardTimer(page)->isActive(); }));
        QCOMPARE(page.mainWindow(), window);
    }
};

TODO_WEBENGINE_TEST_MAIN(TestPageDiscard)
#include "tst_pagediscard.moc"
