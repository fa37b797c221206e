// The card's glance view through the real model and window: its three
// sections, the leftover actions and ticks that change the document, the
// read-only step lists, closing it and dragging the card by its header.

#include "common/cardfixture.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "window/overlaywindow.h"

#include <QAccessible>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

namespace {

using testdocs::kHour;
// In milliseconds, as are the timestamps in the test documents, so it can be added to or
// subtracted from now() directly.
constexpr qint64 kMinute = 60000;

// Local wall-clock time in the zone that initTestCase() sets. The same zone has to apply to the
// card, or expected texts such as "17:30" would not match the stored times.
qint64 at(int y, int m, int d, int h = 0, int min = 0)
{
    return CardFixture::localMs(y, m, d, h, min);
}

// The fixture's clock has to stand at exactly this moment: tickMarksTheTaskDone() compares the
// stored completedAt with it, without tolerance.
qint64 now()
{
    return testdocs::defaultNow();   // Wednesday 2026-03-11 10:00
}

// Local midnight of the day now() falls on. Carry decisions stamped at or after it count as
// today's; if defaultNow() moves to another day, this date has to move too.
qint64 today0()
{
    return at(2026, 3, 11);
}

// Epoch milliseconds of this size, about 1.77e12, lie far below 2^53, so a double holds them
// exactly and equality checks on values read back still work.
QJsonValue ms(qint64 v)
{
    return double(v);
}

QJsonObject task(const QString &id, const QString &text, qint64 createdAt,
                 const QJsonObject &fields = {})
{
    // createdAt goes in after the caller's fields are copied, so the createdAt argument wins over
    // one in fields.
    QJsonObject extra = fields;
    extra.insert(QStringLiteral("createdAt"), ms(createdAt));
    return testdocs::makeTask(id, text, extra);
}

QJsonObject step(const QString &id, const QString &text, bool done)
{
    // Steps share one creation time, so the order in which they are expected on screen is that of
    // the array they are put in.
    return {{"id", id}, {"text", text}, {"done", done}, {"createdAt", 1}};
}

// The "work" list (active) holding tasks, with the steps by task id.
QByteArray document(const QJsonArray &tasks, const QJsonObject &steps = {})
{
    // The key "work" has to agree in the map of lists, the list order, the default and main list
    // and the window's listKey, or the card would not open on these tasks. Steps stand beside the
    // lists, not inside the tasks, and are tied to them by task id alone.
    const QJsonObject list{{"key", "work"}, {"name", "Work"}, {"lastUsed", 1}, {"tasks", tasks}};
    const QJsonObject doc{{"lists", QJsonObject{{"work", list}}},
                          {"listOrder", QJsonArray{"work"}},
                          {"defaultList", "work"},
                          {"mainList", "work"},
                          {"useTick", 1},
                          {"win", QJsonObject{{"listKey", "work"}}},
                          {"carryEnabled", true},
                          {"steps", steps}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Yesterday's done (y*), the leftovers in every state (l*) and today's tasks
// (t*). Tasks are newest first, as the model writes them.
QJsonObject finishedYesterday()
{
    // Created two days ago but finished yesterday at 17:30: it is the finish time that places it
    // under yesterday's done.
    return task("y1", "写周报", at(2026, 3, 9, 9, 0),
                {{"done", true}, {"completedAt", ms(at(2026, 3, 10, 17, 30))}});
}
QJsonObject openLeftover()
{
    // Created yesterday with no done flag and no carry mark, which makes it a leftover that still
    // awaits a decision.
    return task("l1", "修打印机", at(2026, 3, 10, 10, 0));
}
QJsonObject todaysTask()
{
    return task("t1", "买牛奶", now() - kHour);
}

// Gives the sections y2 y1 (done), l4 l3 l2 l1 (left) and t1 t2 l3 (plan). Many tests below rely
// on these ids, states and times, so a change here has to be carried through to their expected
// values.
QByteArray twoDays()
{
    // Sorted by createdAt, not grouped by section, so the glance has to sort the tasks out itself.
    // l3 was carried at 09:00 today and l4 set aside at 09:30, both after midnight, so both
    // decisions are in force.
    const QJsonArray tasks{
        todaysTask(),
        task("t2", "交电费", now() - 2 * kHour),
        openLeftover(),
        task("l2", "回邮件", at(2026, 3, 10, 9, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 11, 8, 15))}}),
        task("y2", "订会议室", at(2026, 3, 10, 8, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 10, 11, 0))}}),
        task("l3", "整理票据", at(2026, 3, 9, 12, 0), {{"carriedOn", ms(now() - kHour)}}),
        finishedYesterday(),
        task("l4", "读论文", at(2026, 3, 8, 12, 0), {{"deferredOn", ms(now() - 30 * kMinute)}}),
    };
    // One task in each section has steps. y1 and t1 each have one of two done, which gives the
    // badge "1/2"; the tasks without an entry serve as the rows that must not expand.
    const QJsonObject steps{
        {"y1", QJsonArray{step("s1", "提纲", true), step("s2", "数据", false)}},
        {"l4", QJsonArray{step("s3", "第一章", true)}},
        {"t1", QJsonArray{step("s4", "全脂", false), step("s5", "低脂", true)}},
    };
    return document(tasks, steps);
}

