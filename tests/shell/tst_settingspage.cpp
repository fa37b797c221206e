// The settings dialog of the program's own page in the real main window, with
// the real controller, card, store and tray icon on the test desktop (a tray
// host runs there): each switch has its native effect, the tray menu's
// Settings opens the dialog, and what the native side decides shows in it.

#include "app/settings.h"
#include "app/traycontroller.h"
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/testdisplay.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"
#include "window/overlaywindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QQuickItem>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));

// A later start: one list with a task left open yesterday, and the given settings.
QByteArray document(const QJsonObject &settings)
{
    const qint64 yesterday = QDateTime::currentMSecsSinceEpoch() - 86400000;
    const QJsonObject task{{"id", "t1"}, {"text", "Left from yesterday"}, {"done", false},
                           {"createdAt", double(yesterday)}};
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{task}}};
    QJsonObject doc{{"lists", QJsonObject{{"work", work}}}, {"listOrder", QJsonArray{"work"}},
                    {"defaultList", "work"}, {"mainList", "work"}, {"useTick", 1},
                    {"welcomeDone", true}};
    for (auto it = settings.begin(); it != settings.end(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// The program with its page loaded and its snapshots reaching the native side.
bool startProgram(PageFixture &page, LogCapture &log, const QJsonObject &settings)
{
    page.launch(document(settings), kPage);
    return page.askForMain() && page.waitForRealPage()
        && PageFixture::waitFor([&] { return log.contains("page snapshot channel ready"); });
}

bool panelOpen(PageFixture &page)
{
    return page.eval("!!document.querySelector('#modalCard .settings-panel')").toBool();
}

// Opens the dialog as a user does from the title bar: More, then Settings.
bool openFromMoreMenu(PageFixture &page)
{
    page.eval("document.getElementById('moreBtn').click()");
    page.eval("document.querySelector('#moreMenu [data-act=\"settings\"]').click()");
    return PageFixture::waitFor([&] { return panelOpen(page); });
}

QString switchSelector(const QString &field)
{
    return QStringLiteral("#modalCard .set-row[data-setting=\"%1\"] [role=\"switch\"]").arg(field);
}

void flip(PageFixture &page, const QString &field)
{
    page.eval(QStringLiteral("document.querySelector('%1').click()").arg(switchSelector(field)));
}

// What the dialog's switch shows: "true", "false", or nothing when it is not there.
QString shown(PageFixture &page, const QString &field)
{
    return page.eval(QStringLiteral("(function(){var s=document.querySelector('%1');"
                                    "return s?s.getAttribute('aria-checked'):'';})()")
                         .arg(switchSelector(field)))
        .toString();
}

bool stored(PageFixture &page, const char *key, bool value)
{
    return page.storedDocument().value(QLatin1String(key)) == QJsonValue(value);
}

QString entryPath()
{
    return platform::autostartEntryPath(appRegistryName());
}

// The tray icon as the desktop's notification area holds it.
bool trayShown(AppBridge &bridge)
{
    return bridge.tray()->isVisible() && bridge.tray()->icon()->geometry().isValid();
}

} // namespace

class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!expectNoTray())
            QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    }

    // The tray menu's Settings opens the dialog with the keyboard on it; the
    // tray switch hides the icon and brings it back.
    void traySwitchHidesAndShowsTheIcon()
    {
        if (expectNoTray())
            QSKIP("needs a notification area");
        LogCapture log;
        PageFixture page;
        QVERIFY(startProgram(page, log, {{"trayIcon", true}}));
        AppBridge &bridge = page.bridge();
        QVERIFY(PageFixture::waitFor([&] { return trayShown(bridge); }));

        QAction *settings = bridge.tray()->menu()->actions().at(2);
        QCOMPARE(settings->text(), QStringLiteral("Settings"));
        settings->trigger();
        QVERIFY(PageFixture::waitFor([&] { return panelOpen(page); }));
        QVERIFY(page.mainWindow()->isVisible());
        QCOMPARE(page.eval("document.activeElement.id").toString(), QStringLiteral("modalCard"));
        QCOMPARE(shown(page, "trayIcon"), QStringLiteral("true"));

        flip(page, "trayIcon");
        QVERIFY(PageFixture::waitFor([&] { return !bridge.tray()->isVisible(); }));
        QVERIFY(!bridge.tray()->icon()->geometry().isValid());
        QVERIFY(log.contains("tray icon hidden"));
        QVERIFY(!page.mainWindow()->closeHidesToTray());   // closing the window now quits
        QVERIFY(page.eval("!document.getElementById('trayStrip').hidden").toBool());
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "trayIcon", false); }));

        flip(page, "trayIcon");
        QVERIFY(PageFixture::waitFor([&] { return trayShown(bridge); }));
        QVERIFY(log.contains("tray icon shown"));
        QVERIFY(page.mainWindow()->closeHidesToTray());
        QVERIFY(page.eval("document.getElementById('trayStrip').hidden").toBool());
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "trayIcon", true); }));
        QCOMPARE(shown(page, "trayIcon"), QStringLiteral("true"));
    }

    // On writes the autostart entry under the test home, off removes it; a
    // stored "on" without an entry shows as off from the start.
    void autoStartSwitchWritesAndRemovesTheEntry()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(!QFileInfo::exists(entryPath()));
        QVERIFY(startProgram(page, log, {{"autoStart", true}}));
        QVERIFY(openFromMoreMenu(page));
        QCOMPARE(shown(page, "autoStart"), QStringLiteral("false"));

        flip(page, "autoStart");
        QVERIFY(PageFixture::waitFor([&] { return platform::autostartRegistered(appRegistryName()); }));
        QFile entry(entryPath());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(entry.readAll())
                    .contains(QStringLiteral("Exec=\"%1\" --silent\n")
                                  .arg(QCoreApplication::applicationFilePath())));
        entry.close();
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "autoStart", true); }));
        QCOMPARE(shown(page, "autoStart"), QStringLiteral("true"));

        // Turned off at once, while the document with the applied value is on
        // its way to the page: that document does not turn the switch back.
        flip(page, "autoStart");
        QVERIFY(PageFixture::waitFor([&] { return !QFileInfo::exists(entryPath()); }));
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "autoStart", false); }));
        QVERIFY(!page.bridge().autoStartRegistered());

        // Written again from outside: the open dialog follows within the check's period.
        QVERIFY(platform::setAutostartRegistered(appRegistryName(), true, "/opt/todo/todo", "Todo"));
        QVERIFY(PageFixture::waitFor([&] { return shown(page, "autoStart") == "true"; }, 8000));
        QVERIFY(log.contains("auto-start changed externally: true"));
    }

    // The leftover switch reaches the card's model: yesterday's open task
    // goes into the bar and comes back out.
    void leftoverSwitchReachesTheCard()
    {
        LogCapture log;
        PageFixture page;
        QVERIFY(startProgram(page, log, {{"carryEnabled", false}}));
        OverlayController *model = page.bridge().model();
        QQuickItem *bar = page.bridge().overlayWindow()->rootObject()->findChild<QQuickItem *>("leftovers");
        QVERIFY(bar);
        QVERIFY(!model->carryEnabled());
        QVERIFY(!bar->isVisible());
        QVERIFY(openFromMoreMenu(page));

        flip(page, "carryEnabled");
        QVERIFY(PageFixture::waitFor([&] { return model->carryEnabled(); }));
        QCOMPARE(model->carryCount(), 1);
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "carryEnabled", true); }));

        flip(page, "carryEnabled");
        QVERIFY(PageFixture::waitFor([&] { return !model->carryEnabled(); }));
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(PageFixture::waitFor([&] { return stored(page, "carryEnabled", false); }));
        QCOMPARE(shown(page, "carryEnabled"), QStringLiteral("false"));
    }
};

TODO_WEBENGINE_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
