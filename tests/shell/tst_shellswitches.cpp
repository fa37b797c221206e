// The tray icon and auto-start switches on their own, with the real keeper
// and store and the real auto-start entry in a temporary home: the native
// value wins at first, later changes on the page are applied, a change that
// cannot be made keeps the native value, and a change made outside the
// program reaches the document.

#include "app/settings.h"
#include "common/logcapture.h"
#include "common/testhome.h"
#include "core/clock.h"
#include "platform/autostart.h"
#include "shell/documentkeeper.h"
#include "shell/shellswitches.h"
#include "state/statestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

using Origin = DocumentKeeper::Origin;

QJsonObject documentWith(const QJsonObject &top, bool lists = true)
{
    QJsonObject doc{{"useTick", 1}};
    if (lists) {
        const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                               {"lastUsed", 1}, {"tasks", QJsonArray{}}};
        doc.insert("lists", QJsonObject{{"work", work}});
        doc.insert("listOrder", QJsonArray{"work"});
        doc.insert("defaultList", "work");
        doc.insert("mainList", "work");
    }
    for (auto it = top.begin(); it != top.end(); ++it)
        doc.insert(it.key(), it.value());
    return doc;
}

QString entryPath()
{
    return platform::autostartEntryPath(appRegistryName());
}

bool registerOutside(bool on)
{
    return platform::setAutostartRegistered(appRegistryName(), on, "/opt/todo/todo", "Todo");
}

// The tray icon as the desktop lets it be: present or not, switching or not.
struct FakeTray
{
    bool present = true;
    bool switches = true;
    QList<bool> asked;   // every visibility asked for, in order
};

// The switches over the real keeper and store, started from a document.
struct Fixture
{
    TestHome home;
    ManualClock clock;
    std::unique_ptr<core::StateStore> store;
    FakeTray tray;
    std::unique_ptr<ShellSwitches> switches;
    DocumentKeeper keeper{DocumentKeeper::NativeSide{
        [this] { return switches->autoStartRegistered(); },
        [] { return DocumentKeeper::WindowFacts{"expanded", "top", true, 96}; },
        [] { return QJsonObject(); }}};
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> owed;
    std::unique_ptr<QSignalSpy> trayChanges;

    Fixture() { resetSettingsCache(); }   // the brand and folders of this home

    void start(const QJsonObject &document)
    {
        store = std::make_unique<core::StateStore>(dataDir(), clock);
        keeper.setStore(store.get());
        store->load();
        ShellSwitches::Tray hooks;
        hooks.present = [this] { return tray.present; };
        hooks.setVisible = [this](bool visible) {
            tray.asked << visible;
            return tray.switches;
        };
        switches = std::make_unique<ShellSwitches>(keeper, hooks);
        switches->restore(document);
        keeper.load(QJsonDocument(document), QJsonDocument(document).toJson());
        changes = std::make_unique<QSignalSpy>(&keeper, &DocumentKeeper::changed);
        owed = std::make_unique<QSignalSpy>(&keeper, &DocumentKeeper::pageOwed);
        trayChanges = std::make_unique<QSignalSpy>(switches.get(), &ShellSwitches::trayIconChanged);
    }

    void snapshot(const QJsonObject &values) { switches->followPage(values); }

    QList<Origin> changeOrigins()
    {
        QList<Origin> out;
        for (const QList<QVariant> &call : std::as_const(*changes))
            out << call.first().value<Origin>();
        changes->clear();
        return out;
    }

    int pagesOwed()
    {
        const int n = owed->size();
        owed->clear();
        return n;
    }

    QJsonObject stored()
    {
        store->flush();
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }
};

} // namespace

Q_DECLARE_METATYPE(Surface)

class TestShellSwitches : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void nativeValueWinsAtFirst_data();
    void nativeValueWinsAtFirst();
    void firstAlignmentWaitsForLists();
    void laterChangesAreApplied();
    void failedChangeKeepsTheNativeValue_data();
    void failedChangeKeepsTheNativeValue();
    void outsideChangeReachesTheDocument();
};

void TestShellSwitches::initTestCase()
{
    qRegisterMetaType<Surface>();
}

void TestShellSwitches::cleanup()
{
    resetSettingsCache();
}

