// List operations of the card's model: switch, create, rename, recolour, delete.
#include "common/modelfixture.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives every list a lastUsed of 1, well below the document's useTick of 5, so a list that an
// operation touches stands out by its new stamp.
QJsonObject listObject(const QString &key, const QString &name, const QString &color,
                       const QJsonArray &tasks = {})
{
    return {{"key", key}, {"name", name}, {"color", color}, {"lastUsed", 1}, {"tasks", tasks}};
}

// Builds an open task with its optional stamps null. Only id and text vary, so tests can follow a
// task from list to list by its id.
QJsonObject taskObject(const QString &id, const QString &text)
{
    const double created = double(ModelFixture::localMs(2026, 3, 11, 8, 0));
    return {{"id", id},           {"text", text},      {"done", false},        {"prio", false},
            {"prioAt", QJsonValue::Null},              {"createdAt", created}, {"planOn", QJsonValue::Null},
            {"completedAt", QJsonValue::Null},         {"archivedAt", QJsonValue::Null},
            {"deferredOn", QJsonValue::Null},          {"carriedOn", QJsonValue::Null},
            {"remindAt", QJsonValue::Null},            {"remindedAt", QJsonValue::Null},
            {"anchor", ""}};
}

// A document from its lists (in listOrder order) and any top-level overrides.
QByteArray document(const QList<QJsonObject> &lists, const QJsonObject &extra = {})
{
    QJsonObject all;
    QJsonArray order;
    // A QJsonObject keeps its keys sorted, not in insertion order, so the order of the lists
    // survives only in the separate array built here.
    for (const QJsonObject &list : lists) {
        all.insert(list.value("key").toString(), list);
        order.append(list.value("key"));
    }
    // The defaults make later changes visible. Page starts at 3, so a reset to 1 shows, and
    // useTick starts at 5, so one touch gives 6. The default list, main list and card all point at
    // "work", so a caller needs a list with that key or must override these entries.
    QJsonObject doc{{"lists", all},          {"listOrder", order}, {"defaultList", "work"},
                    {"mainList", "work"},    {"useTick", 5},       {"page", 3},
                    {"reportCat", "all"},    {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}}}};
    // Inserting an existing key replaces its whole value; nothing is merged. An override of "win"
    // must therefore repeat the id along with the listKey.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        doc.insert(it.key(), it.value());
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Work and Home, the first two palette colours.
QByteArray twoLists(const QJsonObject &extra = {})
{
    // With the first two palette colours taken and l1 in use, a list created from this document is
    // expected to get the key l2 and the third colour, #EFB057.
    return document({listObject("work", "Work", "#FF7156"), listObject("l1", "Home", "#7C9BE8")},
                    extra);
}

// Yields an empty string when "win" or its listKey is absent, so a comparison with a real key then
// fails instead of crashing.
QString winListKey(const QJsonObject &doc)
{
    return doc.value("win").toObject().value("listKey").toString();
}

} // namespace

// Qt Test runs the private slots in declaration order and calls each test once for every row of
// its matching _data slot. The tests build a new ModelFixture per run, so no row depends on what
// another one did to the document.
class TestLists : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and its data, so the zone is set before taskObject asks for
    // a local time.
    void initTestCase() { ModelFixture::useTimeZone("Europe/Berlin"); }

    void createList_data();
    void createList();
    void failuresLeaveDocumentAlone_data();
    void failuresLeaveDocumentAlone();
    void successToasts_data();
    void successToasts();
    void renameList_data();
    void renameList();
    void recolorList_data();
    void recolorList();
    void switchList_data();
    void switchList();
    void deleteMovesTasksInFront();
    void deleteRepairsReferences_data();
    void deleteRepairsReferences();
};

