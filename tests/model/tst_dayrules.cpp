// The card's day rules on their own: day boundaries in zones with daylight
// saving, every predicate at its edges, and the age label.

#include "common/localclock.h"
#include "common/testhome.h"
#include "model/dayrules.h"
#include "model/documentrules.h"
#include "model/viewrows.h"

#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

namespace {

// Real elapsed time: a 23-hour or 25-hour day is expected as that many of these, not as one fixed
// day length.
constexpr qint64 kHour = 3600000;

// A local wall-clock time as epoch milliseconds. Parts left out are 0, so a bare date means its
// midnight. The result depends on the zone set through localclock::useZone, which must therefore
// be set before the call.
qint64 at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return localclock::ms(y, m, d, h, min, s, ms);
}

// Local midnight of a date in a zone, worked out without the process zone.
qint64 midnightIn(const QByteArray &zone, const QDate &date)
{
    // The explicit zone supplies the offset in force at that very midnight, so two neighbouring
    // midnights lie 23 or 25 hours apart around a switch.
    return QDateTime(date, QTime(0, 0), QTimeZone(zone)).toMSecsSinceEpoch();
}

// An open task as the model writes it, with the given fields replaced.
QJsonObject task(const QJsonObject &fields)
{
    // The createdAt null goes in before the caller's fields, so a row that gives no createdAt
    // tests a task without one, while a row that gives it overrides the null.
    QJsonObject t = docrules::newTask(QStringLiteral("t1"), QStringLiteral("Task"), 0, 0);
    t.insert(QLatin1String("createdAt"), QJsonValue::Null);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// JSON numbers are doubles. Present-day millisecond stamps, around 1.8e12, are far below 2^53 and
// stay exact, which the rows that sit 1 ms from an edge rely on.
QJsonValue ms(qint64 v)
{
    return double(v);
}

// The predicates that hold for t on d, by name. Arg is the task object or its
// once-read marks (one Marks shared by all rules, as the rows use it).
template <typename Arg>
QStringList holding(const Arg &t, const dayrules::Day &d)
{
    using namespace dayrules;
    // The order of the add calls is part of the expected result: the lists are compared element by
    // element, so each row must name its predicates in this same order. A new predicate belongs
    // both here and in every row where it holds.
    QStringList names;
    const auto add = [&](const char *name, bool holds) {
        if (holds)
            names << QString::fromLatin1(name);
    };
    add("carriedToday", carriedToday(t, d));
    add("deferredToday", deferredToday(t, d));
    add("plannedToday", plannedToday(t, d));
    add("plannedLater", plannedLater(t, d));
    add("belongsToToday", belongsToToday(t, d));
    add("doneToday", doneToday(t, d));
    add("inTodayList", inTodayList(t, d, true));
    // The same rule asked with its last argument false, under a name of its own, so that one row
    // can tell the two modes apart.
    add("inTodayListBarOff", inTodayList(t, d, false));
    add("isLeftover", isLeftover(t, d));
    add("isUndecidedLeftover", isUndecidedLeftover(t, d));
    add("doneYesterday", doneYesterday(t, d));
    add("glanceLeftOver", glanceLeftOver(t, d));
    add("isPlan", isPlan(t, d));
    return names;
}

} // namespace

// Each test slot runs once per row of its _data slot. The zone is state shared by the whole
// process, and Qt Test calls a _data slot before init(), so a _data slot that computes local times
// has to set the zone itself.
class TestDayRules : public QObject
{
    Q_OBJECT

    TestHome m_home;

private slots:
    // Runs before every row and undoes a zone that an earlier row switched to; unsetStamps() and
    // predicates() depend on it.
    void init() { localclock::useZone("Europe/Berlin"); }
    void cleanupTestCase() { localclock::useZone("Europe/Berlin"); }

    void dayBoundaries_data();
    void dayBoundaries();
    void startOfDayOnSwitchDays_data();
    void startOfDayOnSwitchDays();
    void predicates_data();
    void predicates();
    void unsetStamps_data();
    void unsetStamps();
    void ageLabel_data();
    void ageLabel();
};

