// The card's edits on their way through the controller: normalised, compared,
// stored with the window state, and loaded back into the model; the card's
// window commands carried out by it.

#include "common/logcapture.h"
#include "common/controllerfixture.h"
#include "common/testfiles.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "shell/appbridge.h"
#include "state/statestore.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

namespace {

const char kDoc[] = R"({"lists":{"work":{"key":"work","name":"Work","color":"#FF7156","lastUsed":1,
  "tasks":[{"id":"t1","text":"first","done":false,"createdAt":1773216000000}]}},
  "listOrder":["work"],"useTick":1,"defaultList":"work","mainList":"work",
  "doneOpen":{"work":false},"autoStart":false,
  "win":{"id":"w1","listKey":"work","mode":"capsule","dock":"desktop","capsule":false,
         "pinned":true,"opacity":50,"fontSize":"std"},
  "highlight":"t1","undo":{"x":1},"capture":"half","reportView":null,
  "_native":{"overlay":{"mode":"narrow","dockMode":"normal","x":40,"y":50,"cardW":500,"cardH":640}}})";

QJsonObject parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

void writeAutostartEntry(const QByteArray &content)
{
    writeFile(platform::autostartEntryPath(QStringLiteral("PlintockTodo")), content);
}

} // namespace

class TestCardRoad : public QObject
{
    Q_OBJECT

private slots:
    // A card edit is stored with the controller's window fields, without
    // the page's interface-only keys, and with "_native" in the file only.
    void editIsNormalisedAndStored()
    {
        ControllerFixture f(kDoc);
        f.model().setDockMode(QStringLiteral("normal"));
        f.model().setOpacity(20);
        QVERIFY(f.model().addTask(QStringLiteral("second")));

        const QJsonObject held = f.doc();
        QVERIFY(!held.contains("_native"));
        for (const char *key : {"highlight", "undo", "capture"})
            QVERIFY2(!held.contains(key), key);
        QVERIFY(held.contains("reportView"));   // other keys are carried along

        const QJsonObject win = held.value("win").toObject();
        QCOMPARE(win.value("mode").toString(), QString("capsule"));
        QCOMPARE(win.value("dock").toString(), QString("normal"));
        QCOMPARE(win.value("capsule").toBool(), false);
        QCOMPARE(win.value("opacity").toDouble(), 30.0);
        QVERIFY(!win.contains("pinned"));
        QCOMPARE(QJsonDocument::fromJson(f.bridge().stateText().toUtf8()).object(), held);

        const QJsonObject stored = parse(f.fileBytes());
        QJsonObject withoutNative = stored;
        withoutNative.remove("_native");
        QCOMPARE(withoutNative, held);
        const QJsonObject overlay = stored.value("_native").toObject().value("overlay").toObject();
        QCOMPARE(overlay.value("mode").toString(), QString("capsule"));
        QCOMPARE(overlay.value("dockMode").toString(), QString("normal"));
        QCOMPARE(overlay.value("capsule").toBool(), false);
        QCOMPARE(overlay.value("cardW").toInt(), 500);   // window memory survives the edit
    }

