// The model's core: loading, the active list, highlight, the card settings it
// keeps in the document and the commands it hands to the controller.

#include "common/modelfixture.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// Text that is not valid JSON gives an empty object here, not an error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}
}

class TestModelCore : public QObject
{
    Q_OBJECT

private slots:
    void loadingTheSameDocumentRebuildsOnce()
    {
        ModelFixture f;
        // The spy starts after the fixture is built, so only signals from the two loads below are
        // counted.
        QSignalSpy changed(&f.model(), &OverlayController::dataChanged);
        const QJsonObject doc = parse(R"({"lists":{"a":{"name":"A","tasks":[]}}})");
        f.model().load(doc);
        QJsonObject withNative = doc;
        withNative.insert("_native", QJsonObject{{"overlay", QJsonObject{{"x", 1}}}});
        f.model().load(withNative);   // "_native" is not the model's business
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.model().activeListName(), QString("A"));
    }

    void activeListFallsBack_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::addColumn<QString>("active");
        // A fragment without its outer braces, so that each case can add its own fields before
        // closing the object.
        const QByteArray lists = R"("lists":{"b":{"name":"B"},"c":{"name":"C"},"d":{"name":"D"}})";
        QTest::newRow("card's list") << "{" + lists + R"(,"win":{"listKey":"c"},"defaultList":"b"})"
                                     << "c";
        QTest::newRow("deleted card list: default")
            << "{" + lists + R"(,"win":{"listKey":"x"},"defaultList":"d","mainList":"c"})" << "d";
        QTest::newRow("default missing too: main list")
            << "{" + lists + R"(,"win":{"listKey":"x"},"defaultList":"y","mainList":"c"})" << "c";
        // "y" and "zz" name no list, so both are passed over and d, the first entry of listOrder
        // that exists, is taken.
        QTest::newRow("then the first of listOrder")
            << "{" + lists + R"(,"defaultList":"y","listOrder":["zz","d","b"]})" << "d";
        // QJsonObject keeps its keys sorted, so the first key is the lowest one, whatever order
        // the text had.
        QTest::newRow("then the first key") << "{" + lists + "}" << "b";
        QTest::newRow("no lists") << QByteArray(R"({"lists":{}})") << "";
    }

    void activeListFallsBack()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, active);
        const QJsonObject d = QJsonDocument::fromJson(doc).object();
        // The rule is checked twice, as a plain function on the document and then through a model
        // that has loaded it; the two must agree.
        QCOMPARE(docrules::activeListKey(d), active);
        ModelFixture f(doc);
        QCOMPARE(f.model().activeListKey(), active);
    }

    void nextIds()
    {
        // A new id is one above the highest number in use across all lists or tasks. Numbers are
        // compared as numbers: t12 beats t9, giving t13. Ids such as "tx", "sx" and "life", with
        // no number after the letter, do not count.
        const QJsonObject d = parse(R"({"lists":{"a":{"tasks":[{"id":"t9"},{"id":"tx"}]},
            "b":{"tasks":[{"id":"t12"},{"id":"t3a"}]},"l7":{},"life":{}},
            "steps":{"t9":[{"id":"s3"}],"t12":[{"id":"s8"},{"id":"sx"}]}})");
        QCOMPARE(docrules::newTaskId(d), QString("t13"));
        QCOMPARE(docrules::newStepId(d), QString("s9"));
        QCOMPARE(docrules::newListKey(d), QString("l8"));
        // With nothing to count from, numbering starts at 1.
        QCOMPARE(docrules::newTaskId(QJsonObject()), QString("t1"));
    }

    void highlightExpires()
    {
        ModelFixture f;
        QSignalSpy changed(&f.model(), &OverlayController::highlightChanged);
        // An empty id with no highlight showing changes nothing, so no signal may come.
        f.model().flashTask(QString());
        QCOMPARE(changed.count(), 0);
        f.model().flashTask(QStringLiteral("t1"));
        QCOMPARE(f.model().highlightId(), QString("t1"));
        // The timer is found by its object name, so renaming it in the model breaks this test.
        auto *timer = f.model().findChild<QTimer *>("highlightTimer");
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 2200);
        // Changing the interval of a running QTimer restarts it with the new one, so the test need
        // not sit out the 2200 ms.
        timer->setInterval(1);
        QTRY_COMPARE(f.model().highlightId(), QString());
        // One signal for setting the highlight and one for clearing it.
        QCOMPARE(changed.count(), 2);
    }

    void cardSettingsInTheDocument()
    {
        ModelFixture f;
        QCOMPARE(f.model().fontSize(), QString("std"));
        // A size the model does not know must be dropped before it reaches the document, leaving
        // no fontSize key at all.
        f.model().setFontSize(QStringLiteral("huge"));
        QVERIFY(!f.doc().value("win").toObject().contains("fontSize"));
        f.model().setFontSize(QStringLiteral("xl"));
        QCOMPARE(f.model().fontSize(), QString("xl"));
        QCOMPARE(f.model().taskFontPx(), 16);

        f.model().setDoneOpen(true);
        // The open state is kept per list, under the key of the active list, which is "work" in
        // this fixture.
        QCOMPARE(f.doc().value("doneOpen").toObject().value("work").toBool(), true);
        QVERIFY(f.model().doneOpen());

        // Out of range: 150 must be cut to 100 both in the controller and in the document.
        f.model().setOpacity(150);
        QCOMPARE(f.bridge().overlayOpacity(), 100.0);
        QCOMPARE(f.doc().value("win").toObject().value("opacity").toDouble(), 100.0);
        const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
        QCOMPARE(stored.value("win").toObject().value("fontSize").toString(), QString("xl"));
    }

    void commandsReachTheController()
    {
        ModelFixture f;
        f.model().setDockMode(QStringLiteral("desktop"));
        QCOMPARE(f.bridge().dockMode(), QString("desktop"));
        // Leaving the top level must show in alwaysOnTop too, since it and the dock mode describe
        // the same setting.
        QVERIFY(!f.bridge().alwaysOnTop());
        f.model().setDockMode(QStringLiteral("sideways"));   // anything else means on top
        QCOMPARE(f.bridge().dockMode(), QString("top"));
        QVERIFY(f.model().capsuleEnabled());
        f.model().setCapsuleEnabled(false);
        QVERIFY(!f.model().capsuleEnabled());
        // The default of true makes a missing key fail the check: the document must hold an
        // explicit false.
        QCOMPARE(f.doc().value("win").toObject().value("capsule").toBool(true), false);
        // Comes last because the controller is shutting down from here on.
        f.model().quitApp();
        QVERIFY(f.bridge().shuttingDown());
    }
};

QTEST_MAIN(TestModelCore)
#include "tst_modelcore.moc"