// Every kind of glance row, in English: finished yesterday (with steps), left
// over open, finished this morning, carried and set aside (with steps), and
// today's tasks (with steps).
QByteArray everyKindOfRow()
{
    // Task texts have to stay free of CJK characters, because speaksTheInterfaceLanguage() scans
    // them together with the interface's own strings.
    const QJsonArray tasks{
        task("t1", "Buy milk", now() - kHour),
        task("l1", "Fix the printer", at(2026, 3, 10, 10, 0)),
        task("l2", "Answer the mail", at(2026, 3, 10, 9, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 11, 8, 15))}}),
        task("l3", "Sort the receipts", at(2026, 3, 9, 12, 0), {{"carriedOn", ms(now() - kHour)}}),
        task("y1", "Write the weekly report", at(2026, 3, 9, 9, 0),
             {{"done", true}, {"completedAt", ms(at(2026, 3, 10, 17, 30))}}),
        task("l4", "Read the paper", at(2026, 3, 8, 12, 0), {{"deferredOn", ms(now() - 30 * kMinute)}}),
    };
    // 2 + 1 + 2 steps make the five step rows that the language test counts once everything is
    // expanded.
    const QJsonObject steps{
        {"y1", QJsonArray{step("s1", "Outline", true), step("s2", "Figures", false)}},
        {"l4", QJsonArray{step("s3", "Chapter one", true)}},
        {"t1", QJsonArray{step("s4", "Whole", false), step("s5", "Skimmed", true)}},
    };
    return document(tasks, steps);
}

// Visible texts and accessible names under an item.
QStringList shownTexts(QQuickItem *item)
{
    QStringList out;
    // Visibility in Qt Quick includes the parents', so a hidden item ends the descent and nothing
    // beneath it is collected.
    if (!item->isVisible())
        return out;
    // Items without a text property return an invalid QVariant, which keeps plain containers from
    // adding empty strings.
    const QVariant text = item->property("text");
    if (text.isValid())
        out << text.toString();
    // The same words can come in twice, as text and as accessible name. That does no harm, since
    // the caller only looks for strings being present or absent.
    if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item))
        out << a->text(QAccessible::Name);
    for (QQuickItem *child : item->childItems())
        out << shownTexts(child);
    return out;
}

// The rows of image, within rect, holding a pixel darker than limit: first and last.
std::pair<int, int> inkRows(const QImage &image, const QRect &rect, int limit)
{
    // Both stay -1 when no pixel is dark enough, and the caller has to check for that before using
    // them as positions.
    int first = -1, last = -1;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops. The rectangle is in image pixels and has to lie within the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < limit) {
                if (first < 0)
                    first = y;
                last = y;
                // One dark pixel settles the row. The break leaves only the inner loop, so the
                // scan goes on and last ends at the lowest such row.
                break;
            }
    return {first, last};
}

// A negative width means the item's own. A text item can be wider than its words, so a caller can
// pass the content width to leave out the empty part. Rounding goes outwards, so no partly covered
// pixel row is lost.
QRect sceneRect(QQuickItem *item, qreal width = -1)
{
    return QRectF(item->mapToScene(QPointF(0, 0)),
                  QSizeF(width < 0 ? item->width() : width, item->height())).toAlignedRect();
}

// An empty string gives an empty list. Expected texts that contain a space themselves, such as
// "Done yesterday", cannot go through here and need a QStringList.
QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}



// The carry decision the document holds for today.
QString storedMark(const QJsonObject &t)
{
    // A missing field reads as 0 and a stamp from before midnight is too small, so both fall
    // through to "open". l3's stamp of 09:00 today is past 00:00 and gives "carried".
    if (t.value("carriedOn").toDouble() >= today0())
        return QStringLiteral("carried");
    if (t.value("deferredOn").toDouble() >= today0())
        return QStringLiteral("deferred");
    return QStringLiteral("open");
}

// The actions a leftover row offers in each state, in tail order.
QStringList actionsFor(const QString &state)
{
    // The names are the buttons' object names. A deferred row has no tick until it is brought
    // back, and any other state, such as a finished one, offers nothing.
    if (state == QLatin1String("open"))
        return words("glanceDone glanceKeep glanceShelve");
    if (state == QLatin1String("carried"))
        return words("glanceDone glanceUndo");
    if (state == QLatin1String("deferred"))
        return words("glanceBringBack");
    return {};
}