void TestDayRules::dayBoundaries_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Only the date and time parts are read back, and dayBoundaries() combines them with the zone
    // column. Choose times that exist on the clock, not ones inside a spring gap.
    QTest::addColumn<QDateTime>("local");       // "now", as a wall-clock time in zone
    QTest::addColumn<int>("dayHours");          // tomorrow0 - today0
    QTest::addColumn<QDate>("weekEndDate");     // the Monday after today

    const auto row = [](const char *name, const char *zone, QDate date, QTime time, int hours,
                        QDate monday) {
        QTest::newRow(name) << QByteArray(zone) << QDateTime(date, time) << hours << monday;
    };
    // 2026-03-11 is a Wednesday; Berlin switches on 2026-03-29 and 2026-10-25,
    // New York on 2026-03-08 and 2026-11-01 (all Sundays).
    row("berlin wednesday", "Europe/Berlin", {2026, 3, 11}, {10, 0}, 24, {2026, 3, 16});
    // The first instant of a Monday already belongs to the new week, so its week ends seven days
    // later and not at this same midnight.
    row("berlin monday", "Europe/Berlin", {2026, 3, 16}, {0, 0}, 24, {2026, 3, 23});
    // One millisecond before the week ends: today is still Sunday, and both tomorrow0 and weekEnd
    // are the next instant.
    row("berlin last ms of sunday", "Europe/Berlin", {2026, 3, 15}, {23, 59, 59, 999}, 24,
        {2026, 3, 16});
    row("berlin saturday before spring switch", "Europe/Berlin", {2026, 3, 28}, {12, 0}, 24,
        {2026, 3, 30});
    // 03:30 is just past the skipped hour, only two and a half real hours after midnight.
    row("berlin spring switch sunday", "Europe/Berlin", {2026, 3, 29}, {3, 30}, 23,
        {2026, 3, 30});
    row("berlin autumn switch sunday", "Europe/Berlin", {2026, 10, 25}, {23, 0}, 25,
        {2026, 10, 26});
    row("berlin new year's eve", "Europe/Berlin", {2026, 12, 31}, {18, 0}, 24, {2027, 1, 4});
    row("new york wednesday", "America/New_York", {2026, 3, 11}, {10, 0}, 24, {2026, 3, 16});
    row("new york spring switch sunday", "America/New_York", {2026, 3, 8}, {12, 0}, 23,
        {2026, 3, 9});
    // 01:30 occurs twice on this day. Either reading gives the same boundaries, so the row does
    // not depend on which one is picked.
    row("new york autumn switch sunday", "America/New_York", {2026, 11, 1}, {1, 30}, 25,
        {2026, 11, 2});
    row("new york saturday", "America/New_York", {2026, 10, 31}, {8, 0}, 24, {2026, 11, 2});
}

void TestDayRules::dayBoundaries()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, local);
    QFETCH(int, dayHours);
    QFETCH(QDate, weekEndDate);

    // Must come before Day::at, which gets only an instant and has to take the zone from the
    // process.
    localclock::useZone(zone.constData());
    const qint64 now = QDateTime(local.date(), local.time(), QTimeZone(zone)).toMSecsSinceEpoch();
    const dayrules::Day d = dayrules::Day::at(now);

    QCOMPARE(d.now, now);
    QCOMPARE(d.today0, midnightIn(zone, local.date()));
    QCOMPARE(d.tomorrow0, midnightIn(zone, local.date().addDays(1)));
    // For the spring Sunday this is 23 * 3600000 = 82800000 ms. Adding a fixed 24 hours to today0
    // would overshoot the next midnight by an hour.
    QCOMPARE(d.tomorrow0 - d.today0, dayHours * kHour);
    QCOMPARE(d.yesterday0, d.today0 - dayrules::kDayMs);   // a fixed 24 h, even after a switch
    QCOMPARE(d.weekEnd, midnightIn(zone, weekEndDate));
    // Qt numbers Sunday as 7. The week ends with Sunday, so on that day its end and the end of
    // today coincide.
    if (local.date().dayOfWeek() == 7)
        QCOMPARE(d.weekEnd, d.tomorrow0);
    // The day is half-open: its first millisecond is included, the next midnight is not.
    QVERIFY(d.today0 <= now && now < d.tomorrow0);
}