void TestLists::createList_data()
{
    // Rows stream their values in the order of these columns and with the same types, while the
    // test fetches them by column name. A new column has to be added to every row as well.
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedColor");

    // QString counts UTF-16 units, and this emoji needs a surrogate pair, so ten of them have a
    // length of 20.
    const QString tenEmoji = QString("😀").repeated(10);   // 20 UTF-16 code units
    QTest::newRow("spaces trimmed, empty colour: first unused palette colour")
        << twoLists() << "  Reading  " << "" << "l2" << "Reading" << "#EFB057";
    // Two hex digits do not form a colour, so the result is the same as for an empty one.
    QTest::newRow("malformed hex falls back to the palette")
        << twoLists() << "Reading" << "#12" << "l2" << "Reading" << "#EFB057";
    // A valid colour name is kept as text and not converted to hex.
    QTest::newRow("named colour stored as given")
        << twoLists() << "Reading" << "tomato" << "l2" << "Reading" << "tomato";
    QTest::newRow("short hex stored as given")
        << twoLists() << "Reading" << "#abc" << "l2" << "Reading" << "#abc";
    // With no unused colour left, the choice goes back to the first palette entry, even though
    // Work already has it. The colour passed in is invalid, so it is the palette that decides.
    // Keys l1 to l5 exist, which makes the new one l6.
    QTest::newRow("all six palette colours in use")
        << document({listObject("work", "Work", "#FF7156"), listObject("l1", "A", "#7C9BE8"),
                     listObject("l2", "B", "#EFB057"), listObject("l3", "C", "#67BFA0"),
                     listObject("l4", "D", "#C99AE6"), listObject("l5", "E", "#E58BA6")})
        << "Seventh" << "no-such-colour" << "l6" << "Seventh" << "#FF7156";
    // The new key is one above the highest number in use, 7 + 1 = 8, rather than the first gap at
    // l1. The key "life" starts with the same letter but has no number, so it must not disturb the
    // search. Three colours are taken, so the fourth is chosen.
    QTest::newRow("life is not numbered, l7 is")
        << document({listObject("work", "Work", "#FF7156"), listObject("life", "Life", "#7C9BE8"),
                     listObject("l7", "Seven", "#EFB057")})
        << "Reading" << "" << "l8" << "Reading" << "#67BFA0";
    // The existing list is named "Work". Its key is "work", but keys play no part in the name
    // comparison.
    QTest::newRow("names compare case-sensitively")
        << twoLists() << "work" << "" << "l2" << "work" << "#EFB057";
    // The limit is inclusive: 20 units pass here, and 21 are refused in
    // failuresLeaveDocumentAlone.
    QTest::newRow("exactly 20 code units")
        << twoLists() << "abcdefghijklmnopqrst" << "" << "l2" << "abcdefghijklmnopqrst" << "#EFB057";
    QTest::newRow("10 surrogate pairs are 20 code units")
        << twoLists() << tenEmoji << "" << "l2" << tenEmoji << "#EFB057";
    // The work list takes the first palette colour, which leaves the second one and the key l1 for
    // the list that was asked for.
    QTest::newRow("first list after none: the work list is made first")
        << QByteArray() << "Reading" << "" << "l1" << "Reading" << "#7C9BE8";
}

