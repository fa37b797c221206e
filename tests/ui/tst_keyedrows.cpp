// The keyed list model under the card's task and step rows: whatever the new
// rows, the model ends up holding them in order, its change signals are
// consistent, and a row whose id stays keeps its place object (and so its
// delegate) through the change.

#include "ui/keyedrows.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives each id a map of its own, with the id under key and a text of id plus tag. A different tag
// gives the same ids rows of different content, so a test can tell an updated row from one left
// alone.
QVariantList rowsOf(const QStringList &ids, const QString &tag = QString(),
                    const QString &key = QStringLiteral("id"))
{
    QVariantList rows;
    for (const QString &id : ids)
        rows << QVariantMap{{key, id}, {"text", id + tag}};
    return rows;
}

// Reads the ids through index() and Qt::UserRole, the way a view does, and not through rows(). It
// looks them up under the model's current key name, so setKeyName must come before the rows.
QStringList idsIn(const KeyedRows &model)
{
    QStringList ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids << model.index(i).data(Qt::UserRole).toMap().value(model.keyName()).toString();
    return ids;
}

// A row whose id is unique on both sides is still in the same place object.
void placesFollow(const QList<QPersistentModelIndex> &places, const QStringList &before,
                  const QStringList &after)
{
    // places.at(i) must have been taken from row i of before. For a, b, c, d becoming c, x, a, the
    // place of a must go from row 0 to 2 and that of c from 2 to 0; b and d are passed over, as
    // after no longer has them.
    for (int i = 0; i < before.size(); ++i) {
        const QString id = before.at(i);
        // With a repeated id there is no telling which of its rows is the kept one, so those rows
        // are checked only by the order of ids.
        if (before.count(id) != 1 || after.count(id) != 1)
            continue;
        QVERIFY2(places.at(i).isValid(), qPrintable(id));
        QCOMPARE(places.at(i).row(), after.indexOf(id));
    }
}

} // namespace

class TestKeyedRows : public QObject
{
    Q_OBJECT
private slots:
    void followsNewRows_data();
    void followsNewRows();
    void followsRowsSharingTheKeptOnes_data();
    void followsRowsSharingTheKeptOnes();
    void changedDataOnly();
    void changeDuringChange();
};

void TestKeyedRows::followsNewRows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("keyName");

    const QStringList abcd{"a", "b", "c", "d"};
    const QString id = QStringLiteral("id");
    QTest::newRow("first fill") << QStringList{} << abcd << id;
    QTest::newRow("one removed") << abcd << QStringList{"a", "c", "d"} << id;
    QTest::newRow("all removed") << abcd << QStringList{} << id;
    QTest::newRow("inserted at the front") << abcd << QStringList{"x", "a", "b", "c", "d"} << id;
    QTest::newRow("a run inserted inside") << abcd << QStringList{"a", "x", "y", "b", "c", "d"} << id;
    QTest::newRow("last moved to the top") << abcd << QStringList{"d", "a", "b", "c"} << id;
    QTest::newRow("top moved to the end") << abcd << QStringList{"b", "c", "d", "a"} << id;
    QTest::newRow("reversed") << abcd << QStringList{"d", "c", "b", "a"} << id;
    QTest::newRow("moved, removed and inserted") << abcd << QStringList{"c", "x", "a"} << id;
    QTest::newRow("all replaced") << abcd << QStringList{"w", "x", "y"} << id;
    // Only b can be followed here, from row 3 to row 2: "a" stands twice on both sides, and the
    // empty id once before and twice after.
    QTest::newRow("repeated and missing ids") << QStringList{"a", "a", "", "b"}
                                              << QStringList{"", "a", "b", "a", ""} << id;
    // Rows told apart by another field (as the card's list tabs, by "key").
    QTest::newRow("keyed by another field, moved") << abcd << QStringList{"d", "a", "b", "c"}
                                                  << QStringLiteral("key");
    QTest::newRow("keyed by another field, moved, removed and inserted")
        << abcd << QStringList{"c", "x", "a"} << QStringLiteral("key");
}