void TestDayRules::startOfDayOnSwitchDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("utcMs");
    QTest::addColumn<QDate>("localDate");

    // Instants are given in UTC because a local time in the repeated hour would be ambiguous.
    const auto utc = [](int y, int m, int d, int h, int min) {
        return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC).toMSecsSinceEpoch();
    };
    // 01:00 UTC is 03:00 in Berlin, but midnight was only two hours earlier, at 23:00 UTC.
    // Subtracting the three hours shown on the clock would land at 23:00 on Saturday.
    QTest::newRow("berlin just after spring gap") << QByteArray("Europe/Berlin")
                                                  << utc(2026, 3, 29, 1, 0) << QDate(2026, 3, 29);
    // This row and the next both read 02:30 on the clock, an hour apart in real time, and must
    // lead to the same midnight.
    QTest::newRow("berlin repeated hour, first") << QByteArray("Europe/Berlin")
                                                 << utc(2026, 10, 25, 0, 30) << QDate(2026, 10, 25);
    QTest::newRow("berlin repeated hour, second") << QByteArray("Europe/Berlin")
                                                  << utc(2026, 10, 25, 1, 30) << QDate(2026, 10, 25);
    // 23:59 local time, 24 hours and 59 minutes after midnight: more than 24 hours have passed and
    // it is still the same day.
    QTest::newRow("berlin late on the long day") << QByteArray("Europe/Berlin")
                                                 << utc(2026, 10, 25, 22, 59) << QDate(2026, 10, 25);
    // 23:59 local time on the 8th; the next row is one minute later and already the 9th.
    QTest::newRow("new york late on the short day") << QByteArray("America/New_York")
                                                    << utc(2026, 3, 9, 3, 59) << QDate(2026, 3, 8);
    QTest::newRow("new york first minute after") << QByteArray("America/New_York")
                                                 << utc(2026, 3, 9, 4, 0) << QDate(2026, 3, 9);
}

void TestDayRules::startOfDayOnSwitchDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, utcMs);
    QFETCH(QDate, localDate);

    localclock::useZone(zone.constData());
    QCOMPARE(dayrules::startOfDay(utcMs), midnightIn(zone, localDate));
}