// actionsOf() looks for these names only, so a new kind of button has to be added here or the
// tests will not notice it. The order is free, because the result is sorted by position.
const QStringList kActions = words("glanceDone glanceKeep glanceShelve glanceUndo glanceBringBack");

void openGlance(CardFixture &f)
{
    // Sets the root property directly instead of going through a control on the card. The settling
    // afterwards gives the window time to build the rows before a test looks them up.
    f.root()->setProperty("glanceOpen", true);
    f.settle();
}

QQuickItem *section(CardFixture &f, const QString &kind)
{
    return f.findWith("glanceSection", "kind", kind);
}

// The rows of the whole card are filtered by ancestry because a task may stand in two sections at
// once, as the carried l3 does in "left" and "plan". A missing section gives an empty list.
QList<QQuickItem *> rowsIn(CardFixture &f, const QString &kind)
{
    QList<QQuickItem *> out;
    if (QQuickItem *s = section(f, kind)) {
        QList<QQuickItem *> all = f.findAll("glanceRow");
        for (QQuickItem *row : all)
            if (s->isAncestorOf(row))
                out << row;
    }
    return out;
}

// Returns null when the section has no such row. After a click that changes the document, look the
// row up again instead of keeping the old pointer, since the rows are republished.
QQuickItem *rowIn(CardFixture &f, const QString &kind, const QString &id)
{
    for (QQuickItem *row : rowsIn(f, kind))
        if (row->property("taskId").toString() == id)
            return row;
    return nullptr;
}

// Reads the ids from the items on screen, whereas testdocs::rowIds() takes them from the model's
// rows; comparing the two shows whether the view follows the model.
QStringList rowIds(CardFixture &f, const QString &kind)
{
    QStringList out;
    for (QQuickItem *row : rowsIn(f, kind))
        out << row->property("taskId").toString();
    return out;
}

// Visible action buttons of a row, left to right.
QStringList actionsOf(CardFixture &f, QQuickItem *row)
{
    QList<QQuickItem *> found;
    for (const QString &name : kActions)
        for (QQuickItem *item : f.findAll(name))
            if (row->isAncestorOf(item))
                found << item;
    // The buttons were gathered name by name, so their order so far says nothing about the layout.
    // Scene coordinates make them comparable even if they have different parents.
    std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).x() < b->mapToScene(QPointF()).x();
    });
    QStringList out;
    for (QQuickItem *item : found)
        out << item->objectName();
    return out;
}

QString textIn(CardFixture &f, QQuickItem *inside, const QString &name)
{
    QQuickItem *item = f.find(name, inside);
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

QStringList stepTexts(CardFixture &f, QQuickItem *row)
{
    // Empty both for a collapsed row and for one without steps; a test that needs to tell them
    // apart has to look at something else, such as the cursor.
    QStringList out;
    for (QQuickItem *item : f.findAll("glanceStepRow"))
        if (row->isAncestorOf(item))
            out << item->property("text").toString();
    return out;
}

// Mouse wheel notches over the item. Each carries its own time stamp, a
// tenth of a second after the last one, as a hand on the wheel would.
void wheel(CardFixture &f, QQuickItem *over, int notches)
{
    // Static, so the stamps keep rising across calls: the wheel back up in bodyScrollsToItsEnd()
    // comes later than the wheel down, not at the same times again.
    static ulong timestamp = 1000;
    QQuickWindow *w = f.window();
    const QPointF p = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    for (int i = 0; i < std::abs(notches); ++i) {
        // 120 units are one notch in Qt. Negative notches scroll towards the end of the content,
        // so -60 sends sixty events of -120.
        const QPoint delta(0, notches < 0 ? -120 : 120);
        QWheelEvent event(p, w->mapToGlobal(p.toPoint()), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        timestamp += 100;
        event.setTimestamp(timestamp);
        // sendEvent() delivers before it returns, so the event can live on the stack. The short
        // settling lets the view react between notches.
        QCoreApplication::sendEvent(w, &event);
        f.settle(5);
    }
}

} // namespace

// Each test builds its own CardFixture, and for data-driven tests Qt Test calls the function once
// per row, so clicks that change a document never reach another case. The tests follow one
// pattern: build a document, open the glance, find items by object name, act, then compare view,
// model and document.
class TestCardGlance : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the first test and its data function, which matters because the
    // data functions already turn local times into timestamps through at().
    void initTestCase() { CardFixture::useTimeZone("Europe/Berlin"); }

    void sectionsShowTheModelsRows();
    void sectionCountsAndEmptyTexts_data();
    void sectionCountsAndEmptyTexts();
    void leftoverStateAndActions_data();
    void leftoverStateAndActions();
    void carryActionsChangeTheDocument_data();
    void carryActionsChangeTheDocument();
    void tickMarksTheTaskDone_data();
    void tickMarksTheTaskDone();
    void stepsExpandOnlyWithSteps_data();
    void stepsExpandOnlyWithSteps();
    void expandedStepsCloseWhenRowsRepublish();
    void closing_data();
    void closing();
    void headerPressDragsTheCard();
    void bodyScrollsToItsEnd();
    void speaksTheInterfaceLanguage_data();
    void speaksTheInterfaceLanguage();
    void rowTextsSitLikeTheirLabels();
};