void TestKeyedRows::followsNewRows()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, keyName);

    KeyedRows model;
    // Attached while the model is still empty, so the tester watches the first fill as well as the
    // change, and reports inconsistent signals as test failures.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setKeyName(keyName);
    model.setRows(rowsOf(before, QString(), keyName));
    QCOMPARE(idsIn(model), before);

    // Qt's persistent indexes are carried along by a model's insert, remove and move signals, and
    // turn invalid when their row is removed. They stand in for the delegates of a view.
    QList<QPersistentModelIndex> places;
    for (int i = 0; i < model.rowCount(); ++i)
        places << QPersistentModelIndex(model.index(i));
    // Created after the first fill, so only the second setRows is counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // The tag changes the text of every row, kept ids included. A model that only moved kept rows
    // and left their old data in them would fail the text check below.
    model.setRows(rowsOf(after, " (new)", keyName));
    QCOMPARE(idsIn(model), after);
    // For an empty list index(0) is invalid, its text comes out empty and both sides are false.
    // Otherwise the first row must already carry the new text.
    QCOMPARE(model.index(0).data(Qt::UserRole).toMap().value("text").toString().endsWith(" (new)"),
             !after.isEmpty());
    // A reset could also leave the right ids in the right order, but a view would then drop all
    // its delegates, so it is ruled out separately.
    QCOMPARE(resets.size(), 0);
    placesFollow(places, before, after);
}

void TestKeyedRows::followsRowsSharingTheKeptOnes_data()
{
    // Brings in the three columns along with all its cases; the cases below are added to the same
    // table, so the columns must not be added again.
    followsNewRows_data();
    const QString id = QStringLiteral("id");
    const QStringList abcdef{"a", "b", "c", "d", "e", "f"};
    // The ends a and f stay while four rows between them give way to two, so f moves from row 5 to
    // row 3.
    QTest::newRow("middle replaced between kept ends") << abcdef << QStringList{"a", "x", "y", "f"} << id;
    QTest::newRow("middle moved between kept ends") << abcdef << QStringList{"a", "d", "b", "c", "e", "f"} << id;
    QTest::newRow("one end kept, the other changed") << abcdef << QStringList{"a", "b", "c", "x", "e"} << id;
    QTest::newRow("a kept end row moved inside") << abcdef << QStringList{"b", "c", "a", "d", "e", "f"} << id;
}

// As a rebuild hands them on: the rows of ids that stay are the very rows the
// model holds (shared map data); the others are new.
void TestKeyedRows::followsRowsSharingTheKeptOnes()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, keyName);

    KeyedRows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setKeyName(keyName);
    const QVariantList old = rowsOf(before, QString(), keyName);
    model.setRows(old);
    QList<QPersistentModelIndex> places;
    for (int i = 0; i < model.rowCount(); ++i)
        places << QPersistentModelIndex(model.index(i));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    QVariantList rows;
    // Marks the old rows already handed on, so that a repeated id takes a different old row each
    // time.
    QList<bool> taken(before.size(), false);
    for (const QString &id : after) {
        qsizetype i = -1;
        // Steps to the next old row with this id that is not yet taken, or ends at -1. For a, a,
        // "", b becoming "", a, b, a, "" it picks rows 2, 0, 3 and 1; the last empty id finds none
        // left and gets a new row. The -1 test comes first, so taken is never read at -1.
        while ((i = before.indexOf(id, i + 1)) >= 0 && taken.at(i)) {
        }
        if (i >= 0) {
            taken[i] = true;
            rows << old.at(i);
        } else {
            rows << QVariantMap{{keyName, id}, {"text", id + " (new)"}};
        }
    }
    model.setRows(rows);

    QCOMPARE(idsIn(model), after);
    // Compares whole rows, so kept ones must still have their old text and new ones the " (new)"
    // text.
    QCOMPARE(model.rows(), rows);
    QCOMPARE(resets.size(), 0);
    placesFollow(places, before, after);
}

void TestKeyedRows::changedDataOnly()
{
    KeyedRows model;
    model.setRows(rowsOf({"a", "b", "c"}));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Builds new maps with equal content, so rows a and c must be recognised as unchanged by
    // value, not by shared data.
    QVariantList rows = rowsOf({"a", "b", "c"});
    rows[1] = QVariantMap{{"id", "b"}, {"text", "renamed"}};
    model.setRows(rows);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
    // Setting equal rows once more must be silent: the count stays at 1.
    model.setRows(rows);
    QCOMPARE(changes.size(), 1);
}

// A view reacting to one change may set the rows again at once: the second
// list is applied after the first.
void TestKeyedRows::changeDuringChange()
{
    KeyedRows model;
    model.setRows(rowsOf({"a", "b"}));
    bool again = true;
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [&] {
        // Lets the nested setRows run once only; a further rowsRemoved, as when b makes way for c,
        // finds the flag already false.
        if (std::exchange(again, false))
            model.setRows(rowsOf({"c"}));
    });
    model.setRows(rowsOf({"b"}));
    // The outer call is still at work on b when the inner one asks for c. The later request must
    // win, with no row of the outer list left over.
    QCOMPARE(idsIn(model), QStringList{"c"});
}

QTEST_GUILESS_MAIN(TestKeyedRows)
#include "tst_keyedrows.moc"
