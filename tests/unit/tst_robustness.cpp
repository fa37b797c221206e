// Any stored document loads, and the next commit leaves it sound: wrong types
// at every key, dangling steps, duplicate ids, empty and very large documents.

#include "common/docgen.h"
#include "common/invariants.h"
#include "common/modelfixture.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

// Both tests build a ModelFixture from stored bytes, edit through its model and judge the
// resulting document with brokenInvariant(), where an empty answer means sound.
class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void anyDocumentSurvivesAnEdit_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        // Two faults at once: lists is an array where the other rows have an object keyed by list
        // id, and listOrder is a string instead of an array.
        QTest::newRow("lists as an array") << QByteArray(R"({"lists":[{"name":"a"}],"listOrder":"work"})");
        QTest::newRow("lists as a string") << QByteArray(R"({"lists":"work"})");
        QTest::newRow("list as a number") << QByteArray(R"({"lists":{"work":5,"b":{"tasks":[]}}})");
        QTest::newRow("tasks as an object")
            << QByteArray(R"({"lists":{"work":{"tasks":{"id":"t1","text":"x"}}}})");
        QTest::newRow("ids and texts as numbers")
            << QByteArray(R"({"lists":{"work":{"name":7,"tasks":[{"id":3,"text":4},{"text":"no id"}]}}})");
        // 1e300 is a valid JSON number but far beyond a 64-bit integer, so a stamp must not be
        // converted without a range check.
        QTest::newRow("stamps as strings, negative, huge")
            << QByteArray(R"({"lists":{"work":{"tasks":[{"id":"t1","text":"a","createdAt":"today",
                "planOn":-5,"completedAt":1e300,"remindAt":"soon","carriedOn":true,"done":"yes"}]}}})");
        QTest::newRow("steps pointing at missing tasks")
            << QByteArray(R"({"lists":{"work":{"tasks":[]}},"steps":{"t404":[{"id":"s1","text":"x"}],
                "t2":"no","t3":[5,null,{"id":"s1"}]}})");
        // Task id t1 occurs twice in list a and once more in b; listOrder names b twice, leaves
        // out a and names a list that does not exist.
        QTest::newRow("duplicate ids across lists")
            << QByteArray(R"({"lists":{"a":{"tasks":[{"id":"t1","text":"x"},{"id":"t1","text":"y"}]},
                "b":{"tasks":[{"id":"t1","text":"z"},"junk",null]}},
                "listOrder":["b","b","gone"],"defaultList":"gone","mainList":3,"win":"wide"})");
        QTest::newRow("win and useTick of the wrong type")
            << QByteArray(R"({"lists":{"work":{"tasks":[]}},"win":[],"useTick":"many","doneOpen":[]})");
    }

    void anyDocumentSurvivesAnEdit()
    {
        QFETCH(QByteArray, doc);
        // t1 exists only in some of the rows. In the others the edits that name it may change
        // nothing, which the loop below accepts.
        const QList<std::function<void(OverlayController &)>> edits = {
            [](OverlayController &m) { m.addTask(QStringLiteral("new")); },
            [](OverlayController &m) { m.toggleTask(QStringLiteral("t1")); },
            [](OverlayController &m) { m.addStep(QStringLiteral("t1"), QStringLiteral("step")); },
            [](OverlayController &m) { m.deleteTask(QStringLiteral("t1")); m.undoDelete(); },
            [](OverlayController &m) { m.createList(QStringLiteral("Fresh"), QString()); },
            [](OverlayController &m) { m.setAllCarry(QStringLiteral("keep")); },
        };
        for (int i = 0; i < edits.size(); ++i) {
            // A new fixture for each edit makes that edit the first commit on the raw document;
            // with a shared one, an earlier commit could already have mended what a later edit
            // should meet.
            ModelFixture f(doc);
            const QJsonObject before = f.bridge().currentDocument();
            edits.at(i)(f.model());
            const QJsonObject held = f.bridge().currentDocument();
            if (held == before)
                continue;   // nothing was committed (no such task, say)
            // object() yields an empty object for the empty file and for [1,2,3], so those rows
            // are checked as if nothing had come in.
            const QJsonObject cameIn = QJsonDocument::fromJson(doc).object();
            QVERIFY2(brokenInvariant(held, cameIn).isEmpty(),
                     qPrintable(QStringLiteral("edit %1: %2").arg(i).arg(brokenInvariant(held, cameIn))));
            // What was stored reads back the same on the next start.
            const QByteArray stored = f.fileBytes();
            // The bytes are read before the restart, so the comparison is with what the first run
            // left and not with anything the second start writes.
            f.restart();
            QJsonObject reread = QJsonDocument::fromJson(stored).object();
            // _native is dropped from the file's side only, so a bridge document that carried it
            // would fail the comparison. autoStart is dropped from both sides, so its value may
            // differ.
            reread.remove("_native");
            reread.remove("autoStart");
            QJsonObject now = f.bridge().currentDocument();
            now.remove("autoStart");
            QCOMPARE(now, reread);
        }
    }

    void largeDocument()
    {
        const qint64 now = ModelFixture::localMs(2026, 3, 11, 10, 0);
        // The generator and the fixture get the same fixed time, so the result does not depend on
        // the day the test runs.
        ModelFixture f(QJsonDocument(docgen::document(10000, now)).toJson(QJsonDocument::Compact), now);
        QVERIFY(f.model().pendingCount() > 0);
        QVERIFY(f.model().addTask(QStringLiteral("one more")));
        QVERIFY(brokenInvariant(f.doc()).isEmpty());
        // The new task is searched for among the rows, because its position is not part of what
        // this test promises.
        const QVariantList rows = f.model().pendingRows();
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QVariant &row) {
            return row.toMap().value("text").toString() == QLatin1String("one more");
        }));
    }
};

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