void TestCardGlance::sectionsShowTheModelsRows()
{
    CardFixture f(twoDays(), -1, "zh");
    // The glance and the list panel take turns: before opening there is no glance to find, and
    // afterwards no list panel.
    QVERIFY(!f.find("glance"));
    openGlance(f);
    QVERIFY(f.find("glance"));
    QVERIFY(!f.find("listPanel"));

    QList<QQuickItem *> sections = f.findAll("glanceSection");
    QCOMPARE(sections.size(), 3);
    QStringList kinds, titles, counts;
    for (QQuickItem *s : sections) {
        kinds << s->property("kind").toString();
        titles << textIn(f, s, "glanceTitle");
        counts << textIn(f, s, "glanceCount");
        // The empty text may appear only in a section without rows, and here all three have some.
        QVERIFY(!f.find("glanceEmpty", s));
    }
    QCOMPARE(kinds, words("done left plan"));
    QCOMPARE(titles, words("昨天完成 昨天没做完 今天计划"));
    // Nine rows from eight tasks, because l3 counts both as a leftover and as part of today's
    // plan.
    QCOMPARE(counts, words("2 4 3"));

    // Each section lists its model rows in the model's order.
    const OverlayController &m = f.model();
    // Agreement with the model alone would also hold if the model were wrong, so the literal ids
    // further down fix what the model itself has to deliver.
    QCOMPARE(rowIds(f, "done"), testdocs::rowIds(m.glanceDoneRows()));
    QCOMPARE(rowIds(f, "left"), testdocs::rowIds(m.glanceLeftRows()));
    QCOMPARE(rowIds(f, "plan"), testdocs::rowIds(m.glancePlanRows()));
    // y2 was finished at 11:00 and y1 at 17:30, although y1 was created a day earlier; sorting by
    // creation time, oldest first, would swap them.
    QCOMPARE(rowIds(f, "done"), words("y2 y1"));        // by finish time
    QCOMPARE(rowIds(f, "left"), words("l4 l3 l2 l1"));  // oldest first
    QCOMPARE(rowIds(f, "plan"), words("t1 t2 l3"));

    QCOMPARE(textIn(f, rowIn(f, "done", "y2"), "glanceText"), QString("订会议室"));
    QCOMPARE(textIn(f, rowIn(f, "done", "y2"), "glanceTime"), QString("11:00"));
    QCOMPARE(textIn(f, rowIn(f, "done", "y1"), "glanceTime"), QString("17:30"));
    QCOMPARE(textIn(f, rowIn(f, "done", "y1"), "glanceStepBadge"), QString("1/2"));
    QVERIFY(!f.find("glanceStepBadge", rowIn(f, "done", "y2")));
    QVERIFY(actionsOf(f, rowIn(f, "done", "y1")).isEmpty());

    // Today's plan: the carried leftover wears its label; every row can be ticked.
    QCOMPARE(textIn(f, rowIn(f, "plan", "l3"), "glanceCarried"), QString("带到今天"));
    QVERIFY(!f.find("glanceCarried", rowIn(f, "plan", "t1")));
    QCOMPARE(textIn(f, rowIn(f, "plan", "t1"), "glanceStepBadge"), QString("1/2"));
    for (const QString &id : words("t1 t2 l3"))
        QCOMPARE(actionsOf(f, rowIn(f, "plan", id)), words("glanceDone"));

    // Both footer notes stay below the scrolling body.
    QQuickItem *body = f.find("glanceBody");
    QQuickItem *footer = f.find("glanceFooter");
    QVERIFY(body && footer);
    QCOMPARE(f.findAll("glanceNote").size(), 2);
    // Each y is relative to the item's parent, so this comparison only means something while body
    // and footer share one.
    QCOMPARE(body->y() + body->height(), footer->y());
}

void TestCardGlance::sectionCountsAndEmptyTexts_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QStringList>("counts");   // done, left, plan
    QTest::addColumn<QStringList>("empties");  // the empty texts shown, in order

    // The three texts are split at the spaces between them. Their own comma is the full-width one
    // with no space after it, so the last text stays in one piece.
    QTest::newRow("nothing at all") << document({}) << words("0 0 0")
                                    << words("昨天没有完成的 昨天没有遗留的 今天还没安排，回列表加一件");
    // An open leftover does not count towards today's plan until it is carried over, so the plan
    // is still empty here.
    QTest::newRow("no plan for today")
        << document({openLeftover(), finishedYesterday()}) << words("1 1 0")
        << words("今天还没安排，回列表加一件");
    QTest::newRow("only today") << document({todaysTask()}) << words("0 0 1")
                                << words("昨天没有完成的 昨天没有遗留的");
}