void TestShellSwitches::nativeValueWinsAtFirst_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("pageSaved");   // the page's save put its value into the document
    QTest::addColumn<QJsonObject>("snapshot");
    QTest::addColumn<QList<Origin>>("changes");   // the page gets each of these
    QTest::addColumn<int>("owed");                // and these besides
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("kept");

    QTest::newRow("tray on, the page shows off")
        << documentWith({{"trayIcon", true}}) << false << false << QJsonObject{{"trayIcon", false}}
        << QList<Origin>() << 1 << "trayIcon" << true;
    QTest::newRow("tray off, the page shows on")
        << documentWith({{"trayIcon", false}}) << false << false << QJsonObject{{"trayIcon", true}}
        << QList<Origin>() << 1 << "trayIcon" << false;
    QTest::newRow("tray off, the page's save says on")
        << documentWith({{"trayIcon", false}}) << false << true << QJsonObject{{"trayIcon", true}}
        << QList<Origin>{Origin::Switch} << 0 << "trayIcon" << false;
    QTest::newRow("auto-start on, the page shows off")
        << documentWith({{"autoStart", true}}) << true << false << QJsonObject{{"autoStart", false}}
        << QList<Origin>() << 1 << "autoStart" << true;
}

// The page's first snapshot may show what its own document said: the native
// value stays, and the page gets the document back so that its switch returns.
void TestShellSwitches::nativeValueWinsAtFirst()
{
    QFETCH(QJsonObject, document);
    QFETCH(bool, registered);
    QFETCH(bool, pageSaved);
    QFETCH(QJsonObject, snapshot);
    QFETCH(QList<Origin>, changes);
    QFETCH(int, owed);
    QFETCH(QString, key);
    QFETCH(bool, kept);

    Fixture f;
    if (registered)
        QVERIFY(registerOutside(true));
    f.start(document);
    if (pageSaved)
        QVERIFY(f.keeper.setFlag(key, !kept, Origin::MainPage));
    f.changes->clear();
    LogCapture log;
    f.snapshot(snapshot);

    QCOMPARE(f.changeOrigins(), changes);
    QCOMPARE(f.pagesOwed(), owed);
    QCOMPARE(f.keeper.document().value(key), QJsonValue(kept));
    QCOMPARE(f.stored().value(key), QJsonValue(kept));
    QCOMPARE(f.tray.asked, QList<bool>());
    QCOMPARE(f.switches->trayIconEnabled(), key == "trayIcon" ? kept : true);
    QCOMPARE(platform::autostartRegistered(appRegistryName()), registered);
    if (key == "autoStart")
        QVERIFY(log.contains("auto-start page shows false registry true -> align page"));

    // The same value again is no news; the page's switch has returned.
    f.snapshot(QJsonObject{{key, kept}});
    QCOMPARE(f.changeOrigins(), QList<Origin>());
    QCOMPARE(f.pagesOwed(), 0);
}

// Until the document has lists the page cannot take one back: its snapshot
// waits, and the first one after aligns it.
void TestShellSwitches::firstAlignmentWaitsForLists()
{
    Fixture f;
    f.start(documentWith({{"trayIcon", true}}, false));
    f.snapshot(QJsonObject{{"trayIcon", false}});
    QCOMPARE(f.pagesOwed(), 0);

    f.keeper.acceptFromPage(Surface::Main,
                            QJsonDocument(documentWith({{"trayIcon", true}})).toJson());
    f.changes->clear();
    f.snapshot(QJsonObject{{"trayIcon", false}});
    QCOMPARE(f.pagesOwed(), 1);
    QVERIFY(f.switches->trayIconEnabled());
    QCOMPARE(f.tray.asked, QList<bool>());
}

// Once aligned, a change of the page's switch is the user's: the tray icon is
// switched, the auto-start entry written or removed, and the document, data.json
// and the page all say so.
void TestShellSwitches::laterChangesAreApplied()
{
    Fixture f;
    f.start(documentWith({{"trayIcon", true}, {"autoStart", false}}));
    f.snapshot(QJsonObject{{"trayIcon", true}, {"autoStart", false}});   // aligned
    QCOMPARE(f.changeOrigins(), QList<Origin>());
    LogCapture log;

    f.snapshot(QJsonObject{{"trayIcon", false}, {"autoStart", false}});
    QCOMPARE(f.tray.asked, QList<bool>{false});
    QVERIFY(!f.switches->trayIconEnabled());
    QCOMPARE(f.trayChanges->size(), 1);
    QCOMPARE(f.trayChanges->first().first().toBool(), false);
    QVERIFY(log.contains("tray icon hidden"));
    QCOMPARE(f.changeOrigins(), QList<Origin>{Origin::Switch});
    QCOMPARE(f.stored().value("trayIcon"), QJsonValue(false));

    f.snapshot(QJsonObject{{"trayIcon", false}, {"autoStart", true}});
    QVERIFY(platform::autostartRegistered(appRegistryName()));
    QFile entry(entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(entry.readAll()).contains(" --silent\n"));
    QVERIFY(f.switches->autoStartRegistered());
    QVERIFY(log.contains("auto-start applied: true"));
    QCOMPARE(f.changeOrigins(), QList<Origin>{Origin::Switch});
    QCOMPARE(f.stored().value("autoStart"), QJsonValue(true));

    f.snapshot(QJsonObject{{"trayIcon", true}, {"autoStart", false}});
    QCOMPARE(f.tray.asked, (QList<bool>{false, true}));
    QVERIFY(f.switches->trayIconEnabled());
    QVERIFY(!QFileInfo::exists(entryPath()));
    QCOMPARE(f.changeOrigins(), (QList<Origin>{Origin::Switch, Origin::Switch}));
    QCOMPARE(f.stored().value("trayIcon"), QJsonValue(true));
    QCOMPARE(f.stored().value("autoStart"), QJsonValue(false));
    QCOMPARE(f.pagesOwed(), 0);
}