// Checks that one successful create adds the list, touches it, puts it last in the order, shows it
// on the card and stores it.
void TestLists::createList()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, name);
    QFETCH(QString, color);
    QFETCH(QString, key);
    QFETCH(QString, storedName);
    QFETCH(QString, storedColor);

    ModelFixture f(doc);
    // Falls back to 1 if the empty document yields no useTick, so the new list is then expected at
    // 2. The other rows start at 5 and expect 6.
    const double tick = f.doc().value("useTick").toDouble(doc.isEmpty() ? 1 : 0);
    const QJsonArray orderBefore = f.doc().value("listOrder").toArray();
    // The spy is attached after the fixture has loaded its document, so it counts only what the
    // call below emits.
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    // The list operations that return a string report success as an empty one and failure as a
    // message for the user.
    QCOMPARE(f.model().createList(name, color), QString());

    const QJsonObject list = f.list(key);
    QCOMPARE(list.value("key").toString(), key);
    QCOMPARE(list.value("name").toString(), storedName);
    QCOMPARE(list.value("color").toString(), storedColor);
    QCOMPARE(list.value("tasks").toArray(), QJsonArray());
    // The new list carries the same number as the advanced useTick, which marks it as the most
    // recently used.
    QCOMPARE(list.value("lastUsed").toDouble(), tick + 1);
    QCOMPARE(f.doc().value("useTick").toDouble(), tick + 1);
    const QJsonArray order = f.doc().value("listOrder").toArray();
    QCOMPARE(order.last().toString(), key);
    // Starting without lists, the work list is added in the same call, so growth by exactly one
    // holds only when an order existed before.
    if (!orderBefore.isEmpty())
        QCOMPARE(order.size(), orderBefore.size() + 1);
    // Creating a list also switches the card to it and returns from page 3 to page 1.
    QCOMPARE(winListKey(f.doc()), key);
    QCOMPARE(f.doc().value("page").toInt(), 1);

    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QString("List “%1” created").arg(storedName));
    QCOMPARE(toasts.at(0).at(1).toBool(), false);

    QCOMPARE(f.model().activeListKey(), key);
    // Reads the stored bytes instead of the document in memory, so a create that was never saved
    // fails here. Unparsable bytes give an empty object and fail the name comparison too.
    const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
    QCOMPARE(stored.value("lists").toObject().value(key).toObject().value("name").toString(),
             storedName);
}

void TestLists::failuresLeaveDocumentAlone_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    const QString longName = QString(21, QChar('x'));
    // Ten pairs plus one letter make 21 units, although a reader sees only 11 characters.
    const QString longEmoji = QString("😀").repeated(10) + "a";   // 21 code units
    // The default list names a key that no list has, while l1 itself exists and could otherwise be
    // deleted.
    const QByteArray noDefault = twoLists({{"defaultList", "gone"}});

    // Holds both translations of the expected message, so each case is written once and becomes
    // two rows.
    struct Case { const char *row, *op, *key; QString name; QByteArray doc; const char *en, *zh; };
    // The rows also fix the order of the checks. A bad name combined with an unknown key must
    // report the name, so the name is validated before the key is looked up. " Home " must clash
    // with "Home", so trimming comes before the duplicate test.
    const Case cases[] = {
        {"create: blank name", "create", "", "   ", twoLists(),
         "List name cannot be empty", "清单名称不能为空"},
        {"create: 21 characters with no lists", "create", "", longName, QByteArray(),
         "List name is limited to 20 characters", "清单名称最多 20 个字"},
        {"create: 21 code units of surrogate pairs", "create", "", longEmoji, twoLists(),
         "List name is limited to 20 characters", "清单名称最多 20 个字"},
        {"create: name of another list", "create", "", " Home ", twoLists(),
         "A list with this name already exists", "已有同名清单"},
        {"rename: blank name comes before the key check", "rename", "nope", "", twoLists(),
         "List name cannot be empty", "清单名称不能为空"},
        {"rename: too long comes before the key check", "rename", "nope", longName, twoLists(),
         "List name is limited to 20 characters", "清单名称最多 20 个字"},
        {"rename: unknown key", "rename", "nope", "House", twoLists(),
         "List not found", "清单不存在"},
        {"rename: name of another list", "rename", "l1", "Work", twoLists(),
         "A list with this name already exists", "已有同名清单"},
        {"delete: unknown key", "delete", "nope", "", twoLists(),
         "List not found", "清单不存在"},
        {"delete: the default list", "delete", "work", "", twoLists(),
         "The default list cannot be deleted", "默认清单不可删除"},
        {"delete: default list missing", "delete", "l1", "", noDefault,
         "The default list is missing", "默认清单不存在"},
    };
    for (const Case &c : cases) {
        // The language suffix keeps the two row names distinct, so a failure report shows which
        // translation was wrong.
        QTest::addRow("%s (en)", c.row) << "en" << c.doc << c.op << c.key << c.name << c.en;
        QTest::addRow("%s (zh)", c.row) << "zh" << c.doc << c.op << c.key << c.name
                                        << QString::fromUtf8(c.zh);
    }
}