void TestCardGlance::sectionCountsAndEmptyTexts()
{
    QFETCH(QByteArray, doc);
    QFETCH(QStringList, counts);
    QFETCH(QStringList, empties);

    CardFixture f(doc, -1, "zh");
    openGlance(f);
    QStringList shownCounts, shownEmpties;
    for (const QString &kind : words("done left plan")) {
        QQuickItem *s = section(f, kind);
        QVERIFY(s);
        shownCounts << textIn(f, s, "glanceCount");
        // Only sections that show an empty text add one, so the list may be shorter than three;
        // walking the kinds in fixed order keeps it comparable.
        if (QQuickItem *empty = f.find("glanceEmpty", s))
            shownEmpties << empty->property("text").toString();
        QCOMPARE(QString::number(rowsIn(f, kind).size()), textIn(f, s, "glanceCount"));
    }
    QCOMPARE(shownCounts, counts);
    QCOMPARE(shownEmpties, empties);
}

void TestCardGlance::leftoverStateAndActions_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("actions");
    // Runs parallel to actions: the label at each position belongs to the button at the same
    // position.
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("open") << "l1" << "仍在待办" << actionsFor("open") << words("✓ 继续 搁置");
    QTest::newRow("carried") << "l3" << "已带到今天" << actionsFor("carried") << words("✓ 撤回");
    QTest::newRow("set aside") << "l4" << "已搁置" << actionsFor("deferred") << words("带回");
    // Finished only this morning: still yesterday's leftover, nothing left to decide.
    QTest::newRow("finished this morning") << "l2" << "今晨补完 08:15" << QStringList()
                                           << QStringList();
}

void TestCardGlance::leftoverStateAndActions()
{
    QFETCH(QString, id);
    QFETCH(QString, status);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, labels);

    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    QQuickItem *row = rowIn(f, "left", id);
    QVERIFY(row);
    QCOMPARE(textIn(f, row, "glanceState"), status);
    // The wording comes from the model's status, so the label and the model row are both held
    // against the same expected text.
    QCOMPARE(testdocs::rowOf(f.model().glanceLeftRows(), id).value("status").toString(), status);
    QCOMPARE(actionsOf(f, row), actions);
    QStringList shown;
    for (const QString &name : actions)
        shown << textIn(f, row, name);
    QCOMPARE(shown, labels);
}

void TestCardGlance::carryActionsChangeTheDocument_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("clicks");
    // Needs one entry per click, as the test reads it by the click's index. Each path goes through
    // "open", because a carried row offers no shelving and a deferred one no keeping.
    QTest::addColumn<QStringList>("states");   // after each click

    QTest::newRow("keep, then undo") << "l1" << words("glanceKeep glanceUndo")
                                     << words("carried open");
    QTest::newRow("set aside, then bring back") << "l1" << words("glanceShelve glanceBringBack")
                                                << words("deferred open");
    QTest::newRow("bring back, then keep") << "l4" << words("glanceBringBack glanceKeep")
                                           << words("open carried");
    QTest::newRow("undo a carry, then set aside") << "l3" << words("glanceUndo glanceShelve")
                                                  << words("open deferred");
}

void TestCardGlance::carryActionsChangeTheDocument()
{
    QFETCH(QString, id);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, states);

    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    for (int i = 0; i < clicks.size(); ++i) {
        // Taken anew on every turn, since the click before has republished the rows.
        QQuickItem *row = rowIn(f, "left", id);
        QVERIFY(row);
        QQuickItem *button = f.find(clicks[i], row);
        QVERIFY2(button, qPrintable(clicks[i]));
        f.click(button);

        const QString state = states[i];
        // The decision is checked in the document first, then in the model and last on screen, so
        // a failure tells which stage did not follow.
        QCOMPARE(storedMark(f.task(id)), state);
        const QVariantMap modelRow = testdocs::rowOf(f.model().glanceLeftRows(), id);
        QCOMPARE(modelRow.value("state").toString(), state);

        // The republished row shows the new state and its actions.
        row = rowIn(f, "left", id);
        QVERIFY(row);
        QCOMPARE(textIn(f, row, "glanceState"), modelRow.value("status").toString());
        QCOMPARE(actionsOf(f, row), actionsFor(state));
        // Carried tasks join today's plan with their label; others leave it.
        QQuickItem *planRow = rowIn(f, "plan", id);
        // Works in both directions: l1 has to appear in the plan once it is kept, and l3, which
        // starts there, has to leave it on undo.
        QCOMPARE(planRow != nullptr, state == QLatin1String("carried"));
        if (planRow)
            QCOMPARE(textIn(f, planRow, "glanceCarried"), QString("带到今天"));
    }
    // Deciding about a leftover must never finish it as a side effect.
    QVERIFY(f.task(id).value("done").toBool() == false);
}