void TestShellSwitches::failedChangeKeepsTheNativeValue_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("warning");
    QTest::newRow("the tray icon will not hide") << "trayIcon"
                                                 << "tray visibility change failed, keeping true";
    QTest::newRow("no tray icon at all") << "no tray"
                                         << "tray visibility change failed, keeping true";
    QTest::newRow("the auto-start entry cannot be written")
        << "autoStart" << "auto-start registry write failed, keeping false";
}

// A change the desktop refuses keeps the native value, in the document too,
// and the page gets it back.
void TestShellSwitches::failedChangeKeepsTheNativeValue()
{
    QFETCH(QString, key);
    QFETCH(QString, warning);
    Fixture f;
    f.start(documentWith({{"trayIcon", true}, {"autoStart", false}}));
    f.snapshot(QJsonObject{{"trayIcon", true}, {"autoStart", false}});   // aligned
    f.tray.switches = false;
    f.tray.present = key != "no tray";
    // The autostart folder's place is taken by a file: nothing can be written there.
    const QString folder = QFileInfo(entryPath()).absolutePath();
    QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogCapture log;

    if (key == "autoStart") {
        f.snapshot(QJsonObject{{"trayIcon", true}, {"autoStart", true}});
        QVERIFY(!f.switches->autoStartRegistered());
        QCOMPARE(f.keeper.document().value("autoStart"), QJsonValue(false));
    } else {
        // The page's save has put its value into the document already.
        QVERIFY(f.keeper.setFlag("trayIcon", false, Origin::MainPage));
        f.changes->clear();
        f.snapshot(QJsonObject{{"trayIcon", false}, {"autoStart", false}});
        QCOMPARE(f.tray.asked, f.tray.present ? (QList<bool>{false, true}) : QList<bool>());
        QVERIFY(f.switches->trayIconEnabled());
        QCOMPARE(f.trayChanges->size(), 0);
        QCOMPARE(f.keeper.document().value("trayIcon"), QJsonValue(true));
        QCOMPARE(f.stored().value("trayIcon"), QJsonValue(true));
    }
    QVERIFY(log.contains(warning));
    // Back to the page: by the change that restores the value, or as it is.
    QCOMPARE(f.changes->size() + f.pagesOwed(), 1);
    QFile::remove(folder);
}

// Every twelfth tick of the snapshot timer looks at the auto-start entry; a
// change made outside the program goes into the document and data.json, and
// as a change of its own kind reaches the card's model and the page.
void TestShellSwitches::outsideChangeReachesTheDocument()
{
    Fixture f;
    QVERIFY(registerOutside(true));
    f.start(documentWith({{"autoStart", false}}));
    QVERIFY(f.switches->autoStartRegistered());
    QCOMPARE(f.keeper.document().value("autoStart"), QJsonValue(true));
    LogCapture log;

    QVERIFY(QFile::remove(entryPath()));
    const auto tick = [&] {
        if (f.switches->autoStartCheckDue())
            f.switches->checkAutoStartExternalChange();
    };
    for (int i = 1; i < 12; ++i)
        tick();
    QCOMPARE(f.changeOrigins(), QList<Origin>());
    tick();
    QVERIFY(log.contains("auto-start changed externally: false"));
    const QList<Origin> origins = f.changeOrigins();
    QCOMPARE(origins, QList<Origin>{Origin::OutsideAutoStart});
    QVERIFY(DocumentKeeper::reloadsModel(origins.first()));
    QVERIFY(DocumentKeeper::reachesPage(origins.first(), Surface::Main));
    QVERIFY(!f.switches->autoStartRegistered());
    QCOMPARE(f.stored().value("autoStart"), QJsonValue(false));

    // Added again from outside: the same the other way, twelve ticks on.
    QVERIFY(registerOutside(true));
    for (int i = 0; i < 12; ++i)
        tick();
    QCOMPARE(f.changeOrigins(), QList<Origin>{Origin::OutsideAutoStart});
    QCOMPARE(f.stored().value("autoStart"), QJsonValue(true));
    QCOMPARE(f.pagesOwed(), 0);
}

QTEST_GUILESS_MAIN(TestShellSwitches)
#include "tst_shellswitches.moc"