    // The sign-in entry is the truth for "autoStart", whatever the document says.
    void autoStartFollowsTheEntry_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("registered");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nName=Plintock Todo\n"
                                            "Exec=\"/opt/todo\" --silent\n")
                              << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nHidden=true\n")
                                << false;
        QTest::newRow("disabled")
            << QByteArray("[Desktop Entry]\nType=Application\nX-GNOME-Autostart-enabled=false\n")
            << false;
        QTest::newRow("not an application") << QByteArray("[Desktop Entry]\nType=Link\n") << false;
        QTest::newRow("not an entry") << QByteArray("Type=Application\n") << false;
    }

    void autoStartFollowsTheEntry()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, registered);
        ControllerFixture f(QByteArray(kDoc).replace("\"autoStart\":false", "\"autoStart\":true"));
        if (!entry.isEmpty())
            writeAutostartEntry(entry);
        f.restart();   // the entry is read at start
        QCOMPARE(f.bridge().autoStartRegistered(), registered);
        QCOMPARE(f.doc().value("autoStart").toBool(), registered);
        f.model().addTask(QStringLiteral("x"));
        QCOMPARE(parse(f.fileBytes()).value("autoStart").toBool(), registered);
    }

    // An edit that changes nothing is neither stored nor rebuilt.
    void identicalEditIsSkipped()
    {
        ControllerFixture f(kDoc);
        f.model().setDoneOpen(true);   // the first commit also normalises the stored document
        f.fileBytes();
        const int writes = f.bridge().store()->writeCount();
        QSignalSpy changed(&f.model(), &OverlayController::dataChanged);
        f.model().setDoneOpen(true);   // already open
        QVERIFY(!f.bridge().store()->isDirty());
        QCOMPARE(changed.count(), 0);
        f.model().setDoneOpen(false);
        QVERIFY(f.bridge().store()->isDirty());
        QCOMPARE(changed.count(), 1);   // one rebuild: the echo of the commit is skipped
        f.fileBytes();
        QCOMPARE(f.bridge().store()->writeCount(), writes + 1);
    }

    // A burst of edits is one write of the last document, and it is counted.
    void burstIsOneWrite()
    {
        LogCapture log;
        ControllerFixture f(kDoc);
        f.fileBytes();
        log.clear();
        for (const char *text : {"a", "b", "c"})
            QVERIFY(f.model().addTask(QString::fromLatin1(text)));
        QSignalSpy written(f.bridge().store(), &core::StateStore::written);
        QVERIFY(written.wait(2000));
        QCOMPARE(written.count(), 1);
        const QJsonArray tasks = parse(f.fileBytes()).value("lists").toObject()
                                     .value("work").toObject().value("tasks").toArray();
        QCOMPARE(tasks.size(), 4);
        QCOMPARE(tasks.at(0).toObject().value("text").toString(), QString("c"));
        QVERIFY(log.contains("state counters (write): reports 0 broadcasts 0 writes 2 "
                             "identical-skipped 0"));
    }

    // What the card wrote is what the next start shows.
    void restartRestoresTheEdit()
    {
        ControllerFixture f(kDoc);
        QVERIFY(f.model().addTask(QStringLiteral("kept")));
        f.restart();
        QCOMPARE(f.task("t2").value("text").toString(), QString("kept"));
        QCOMPARE(f.bridge().dockMode(), QString("normal"));   // from _native, over win.dock
    }

    // The card's opacity is the controller's: clamped, and the document takes it.
    void opacityIsClampedInTheDocument()
    {
        ControllerFixture f;
        f.model().setOpacity(150);
        QCOMPARE(f.bridge().overlayOpacity(), 100.0);
        QCOMPARE(f.doc().value("win").toObject().value("opacity").toDouble(), 100.0);
    }

    // The card's window and application commands reach the controller.
    void commandsReachTheController()
    {
        ControllerFixture f;
        f.model().setDockMode(QStringLiteral("desktop"));
        QCOMPARE(f.bridge().dockMode(), QString("desktop"));
        QVERIFY(!f.bridge().alwaysOnTop());
        f.model().setDockMode(QStringLiteral("sideways"));   // anything else means on top
        QCOMPARE(f.bridge().dockMode(), QString("top"));
        QVERIFY(f.model().capsuleEnabled());
        f.model().setCapsuleEnabled(false);
        QVERIFY(!f.model().capsuleEnabled());
        QCOMPARE(f.doc().value("win").toObject().value("capsule").toBool(true), false);
        f.model().quitApp();
        QVERIFY(f.bridge().shuttingDown());
    }
};

QTEST_MAIN(TestCardRoad)
#include "tst_cardroad.moc"