void TestCardGlance::tickMarksTheTaskDone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("stillLeftover");   // shown as finished under the leftovers
    // One string of ids, split by words() in the test.
    QTest::addColumn<QString>("planIds");

    // l1 was never in the plan, so ticking it leaves the plan as it was, whereas ticking l3 from
    // either section takes it out.
    QTest::newRow("open leftover") << "left" << "l1" << true << "t1 t2 l3";
    QTest::newRow("carried leftover") << "left" << "l3" << true << "t1 t2";
    QTest::newRow("carried, from the plan") << "plan" << "l3" << true << "t1 t2";
    QTest::newRow("today's task") << "plan" << "t1" << false << "t2 l3";
}

void TestCardGlance::tickMarksTheTaskDone()
{
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(bool, stillLeftover);
    QFETCH(QString, planIds);

    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    QQuickItem *row = rowIn(f, kind, id);
    QVERIFY(row);
    f.click(f.find("glanceDone", row));

    const QJsonObject t = f.task(id);
    QCOMPARE(t.value("done").toBool(), true);
    QCOMPARE(qint64(t.value("completedAt").toDouble()), now());
    QCOMPARE(rowIds(f, "plan"), words(planIds));
    // The count has to follow the rows after the change, not only when the glance opens.
    QCOMPARE(textIn(f, section(f, "plan"), "glanceCount"), QString::number(rowsIn(f, "plan").size()));

    QQuickItem *left = rowIn(f, "left", id);
    QCOMPARE(left != nullptr, stillLeftover);
    if (left) {
        // 10:00 is now(), the moment of the tick. Yesterday's leftovers stay listed once finished,
        // but offer no more actions.
        QCOMPARE(textIn(f, left, "glanceState"), QString("今晨补完 10:00"));
        QVERIFY(actionsOf(f, left).isEmpty());
    }
    // Finished today, so not among yesterday's done.
    QVERIFY(!rowIn(f, "done", id));
}

void TestCardGlance::stepsExpandOnlyWithSteps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("target");       // where the click lands
    QTest::addColumn<QStringList>("steps");    // shown after the click
    // Kept apart from steps: a row with steps shows the hand over its text area even when the
    // test's click lands outside that area and opens nothing.
    QTest::addColumn<bool>("pointer");         // the text area shows a pointing hand

    const QStringList none;
    QTest::newRow("finished, on the text") << "done" << "y1" << "glanceText"
                                           << words("提纲 数据") << true;
    QTest::newRow("finished, on the time") << "done" << "y1" << "glanceTime"
                                           << words("提纲 数据") << true;
    QTest::newRow("finished, no steps") << "done" << "y2" << "glanceText" << none << false;
    QTest::newRow("leftover, on the text") << "left" << "l4" << "glanceText"
                                           << words("第一章") << true;
    // The tail of a leftover row is not part of the text area.
    QTest::newRow("leftover, on the state") << "left" << "l4" << "glanceState" << none << true;
    QTest::newRow("leftover, no steps") << "left" << "l1" << "glanceText" << none << false;
    QTest::newRow("plan, on the text") << "plan" << "t1" << "glanceText"
                                       << words("全脂 低脂") << true;
    QTest::newRow("plan, no steps") << "plan" << "t2" << "glanceText" << none << false;
}

void TestCardGlance::stepsExpandOnlyWithSteps()
{
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, target);
    QFETCH(QStringList, steps);
    QFETCH(bool, pointer);

    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    QQuickItem *row = rowIn(f, kind, id);
    QVERIFY(row);
    QQuickItem *area = f.find("glanceToggle", row);
    QVERIFY(area);
    // The cursor is the only hint that a row can be expanded, so a row without steps must keep the
    // plain arrow.
    QCOMPARE(area->cursor().shape(), pointer ? Qt::PointingHandCursor : Qt::ArrowCursor);

    const QJsonObject before = f.doc();
    // Measured before the click, so the test can require the row to grow only when steps appear
    // and to return to exactly this height afterwards.
    const qreal collapsed = row->height();
    QQuickItem *spot = f.find(target, row);
    QVERIFY(spot);
    f.click(spot);
    QCOMPARE(stepTexts(f, row), steps);
    QCOMPARE(row->height() > collapsed, !steps.isEmpty());
    QCOMPARE(f.doc(), before);   // reading steps never writes

    if (!steps.isEmpty()) {
        // Each step's mark is the document's.
        QList<QQuickItem *> stepRows;
        for (QQuickItem *item : f.findAll("glanceStepRow"))
            if (row->isAncestorOf(item))
                stepRows << item;
        const QVariantList modelSteps =
            testdocs::rowOf(kind == "done" ? f.model().glanceDoneRows()
                  : kind == "left" ? f.model().glanceLeftRows() : f.model().glancePlanRows(), id)
                .value("steps").toList();
        // Has to hold before the loop, which reads both lists by the same index.
        QCOMPARE(stepRows.size(), modelSteps.size());
        for (int i = 0; i < stepRows.size(); ++i)
            QCOMPARE(stepRows[i]->property("done").toBool(), modelSteps[i].toMap().value("done").toBool());

        // The same pointer is still good here, because expanding changes neither document nor
        // model and so republishes nothing.
        f.click(f.find(target, row));
        QVERIFY(stepTexts(f, row).isEmpty());
        QCOMPARE(row->height(), collapsed);
    }
}