// A refused operation must return its message and have no other effect: the document stays equal
// to the earlier snapshot and neither signal fires.
void TestLists::failuresLeaveDocumentAlone()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, doc);
    QFETCH(QString, op);
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, error);

    ModelFixture f(doc, -1, language);
    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy changes(&f.model(), &OverlayController::dataChanged);

    QString result;
    // Create gets a valid colour, so only the name can cause the refusal. Any op other than
    // "create" or "rename" ends up in deleteList, so a new operation needs its own branch here.
    if (op == "create")
        result = f.model().createList(name, "#7C9BE8");
    else if (op == "rename")
        result = f.model().renameList(key, name);
    else
        result = f.model().deleteList(key);

    QCOMPARE(result, error);
    QCOMPARE(f.doc(), before);
    QCOMPARE(toasts.size(), 0);
    QCOMPARE(changes.size(), 0);
}

void TestLists::successToasts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("toast");

    QTest::newRow("create (en)") << "en" << "create" << "List “Reading” created";
    QTest::newRow("create (zh)") << "zh" << "create" << "已创建清单「Reading」";
    QTest::newRow("rename (en)") << "en" << "rename" << "“Home” renamed to “House”";
    QTest::newRow("rename (zh)") << "zh" << "rename" << "「Home」已重命名为「House」";
    QTest::newRow("recolor (en)") << "en" << "recolor" << "Color updated for “Home”";
    QTest::newRow("recolor (zh)") << "zh" << "recolor" << "已更新「Home」的颜色";
    // The count is set into one fixed sentence, so a single moved task is expected to read "1
    // tasks".
    QTest::newRow("delete (en)") << "en" << "delete" << "List deleted; 1 tasks moved to “Work”";
    QTest::newRow("delete (zh)") << "zh" << "delete" << "已删除清单，1 件任务已转移到「Work」";
}

void TestLists::successToasts()
{
    QFETCH(QString, language);
    QFETCH(QString, op);
    QFETCH(QString, toast);

    // Home holds exactly one task, which is where the count of 1 in the delete messages comes
    // from.
    ModelFixture f(document({listObject("work", "Work", "#FF7156"),
                             listObject("l1", "Home", "#7C9BE8", {taskObject("t1", "Water plants")})}),
                   -1, language);
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    // recolorList is called without checking a result, so for that operation the toast is the only
    // sign of success tested here.
    if (op == "create")
        QCOMPARE(f.model().createList("Reading", ""), QString());
    else if (op == "rename")
        QCOMPARE(f.model().renameList("l1", "House"), QString());
    else if (op == "recolor")
        f.model().recolorList("l1", "#C99AE6");
    else
        QCOMPARE(f.model().deleteList("l1"), QString());

    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);
    QCOMPARE(toasts.at(0).at(1).toBool(), false);
}

void TestLists::renameList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("toast");

    // A list may keep its own name: the duplicate check must leave out the list being renamed. The
    // toast is shown even though nothing changes.
    QTest::newRow("Work to Work") << "work" << "Work" << "Work" << "“Work” renamed to “Work”";
    QTest::newRow("new name trimmed") << "l1" << "  House " << "House" << "“Home” renamed to “House”";
    // "WORK" differs from "Work" in case only and is accepted, the same rule as for createList.
    QTest::newRow("another list's name in other case")
        << "l1" << "WORK" << "WORK" << "“Home” renamed to “WORK”";
}

void TestLists::renameList()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, storedName);
    QFETCH(QString, toast);

    ModelFixture f(twoLists());
    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    QCOMPARE(f.model().renameList(key, name), QString());

    QCOMPARE(f.list(key).value("name").toString(), storedName);
    // Renaming does not touch the list.
    QCOMPARE(f.doc().value("useTick").toDouble(), before.value("useTick").toDouble());
    QCOMPARE(f.list(key).value("lastUsed").toDouble(), 1.0);
    // The card stays on the work list even when another list is renamed, unlike createList, which
    // switches to the new list.
    QCOMPARE(winListKey(f.doc()), QString("work"));
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), toast);
}