void TestDayRules::predicates_data()
{
    // Needed although init() sets the same zone: this slot runs before init(), and the last row of
    // startOfDayOnSwitchDays() leaves New York behind.
    localclock::useZone("Europe/Berlin");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QJsonObject>("task");
    QTest::addColumn<QStringList>("holds");

    const qint64 wed = at(2026, 3, 11, 10, 0);
    const qint64 today0 = at(2026, 3, 11);
    const qint64 tomorrow0 = at(2026, 3, 12);
    const qint64 yesterday = at(2026, 3, 10, 15, 0);
    const auto row = [](const char *name, qint64 now, const QJsonObject &t, const char *holds) {
        // Skipping empty parts turns "" into an empty list, the expectation that no predicate
        // holds. Without it the list would hold one empty string and never match.
        QTest::newRow(name) << now << t
                            << QString::fromLatin1(holds).split(u' ', Qt::SkipEmptyParts);
    };

    // Today's own tasks.
    row("created today", wed, task({{"createdAt", ms(at(2026, 3, 11, 8, 0))}}),
        "belongsToToday inTodayList inTodayListBarOff");
    row("created at today0", wed, task({{"createdAt", ms(today0)}}),
        "belongsToToday inTodayList inTodayListBarOff");
    // Setting a task aside does not change that it belongs to today; it only takes it out of the
    // list, with the bar on or off.
    row("created today, set aside", wed,
        task({{"createdAt", ms(at(2026, 3, 11, 8, 0))}, {"deferredOn", ms(wed - kHour)}}),
        "deferredToday belongsToToday");

    // Leftovers and the carry marks.
    row("created 1 ms before today0", wed, task({{"createdAt", ms(today0 - 1)}}),
        "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    // A task without a creation time counts as old, not as created today.
    row("no createdAt", wed, task({}), "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    // A mark made exactly at today0 counts; the next row, 1 ms earlier, shows it expired, with the
    // task undecided again. The carried task still counts for glanceLeftOver, as it dates from an
    // earlier day.
    row("carried today", wed,
        task({{"createdAt", ms(yesterday)}, {"carriedOn", ms(today0)}}),
        "carriedToday belongsToToday inTodayList inTodayListBarOff glanceLeftOver");
    row("carried yesterday", wed,
        task({{"createdAt", ms(yesterday)}, {"carriedOn", ms(today0 - 1)}}),
        "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    // Still a leftover, but a decided one, so isUndecidedLeftover drops out and the task leaves
    // the flat list too.
    row("set aside today", wed,
        task({{"createdAt", ms(yesterday)}, {"deferredOn", ms(wed)}}),
        "deferredToday isLeftover glanceLeftOver");
    row("set aside yesterday", wed,
        task({{"createdAt", ms(yesterday)}, {"deferredOn", ms(yesterday)}}),
        "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    // With both marks the carry makes the task belong to today and ends its leftover state, yet
    // the set-aside mark still keeps it out of both lists.
    row("carried and set aside today", wed,
        task({{"createdAt", ms(yesterday)}, {"carriedOn", ms(wed)}, {"deferredOn", ms(wed)}}),
        "carriedToday deferredToday belongsToToday glanceLeftOver");

    // Plans.
    row("planned today, created last week", wed,
        task({{"createdAt", ms(at(2026, 3, 4, 9, 0))}, {"planOn", ms(today0)}}),
        "plannedToday belongsToToday inTodayList inTodayListBarOff");
    row("planned today at its last ms", wed,
        task({{"createdAt", ms(yesterday)}, {"planOn", ms(tomorrow0 - 1)}}),
        "plannedToday belongsToToday inTodayList inTodayListBarOff");
    // A later plan outweighs a creation time of today. The plan starts exactly at tomorrow0, the
    // first value that no longer counts as today.
    row("planned tomorrow, created today", wed,
        task({{"createdAt", ms(wed)}, {"planOn", ms(tomorrow0)}}), "plannedLater isPlan");
    // The carry mark itself still reads as set, but it does not pull a future plan into today.
    row("planned tomorrow and carried", wed,
        task({{"createdAt", ms(yesterday)}, {"planOn", ms(tomorrow0)}, {"carriedOn", ms(wed)}}),
        "carriedToday plannedLater isPlan");
    row("planned yesterday, open", wed,
        task({{"createdAt", ms(at(2026, 3, 9, 9, 0))}, {"planOn", ms(at(2026, 3, 10))}}),
        "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    row("planned yesterday, carried today", wed,
        task({{"createdAt", ms(at(2026, 3, 9, 9, 0))}, {"planOn", ms(at(2026, 3, 10))},
              {"carriedOn", ms(wed)}}),
        "carriedToday belongsToToday inTodayList inTodayListBarOff glanceLeftOver");
    // A stale plan keeps a task out of today even when it was created today;
    // only the flat list of the bar off shows it.
    row("planned yesterday, created today", wed,
        task({{"createdAt", ms(wed)}, {"planOn", ms(at(2026, 3, 10))}}), "inTodayListBarOff");
    // plannedLater looks past the archive mark and isPlan does not; the next row shows the same
    // for a done task.
    row("plan archived", wed,
        task({{"createdAt", ms(wed)}, {"planOn", ms(tomorrow0)}, {"archivedAt", ms(wed)}}),
        "plannedLater");
    row("plan done", wed,
        task({{"createdAt", ms(wed)}, {"planOn", ms(tomorrow0)}, {"done", true},
              {"completedAt", ms(wed)}}),
        "plannedLater doneToday");

    // Completion.
    row("done this morning, created yesterday", wed,
        task({{"createdAt", ms(yesterday)}, {"done", true}, {"completedAt", ms(at(2026, 3, 11, 0, 5))}}),
        "doneToday glanceLeftOver");
    row("done yesterday 23:50", wed,
        task({{"createdAt", ms(yesterday)}, {"done", true}, {"completedAt", ms(at(2026, 3, 10, 23, 50))}}),
        "doneYesterday");
    // The window includes its first millisecond, today0 minus 24 hours; the next row falls just
    // outside it.
    row("done at the window's start", wed,
        task({{"createdAt", ms(yesterday)}, {"done", true}, {"completedAt", ms(today0 - dayrules::kDayMs)}}),
        "doneYesterday");
    row("done 1 ms before the window", wed,
        task({{"createdAt", ms(yesterday)}, {"done", true},
              {"completedAt", ms(today0 - dayrules::kDayMs - 1)}}),
        "");
    // Without a completion time the task is done on no known day, so neither done rule holds,
    // while being done still removes it from the lists.
    row("done without completedAt", wed,
        task({{"createdAt", ms(wed)}, {"done", true}}), "belongsToToday");
    // A completion time alone means nothing: the task stays open and is treated like any other
    // leftover.
    row("completedAt without done", wed,
        task({{"createdAt", ms(yesterday)}, {"completedAt", ms(wed)}}),
        "inTodayListBarOff isLeftover isUndecidedLeftover glanceLeftOver");
    row("done today, created today", wed,
        task({{"createdAt", ms(wed)}, {"done", true}, {"completedAt", ms(wed)}}),
        "belongsToToday doneToday");

    // The yesterday window is 24 hours, not the calendar day, across a switch.
    row("monday after spring switch: saturday 23:30 is yesterday", at(2026, 3, 30, 9, 0),
        task({{"createdAt", ms(at(2026, 3, 27, 9, 0))}, {"done", true},
              {"completedAt", ms(at(2026, 3, 28, 23, 30))}}),
        "doneYesterday");
    // The 24 hours before Monday's midnight reach back only to Sunday 01:00 summer time, because
    // Sunday lasted 25 hours. Completion at 00:30 is before that. In the spring row above they
    // reach back to Saturday 23:00.
    row("monday after autumn switch: sunday 00:30 is not", at(2026, 10, 26, 9, 0),
        task({{"createdAt", ms(at(2026, 10, 24, 9, 0))}, {"done", true},
              {"completedAt", ms(at(2026, 10, 25, 0, 30))}}),
        "");
    // The same task in two rows, seen on Saturday and on Sunday: only the passing of midnight
    // turns it from a later plan into one for today.
    row("saturday: plan for the spring switch sunday", at(2026, 3, 28, 20, 0),
        task({{"createdAt", ms(at(2026, 3, 28, 9, 0))}, {"planOn", ms(at(2026, 3, 29))}}),
        "plannedLater isPlan");
    row("spring switch sunday: its plan is today", at(2026, 3, 29, 20, 0),
        task({{"createdAt", ms(at(2026, 3, 28, 9, 0))}, {"planOn", ms(at(2026, 3, 29))}}),
        "plannedToday belongsToToday inTodayList inTodayListBarOff");
}

void TestDayRules::predicates()
{
    QFETCH(qint64, now);
    QFETCH(QJsonObject, task);
    QFETCH(QStringList, holds);

    const dayrules::Day d = dayrules::Day::at(now);
    QCOMPARE(holding(task, d), holds);
    // The rows read each mark once and share it between rules: same answers.
    QCOMPARE(holding(dayrules::Marks(task), d), holds);
}

void TestDayRules::unsetStamps_data()
{
    QTest::addColumn<QJsonValue>("value");
    // Undefined is the sign for leaving the key out altogether; unsetStamps() removes it instead
    // of storing a value.
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null);
    QTest::newRow("zero") << QJsonValue(0);
    QTest::newRow("negative") << QJsonValue(-5);
    // Digits in a string are not converted, even when they spell a plausible time.
    QTest::newRow("string") << QJsonValue(QStringLiteral("1773219600000"));
    QTest::newRow("bool") << QJsonValue(true);
    // Far beyond the qint64 range, where a plain cast from double would be undefined behaviour, so
    // it has to be rejected before any conversion.
    QTest::newRow("absurdly large") << QJsonValue(1e300);
}

// Whatever stands for "unset" reads as 0 and never satisfies a rule.
void TestDayRules::unsetStamps()
{
    QFETCH(QJsonValue, value);
    const dayrules::Day d = dayrules::Day::at(at(2026, 3, 11, 10, 0));
    const auto with = [&](const char *key) {
        // Created the day before, so a task whose other mark is ignored falls back to being a
        // leftover. When the key is createdAt, the value under test replaces this one.
        QJsonObject t = task({{"createdAt", ms(at(2026, 3, 10, 9, 0))}});
        if (value.isUndefined())
            t.remove(QLatin1String(key));
        else
            t.insert(QLatin1String(key), value);
        return t;
    };
    for (const char *key : {"carriedOn", "deferredOn", "planOn", "completedAt", "createdAt"})
        QCOMPARE(dayrules::stamp(with(key), QLatin1String(key)), qint64(0));

    QVERIFY(!dayrules::carriedToday(with("carriedOn"), d));
    QVERIFY(!dayrules::deferredToday(with("deferredOn"), d));
    QVERIFY(!dayrules::plannedToday(with("planOn"), d));
    QVERIFY(!dayrules::plannedLater(with("planOn"), d));
    // The positive counterpart: a plan that reads as unset must not hide the task from the
    // leftovers, as a real later plan would.
    QVERIFY(dayrules::isUndecidedLeftover(with("planOn"), d));
    QJsonObject done = with("completedAt");
    // With done set, only the unusable completion time can make the two checks below fail to hold.
    done.insert(QLatin1String("done"), true);
    QVERIFY(!dayrules::doneToday(done, d));
    QVERIFY(!dayrules::doneYesterday(done, d));
    QVERIFY(!dayrules::belongsToToday(with("createdAt"), d));
}

void TestDayRules::ageLabel_data()
{
    // Set here as well, since at() is used before init() has run for this slot, also when it is
    // run on its own.
    localclock::useZone("Europe/Berlin");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QJsonValue>("createdAt");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");

    const qint64 wed = at(2026, 3, 11, 10, 0);
    QTest::newRow("created today") << wed << ms(at(2026, 3, 11, 0, 0)) << QString() << QString();
    QTest::newRow("no createdAt") << wed << QJsonValue(QJsonValue::Null) << QString() << QString();
    QTest::newRow("yesterday 23:59") << wed << ms(at(2026, 3, 10, 23, 59)) << "Yesterday"
                                     << "昨天";
    QTest::newRow("yesterday 00:00") << wed << ms(at(2026, 3, 10, 0, 0)) << "Yesterday"
                                     << "昨天";
    // Only about 34 hours back, yet two midnights lie between: the label counts calendar days, not
    // spans of 24 hours.
    QTest::newRow("two days") << wed << ms(at(2026, 3, 9, 23, 59)) << "2d ago" << "2 天前";
    // The midnights of these dates are 239 hours apart, which whole division by 24 would cut down
    // to 9 days.
    QTest::newRow("across the spring switch")
        << at(2026, 3, 31, 8, 0) << ms(at(2026, 3, 21, 12, 0)) << "10d ago" << "10 天前";
    QTest::newRow("across the autumn switch")
        << at(2026, 10, 26, 8, 0) << ms(at(2026, 10, 25, 12, 0)) << "Yesterday" << "昨天";
    QTest::newRow("a year") << at(2027, 3, 11, 8, 0) << ms(at(2026, 3, 11, 12, 0)) << "365d ago"
                            << "365 天前";
}

void TestDayRules::ageLabel()
{
    QFETCH(qint64, now);
    QFETCH(QJsonValue, createdAt);
    QFETCH(QString, english);
    QFETCH(QString, chinese);

    const QJsonObject t = task({{"createdAt", createdAt}});
    const dayrules::Day d = dayrules::Day::at(now);
    // The last argument picks the language: true gives the English text, false the Chinese. Both
    // must agree on when the label is empty.
    QCOMPARE(viewrows::ageLabel(t, d, true), english);
    QCOMPARE(viewrows::ageLabel(t, d, false), chinese);
}

QTEST_MAIN(TestDayRules)
#include "tst_dayrules.moc"