void TestCardGlance::expandedStepsCloseWhenRowsRepublish()
{
    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    f.click(f.find("glanceText", rowIn(f, "plan", "t1")));
    QCOMPARE(stepTexts(f, rowIn(f, "plan", "t1")), words("全脂 低脂"));

    // The click is on another task in another section, yet t1's steps close as well: what is
    // expanded is not remembered when the rows are published again.
    f.click(f.find("glanceKeep", rowIn(f, "left", "l1")));
    QCOMPARE(storedMark(f.task("l1")), QString("carried"));
    QQuickItem *row = rowIn(f, "plan", "t1");
    QVERIFY(row);
    QVERIFY(stepTexts(f, row).isEmpty());
}

void TestCardGlance::closing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("close button") << false;
    QTest::newRow("escape") << true;
}

void TestCardGlance::closing()
{
    QFETCH(bool, escape);

    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    if (escape)
        f.key(Qt::Key_Escape);
    else
        f.click(f.find("glanceClose"));
    // The property has to be reset and not just the view hidden, since openGlance() opens the
    // glance by setting it to true again.
    QCOMPARE(f.rootValue("glanceOpen").toBool(), false);
    QVERIFY(!f.find("glance"));
    QVERIFY(f.find("listPanel"));
    // Only the glance closed: the card stays expanded.
    QCOMPARE(f.bridge().overlayMode(), QString("expanded"));
}

void TestCardGlance::headerPressDragsTheCard()
{
    CardFixture f(twoDays(), -1, "zh");
    openGlance(f);
    auto *w = qobject_cast<OverlayWindow *>(f.window());
    QVERIFY(w);
    QQuickItem *glance = f.find("glance");
    // The signal is looked up by name because the glance is known here only as a QQuickItem. The
    // spy stays tied to the item from the first opening, so the count of 1 further down relies on
    // that same item being shown again after closing.
    QSignalSpy requested(glance, SIGNAL(dragRequested()));
    QSignalSpy manual(w, &OverlayWindow::nativeDragStarted);

    // The close button is not part of the handle.
    f.click(f.find("glanceClose"));
    // A click includes a press, so a close button that belonged to the handle would have asked for
    // a drag here.
    QCOMPARE(requested.count(), 0);
    QVERIFY(!w->isInSizeMove());
    QCOMPARE(manual.count(), 0);

    // The click on the close button has just closed the glance, so it has to be opened again
    // before the header can be pressed.
    openGlance(f);
    QQuickItem *header = f.find("glanceHeader");
    QVERIFY(header);
    const QPoint p = header->mapToScene(QPointF(header->width() / 2, header->height() / 2)).toPoint();
    QTest::mouseMove(w, p);
    QTest::mousePress(w, Qt::LeftButton, {}, p);
    f.settle();
    QCOMPARE(requested.count(), 1);
    // The window manager's move, or the window's own when there is none.
    QVERIFY(w->isInSizeMove() || manual.count() == 1);
    // Ends the press, so that no button is still held down when the fixture is torn down.
    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
    f.settle();
}

void TestCardGlance::bodyScrollsToItsEnd()
{
    QJsonArray tasks;
    // Created 1 to 30 minutes before 10:00, so all of them belong to today. They are appended
    // newest first, which makes t30 the bottom row.
    for (int i = 0; i < 30; ++i)
        tasks.append(task(QStringLiteral("t%1").arg(i + 1), QStringLiteral("任务 %1").arg(i + 1),
                          now() - (i + 1) * kMinute));
    CardFixture f(document(tasks), -1, "zh");
    openGlance(f);
    QCOMPARE(rowsIn(f, "plan").size(), 30);

    QQuickItem *body = f.find("glanceBody");
    QVERIFY(body);
    // The largest contentY that still fills the body. It has to be positive, or there would be
    // nothing to scroll and the rest would prove nothing.
    const qreal end = body->property("contentHeight").toReal() - body->height();
    QVERIFY(end > 0);
    QQuickItem *last = rowIn(f, "plan", "t30");
    QVERIFY(last);
    QVERIFY(last->mapToItem(body, QPointF(0, 0)).y() > body->height());

    wheel(f, body, -60);
    // It stops at the end (to the pixel), never past it.
    QTRY_VERIFY(end - body->property("contentY").toReal() < 1);
    // The check before would also accept a position past the end, where the difference turns
    // negative; this one rules that out.
    QVERIFY(body->property("contentY").toReal() <= end);
    // The last row sits fully inside the body, above the footer notes.
    const qreal bottom = last->mapToItem(body, QPointF(0, last->height())).y();
    // Mapping into the body takes the scrolling into account. Together with the next check it
    // places the row's lower edge inside the body, neither below it nor scrolled out above.
    QVERIFY(bottom <= body->height());
    QVERIFY(bottom > 0);

    wheel(f, body, 60);
    QTRY_COMPARE(body->property("contentY").toReal(), 0.0);
}