void TestLists::recolorList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("applied");

    // The lower-case digits must come back unchanged; the stored text is not normalised.
    QTest::newRow("hex stored as given") << "l1" << "#c99ae6" << true;
    QTest::newRow("named colour stored as given") << "l1" << "tomato" << true;
    // This is the colour Home already has. The request still counts as applied and shows its
    // toast.
    QTest::newRow("same colour again still confirms") << "l1" << "#7C9BE8" << true;
    QTest::newRow("invalid colour ignored") << "l1" << "blurple" << false;
    // Unlike createList, an empty colour does not pick one from the palette here; the list keeps
    // what it has.
    QTest::newRow("empty colour ignored") << "l1" << "" << false;
    // The colour is valid, so the unknown key alone is the reason for ignoring the call.
    QTest::newRow("unknown key ignored") << "nope" << "#C99AE6" << false;
}

void TestLists::recolorList()
{
    QFETCH(QString, key);
    QFETCH(QString, color);
    QFETCH(bool, applied);

    ModelFixture f(twoLists());
    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    f.model().recolorList(key, color);

    // Ignored calls are silent: no toast and no change to the document.
    if (!applied) {
        QCOMPARE(f.doc(), before);
        QCOMPARE(toasts.size(), 0);
        return;
    }
    QCOMPARE(f.list(key).value("color").toString(), color);
    // Recolouring does not count as using the list, so the counter stays at 5.
    QCOMPARE(f.doc().value("useTick").toDouble(), before.value("useTick").toDouble());
    QCOMPARE(toasts.size(), 1);
    // The name can be fixed because every applied row recolours l1.
    QCOMPARE(toasts.at(0).at(0).toString(), QString("Color updated for “Home”"));
}

void TestLists::switchList_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("switched");

    QTest::newRow("another list") << "l1" << true;
    // Choosing the list already shown does nothing at all, so the card also stays on page 3
    // instead of going back to page 1.
    QTest::newRow("the card's own list") << "work" << false;
    QTest::newRow("unknown key") << "nope" << false;
    QTest::newRow("empty key") << "" << false;
}

void TestLists::switchList()
{
    QFETCH(QString, key);
    QFETCH(bool, switched);

    ModelFixture f(twoLists());
    const QJsonObject before = f.doc();
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);
    QSignalSpy changes(&f.model(), &OverlayController::dataChanged);

    f.model().switchList(key);

    // Switching is never announced by a toast, whether or not it takes effect.
    QCOMPARE(toasts.size(), 0);
    if (!switched) {
        QCOMPARE(f.doc(), before);
        QCOMPARE(changes.size(), 0);
        return;
    }
    // A real switch changes the card's listKey and goes back to page 1, since the old page number
    // belonged to the other list.
    QCOMPARE(winListKey(f.doc()), key);
    QCOMPARE(f.doc().value("page").toInt(), 1);
    QCOMPARE(f.doc().value("useTick").toDouble(), before.value("useTick").toDouble());   // no touch
    QCOMPARE(f.model().activeListKey(), key);
}

