// Any stored document loads, and the next commit leaves it sound: wrong types
// at every key, dangling steps, duplicate ids, empty and very large documents.

#include "common/docgen.h"
#include "common/invariants.h"
#include "common/modelfixture.h"
#include "common/testdocs.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace {

// Keys of a QJsonObject are sorted, so equal documents give equal bytes whatever order their keys
// were inserted in. The byte comparison in cardEditRewritesNothingElse depends on that.
QByteArray compact(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

using testdocs::makeTask;

QJsonObject makeList(const QString &name, const QJsonArray &tasks)
{
    return QJsonObject{{"name", name}, {"color", "#FF7156"}, {"lastUsed", 1}, {"tasks", tasks}};
}

// A document as the controller holds it after a card edit (its window fields
// and auto-start already normalised), with the card on "work", holding the one
// task "Edit me", and "other" beside it.
QJsonObject heldDocument(const QJsonArray &otherTasks)
{
    // "Edit me" has the id t1, so a row makes a duplicate by putting another t1 into "other". The
    // defaults are valid here, and each row then spoils one thing.
    return QJsonObject{
        {"lists", QJsonObject{{"work", makeList("Work", {makeTask("t1", "Edit me")})},
                              {"other", makeList("Other", otherTasks)}}},
        {"listOrder", QJsonArray{"work", "other"}},
        {"useTick", 5},
        {"defaultList", "work"},
        {"mainList", "work"},
        {"autoStart", false},
        {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}, {"mode", "expanded"},
                            {"dock", "top"}, {"capsule", true}, {"opacity", 96}}},
    };
}

QJsonArray makeSteps(const QStringList &ids)
{
    QJsonArray steps;
    for (const QString &id : ids)
        steps.append(QJsonObject{{"id", id}, {"text", "Step " + id}, {"done", false},
                                 {"createdAt", 1.0}});
    return steps;
}

// Gives the first match in key order, or an empty string when no task has the text. The tests look
// tasks up by text because the repair may have changed their ids.
QString idOfText(const QJsonObject &doc, const QString &text)
{
    const QJsonObject lists = docrules::lists(doc);
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
        for (const QJsonValue &t : it.value().toObject().value("tasks").toArray())
            if (t.toObject().value("text").toString() == text)
                return t.toObject().value("id").toString();
    return {};
}

QVariantMap rowWithText(const QVariantList &rows, const QString &text)
{
    for (const QVariant &row : rows)
        if (row.toMap().value("text").toString() == text)
            return row.toMap();
    return {};
}

// A finished step gets a tick after its text, so one comparison of strings covers both the wording
// and the done state.
QStringList stepTexts(const QVariantMap &row)
{
    QStringList texts;
    for (const QVariant &step : row.value("steps").toList())
        texts << step.toMap().value("text").toString() + (step.toMap().value("done").toBool() ? " ✓" : "");
    return texts;
}

} // namespace