void TestCardGlance::speaksTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("English") << "en" << "Glance"
                             << QStringList{"Done yesterday", "Unfinished yesterday", "Today's plan"};
    QTest::newRow("Chinese") << "zh" << "速览" << words("昨天完成 昨天没做完 今天计划");
}

// Titles, states, buttons, notes and accessible names speak the interface's
// language: in English not one CJK character, with every row kind and step list shown.
void TestCardGlance::speaksTheInterfaceLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QStringList, sections);

    CardFixture f(everyKindOfRow(), -1, language);
    openGlance(f);
    // The pointing hand marks the rows that have steps, so this opens each step list once and
    // leaves the other rows alone.
    for (QQuickItem *toggle : f.findAll("glanceToggle"))
        if (toggle->property("cursorShape").toInt() == Qt::PointingHandCursor)
            f.click(toggle);
    QCOMPARE(f.findAll("glanceStepRow").size(), 5);

    QQuickItem *glance = f.find("glance");
    QStringList titles;
    for (QQuickItem *s : f.findAll("glanceSection"))
        titles << textIn(f, s, "glanceTitle");
    QCOMPARE(titles, sections);
    const QStringList texts = shownTexts(glance);
    QVERIFY(texts.contains(title));
    if (language == "en") {
        // Covers CJK punctuation, the ideographs from U+3400 to U+9FFF and the full-width forms,
        // so a stray full-width comma is caught as well as a Chinese word.
        const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
        for (const QString &text : texts)
            QVERIFY2(!cjk.match(text).hasMatch(), qPrintable(text));
        // Finding no CJK would also hold if labels were missing, so the main labels of open,
        // carried and deferred rows have to be there.
        for (const char *label : {"Keep", "Set aside", "Undo", "Bring back", "Still open", "Carried over"})
            QVERIFY2(texts.contains(label), label);
    }
}

// A row's text is spaced out over its lines, yet its glyphs sit on the same
// middle as those of the state label beside it (same words, 12 and 10 px).
void TestCardGlance::rowTextsSitLikeTheirLabels()
{
    // The task is named after its own state label, so both items draw the same letters and their
    // ink can be compared despite the different font sizes.
    CardFixture f(document({task("l1", "Set aside", at(2026, 3, 10, 10, 0),
                                 {{"deferredOn", ms(now() - 30 * kMinute)}})}));
    openGlance(f);
    QQuickItem *row = rowIn(f, "left", "l1");
    QVERIFY(row);
    QQuickItem *text = f.find("glanceText", row);
    QQuickItem *label = f.find("glanceState", row);
    QVERIFY(text && label);
    QCOMPARE(label->property("text").toString(), QString("Set aside"));
    f.settle(100);
    const QImage image = f.grab();
    const auto [textTop, textBottom] =
        inkRows(image, sceneRect(text, text->property("contentWidth").toReal()), 160);
    // Trims two pixels at the sides and one above and below, so nothing at the label's very edge
    // counts as ink. The higher limit also accepts lighter pixels than for the text.
    const auto [labelTop, labelBottom] = inkRows(image, sceneRect(label).adjusted(2, 1, -2, -1), 190);
    // Without this, two blank areas would both give -1 and -1, the same middle, and the test would
    // pass with nothing drawn.
    QVERIFY(textTop >= 0 && labelTop >= 0);
    // Compares the middles of the inked rows: text on rows 10 to 19 and a label on 11 to 18 both
    // give 14.5, so off is 0. A positive value means the text sits lower.
    const qreal off = (textTop + textBottom) / 2.0 - (labelTop + labelBottom) / 2.0;
    QVERIFY2(std::abs(off) <= 1.5, qPrintable(QString("the text sits %1 px lower").arg(off)));
}

// The class is declared in this source file, so the moc output has to be included after it for its
// meta-object code to be compiled in.
QTEST_MAIN(TestCardGlance)
#include "tst_cardglance.moc"