void TestLists::deleteMovesTasksInFront()
{
    // Steps live at the top level, keyed by task id and not inside the task. They stay attached to
    // a moved task only if its id is kept.
    const QJsonObject steps{{"t4", QJsonArray{QJsonObject{{"id", "s1"}, {"text", "Call"},
                                                          {"done", false}, {"createdAt", 1}}}}};
    ModelFixture f(document({listObject("work", "Work", "#FF7156",
                                        {taskObject("t1", "One"), taskObject("t2", "Two")}),
                             listObject("l1", "Errands", "#7C9BE8",
                                        {taskObject("t3", "Three"), taskObject("t4", "Four"),
                                         taskObject("t5", "Five")}),
                             listObject("l2", "Later", "#EFB057")},
                            {{"steps", steps}}));
    QSignalSpy toasts(&f.model(), &OverlayController::toastRequested);

    QCOMPARE(f.model().deleteList("l1"), QString());

    QStringList ids;
    for (const QJsonValue &t : f.list("work").value("tasks").toArray())
        ids << t.toObject().value("id").toString();
    // The moved tasks go in front of those already there, and both groups keep their inner order:
    // t3, t4, t5 from the deleted list, then t1, t2.
    QCOMPARE(ids, (QStringList{"t3", "t4", "t5", "t1", "t2"}));
    QCOMPARE(f.task("t4").value("text").toString(), QString("Four"));
    QCOMPARE(f.doc().value("steps").toObject(), steps);

    // Receiving the tasks counts as a use of the default list: useTick goes from 5 to 6 and the
    // list takes that value as its lastUsed.
    QCOMPARE(f.doc().value("useTick").toDouble(), 6.0);
    QCOMPARE(f.list("work").value("lastUsed").toDouble(), 6.0);
    QVERIFY(!f.doc().value("lists").toObject().contains("l1"));
    // The key must leave the order as well as the lists object, and the remaining lists keep their
    // sequence.
    QCOMPARE(f.doc().value("listOrder").toArray(), (QJsonArray{"work", "l2"}));

    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QString("List deleted; 3 tasks moved to “Work”"));

    const QJsonObject stored = QJsonDocument::fromJson(f.fileBytes()).object();
    QVERIFY(!stored.value("lists").toObject().contains("l1"));
    // Two own tasks plus three moved ones make five, so the move itself was stored and not just
    // the removal of the list.
    QCOMPARE(stored.value("lists").toObject().value("work").toObject().value("tasks").toArray().size(), 5);
}

// The first three columns say which list the card, the main window and the report filter point at
// before l1 is deleted, the last three what they must hold afterwards.
void TestLists::deleteRepairsReferences_data()
{
    QTest::addColumn<QString>("cardList");
    QTest::addColumn<QString>("mainList");
    QTest::addColumn<QString>("reportCat");
    QTest::addColumn<QString>("cardAfter");
    QTest::addColumn<QString>("mainAfter");
    QTest::addColumn<QString>("reportAfter");

    QTest::newRow("the card's list") << "l1" << "work" << "all" << "work" << "work" << "all";
    QTest::newRow("the main window's list") << "work" << "l1" << "all" << "work" << "work" << "all";
    // The report filter falls back to "all", whereas the card and main window fall back to the
    // default list.
    QTest::newRow("the report filter's list") << "work" << "work" << "l1" << "work" << "work" << "all";
    QTest::newRow("all three") << "l1" << "l1" << "l1" << "work" << "work" << "all";
    // References to l2 survive, so only those naming the deleted key may be rewritten.
    QTest::newRow("other lists stay chosen") << "l2" << "l2" << "l2" << "l2" << "l2" << "l2";
}

void TestLists::deleteRepairsReferences()
{
    QFETCH(QString, cardList);
    QFETCH(QString, mainList);
    QFETCH(QString, reportCat);
    QFETCH(QString, cardAfter);
    QFETCH(QString, mainAfter);
    QFETCH(QString, reportAfter);

    // The overrides replace the "work" defaults of the document, which lets each row aim the three
    // references on its own.
    ModelFixture f(document({listObject("work", "Work", "#FF7156"),
                             listObject("l1", "Errands", "#7C9BE8"),
                             listObject("l2", "Later", "#EFB057")},
                            {{"mainList", mainList},
                             {"reportCat", reportCat},
                             {"win", QJsonObject{{"id", "w1"}, {"listKey", cardList}}}}));

    QCOMPARE(f.model().deleteList("l1"), QString());

    QCOMPARE(winListKey(f.doc()), cardAfter);
    QCOMPARE(f.doc().value("mainList").toString(), mainAfter);
    QCOMPARE(f.doc().value("reportCat").toString(), reportAfter);
    QCOMPARE(f.doc().value("defaultList").toString(), QString("work"));
    // The key reported by the model must agree with the one in the document, so the repair has to
    // reach both.
    QCOMPARE(f.model().activeListKey(), cardAfter);
}

// Supplies the main function that runs the class. The moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLists)
#include "tst_lists.moc"