// The rows hold documents as they might lie on disk, sound or not, and each run starts a fixture
// of its own from them.
class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void anyDocumentSurvivesAnEdit_data()
    {
        QTest::addColumn<QByteArray>("doc");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("empty object") << QByteArray("{}");
        // This is valid JSON, but asking an array document for its object gives an empty one, so
        // it has to load like an empty document.
        QTest::newRow("not an object") << QByteArray("[1,2,3]");
        QTest::newRow("lists as an array") << QByteArray(R"({"lists":[{"name":"a"}],"listOrder":"work"})");
        QTest::newRow("lists as a string") << QByteArray(R"({"lists":"work"})");
        QTest::newRow("list as a number") << QByteArray(R"({"lists":{"work":5,"b":{"tasks":[]}}})");
        QTest::newRow("tasks as an object")
            << QByteArray(R"({"lists":{"work":{"tasks":{"id":"t1","text":"x"}}}})");
        // The ids and texts are numbers and the second task has no id at all, so code that reads
        // them as strings gets empty ones.
        QTest::newRow("ids and texts as numbers")
            << QByteArray(R"({"lists":{"work":{"name":7,"tasks":[{"id":3,"text":4},{"text":"no id"}]}}})");
        QTest::newRow("stamps as strings, negative, huge")
            << QByteArray(R"({"lists":{"work":{"tasks":[{"id":"t1","text":"a","createdAt":"today",
                "planOn":-5,"completedAt":1e300,"remindAt":"soon","carriedOn":true,"done":"yes"}]}}})");
        QTest::newRow("steps pointing at missing tasks")
            << QByteArray(R"({"lists":{"work":{"tasks":[]}},"steps":{"t404":[{"id":"s1","text":"x"}],
                "t2":"no","t3":[5,null,{"id":"s1"}]}})");
        // One id occurs three times, twice in "a" and once in "b", beside entries that are no
        // tasks. listOrder, defaultList, mainList and win are wrong at the same time, so the
        // repairs also have to work together.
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
        // Several edits aim at t1, which some rows have and others lack. Where it is missing they
        // may change nothing, and the loop below then moves on.
        const QList<std::function<void(OverlayController &)>> edits = {
            [](OverlayController &m) { m.addTask(QStringLiteral("new")); },
            [](OverlayController &m) { m.toggleTask(QStringLiteral("t1")); },
            [](OverlayController &m) { m.addStep(QStringLiteral("t1"), QStringLiteral("step")); },
            [](OverlayController &m) { m.deleteTask(QStringLiteral("t1")); m.undoDelete(); },
            [](OverlayController &m) { m.createList(QStringLiteral("Fresh"), QString()); },
            [](OverlayController &m) { m.setAllCarry(QStringLiteral("keep")); },
        };
        for (int i = 0; i < edits.size(); ++i) {
            // A new fixture for each edit means that it meets the document as it came in, not one
            // already mended and saved by the edit before.
            ModelFixture f(doc);
            const QJsonObject before = f.doc();
            edits.at(i)(f.model());
            const QJsonObject held = f.doc();
            if (held == before)
                continue;   // nothing was committed (no such task, say)
            // The document as it came in goes along, so that the result is judged against what was
            // there and not only by itself.
            const QJsonObject cameIn = QJsonDocument::fromJson(doc).object();
            QVERIFY2(brokenInvariant(held, cameIn).isEmpty(),
                     qPrintable(QStringLiteral("edit %1: %2").arg(i).arg(brokenInvariant(held, cameIn))));
            // What was stored reads back the same on the next start.
            const QByteArray stored = f.fileBytes();
            // The bytes are read before the restart because starting may write the file again, and
            // the comparison is about what the edit stored.
            f.restart();
            QJsonObject reread = QJsonDocument::fromJson(stored).object();
            // "_native" is in the file but not in the model's document, so it would always differ.
            // autoStart is taken out of both sides and so plays no part in the result.
            reread.remove("_native");
            reread.remove("autoStart");
            QJsonObject now = f.doc();
            now.remove("autoStart");
            QCOMPARE(now, reread);
        }
    }

    // What a document needs mending in is mended as it is read at start, and
    // written back then; a card edit afterwards changes what it edits and
    // nothing else, byte for byte (the window fields and auto-start the
    // controller normalises on every card edit are normalised already here).
    void cardEditRewritesNothingElse_data()
    {
        QTest::addColumn<QJsonObject>("doc");
        // "other" sorts before "work", so "Same id" is found first and keeps t1, and "Edit me" is
        // the one renumbered. Both showed step s1, so the edited task also has a copied step that
        // the edit must leave alone.
        QJsonObject doc = heldDocument({makeTask("t1", "Same id"), makeTask("t2", "Fine")});
        doc.insert("steps", QJsonObject{{"t1", makeSteps({"s1"})}});
        QTest::newRow("a task id twice") << doc;
        QTest::newRow("junk among another list's tasks")
            << heldDocument({makeTask("t2", "Fine"), 5, QJsonValue::Null, "junk"});
        doc = heldDocument({makeTask("t2", "Fine")});
        doc.insert("listOrder", QJsonArray{"work", "work", "gone", "other"});
        QTest::newRow("listOrder with a repeat and a stranger") << doc;
        doc = heldDocument({makeTask("t2", "Fine")});
        doc.insert("defaultList", "gone");
        QTest::newRow("a default list that is gone") << doc;
        doc = heldDocument({makeTask("t2", "Fine")});
        doc.insert("mainList", 7);
        QTest::newRow("a main list that is no key") << doc;
        // s2 occurs under both t2 and t3, and t404 holds a string in place of steps. None of this
        // belongs to the edited task, so the mending has to be complete before the edit.
        doc = heldDocument({makeTask("t2", "Fine"), makeTask("t3", "Also fine")});
        doc.insert("steps", QJsonObject{{"t2", makeSteps({"s1", "s2"})}, {"t3", makeSteps({"s2"})},
                                        {"t404", "not steps"}});
        QTest::newRow("another task's step ids twice") << doc;
        doc = heldDocument({makeTask("t2", "Fine")});
        // Keys unknown to the card and values of unexpected types must survive, including the null
        // inside the array and the steps kept for t99, a task that does not exist.
        doc.insert("mystery", QJsonObject{{"kept", QJsonArray{1, "two", QJsonValue::Null}}});
        doc.insert("pos", "not an object");
        doc.insert("reports", QJsonArray{QJsonObject{{"id", "day:2026-03-10:all"}}});
        doc.insert("steps", QJsonObject{{"t99", makeSteps({"s5"})}});
        QTest::newRow("keys the card never reads, steps of no task") << doc;
    }

    void cardEditRewritesNothingElse()
    {
        QFETCH(QJsonObject, doc);
        ModelFixture f(compact(doc));
        // This is the state after the mending at start, and so the base for the comparison;
        // differences from the row's document are judged by brokenInvariant in the last line.
        const QJsonObject before = f.doc();
        QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
        stored.remove("_native");
        QCOMPARE(stored, before);   // mended where it came in, and kept so

        // The id is looked up anew and not assumed to be t1, since the duplicate row gives "Edit
        // me" another one.
        const QString id = idOfText(before, "Edit me");
        f.model().toggleTask(id);

        const QJsonObject after = f.doc();
        const docrules::TaskRef edited = docrules::findTask(after, id);
        QVERIFY(edited.task.value("done").toBool());
        // All that may differ: the task, its list's lastUsed and useTick.
        QJsonObject expected = before;
        // The expected document is built from the one before the edit, and only the edited task,
        // lastUsed and useTick are carried over from the result. A change anywhere else therefore
        // stays visible as a difference.
        docrules::putTask(expected, docrules::findTask(before, id), edited.task);
        QJsonObject work = docrules::lists(expected).value("work").toObject();
        work.insert("lastUsed", docrules::lists(after).value("work").toObject().value("lastUsed"));
        docrules::putList(expected, "work", work);
        expected.insert("useTick", after.value("useTick"));
        // Comparing text also catches a number or value written in another form, and QString lets
        // QCOMPARE print both documents when they differ.
        QCOMPARE(QString::fromUtf8(compact(after)), QString::fromUtf8(compact(expected)));
        QVERIFY2(brokenInvariant(before, doc).isEmpty(), qPrintable(brokenInvariant(before, doc)));
    }

    // Two tasks share an id: the one found first by id keeps it, the other
    // gets a new one as the document is read, and each keeps the steps both
    // showed. Editing the renumbered task's steps stays with that task.
    void renumberedDuplicateKeepsItsSteps()
    {
        QJsonObject steps{{"t1", QJsonArray{QJsonObject{{"id", "s1"}, {"text", "Call"}, {"done", true}},
                                             QJsonObject{{"id", "s2"}, {"text", "Write"}, {"done", false}}}}};
        // The lists are replaced by "a" and "b", so each key that named "work" has to change too.
        // Otherwise the test would also be mending a missing default, main or card list.
        QJsonObject doc = heldDocument({});
        doc.insert("lists", QJsonObject{{"a", makeList("A", {makeTask("t1", "In a")})},
                                        {"b", makeList("B", {makeTask("t1", "In b")})}});
        // "b" is first in listOrder and is the card's list, yet "a" is searched first and its task
        // keeps t1. The order shown to the user has no say in who keeps an id.
        doc.insert("listOrder", QJsonArray{"b", "a"});
        doc.insert("defaultList", "b");
        doc.insert("mainList", "b");
        doc.insert("win", QJsonObject{{"id", "w1"}, {"listKey", "b"}});
        doc.insert("steps", steps);
        ModelFixture f(compact(doc));

        QCOMPARE(idOfText(f.doc(), "In a"), QString("t1"));   // lists are searched by key
        const QString renumbered = idOfText(f.doc(), "In b");
        QCOMPARE(renumbered, QString("t2"));
        const QVariantMap row = rowWithText(f.model().pendingRows(), "In b");
        QCOMPARE(row.value("id").toString(), renumbered);
        QCOMPARE(stepTexts(row), QStringList({"Call ✓", "Write"}));
        QStringList copiedIds;
        for (const QVariant &step : row.value("steps").toList())
            copiedIds << step.toMap().value("id").toString();
        // The copies continue after the largest step id in use: s1 and s2 become s3 and s4 under
        // the renumbered task, while t1 keeps the originals.
        QCOMPARE(copiedIds, QStringList({"s3", "s4"}));   // step ids stay unique

        // Finishing the renumbered task's last open step finishes that task only.
        f.model().toggleStep(renumbered, "s4");
        QVERIFY(f.task(renumbered).value("done").toBool());
        QVERIFY(!f.task("t1").value("done").toBool());
        // If both tasks still shared their steps, "Write" would now be finished under t1 as well;
        // the original array has to be exactly as it was.
        QCOMPARE(f.doc().value("steps").toObject().value("t1").toArray(), steps.value("t1").toArray());
        // pendingRows covers only the list the card shows, so the card has to switch before the
        // row of "In a" can be read.
        f.model().switchList("a");
        QCOMPARE(stepTexts(rowWithText(f.model().pendingRows(), "In a")),
                 QStringList({"Call ✓", "Write"}));
    }

    void largeDocument()
    {
        const qint64 now = ModelFixture::localMs(2026, 3, 11, 10, 0);
        // The generator and the fixture's clock get the same moment, so the generated dates and
        // the model's idea of today agree.
        ModelFixture f(QJsonDocument(docgen::document(10000, now)).toJson(QJsonDocument::Compact), now);
        QVERIFY(f.model().pendingCount() > 0);
        QVERIFY(f.model().addTask(QStringLiteral("one more")));
        QVERIFY(brokenInvariant(f.doc()).isEmpty());
        const QVariantList rows = f.model().pendingRows();
        // The new task is searched for by its text, so the test does not depend on where in the
        // list the model places it.
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const QVariant &row) {
            return row.toMap().value("text").toString() == QLatin1String("one more");
        }));
    }
};

// The moc file has to come after the class, which is declared in this .cpp and uses Q_OBJECT.
QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
