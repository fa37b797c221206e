/*
 * Decides which day a task belongs to by comparing its time stamps with the local day boundaries
 * in a Day. Marks supplies those stamps, either taken ready from TaskFacts or read from the task's
 * JSON on first use, with 0 meaning unset. The small predicates on Marks build on each other up to
 * the list, left-over and plan rules, and the JSON overloads at the end wrap a task in Marks and
 * forward to them.
 */
#include "dayrules.h"

#include "taskindex.h"

#include <QDateTime>

namespace dayrules {

qint64 startOfDay(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).date().startOfDay().toMSecsSinceEpoch();
}

Day Day::at(qint64 nowMs)
{
    Day d;
    d.now = nowMs;
    const QDate date = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    d.today0 = date.startOfDay().toMSecsSinceEpoch();
    // Found by calendar date, not by adding 24 hours, so a 23- or 25-hour day at a clock change
    // still ends at the right moment.
    d.tomorrow0 = date.addDays(1).startOfDay().toMSecsSinceEpoch();
    d.yesterday0 = d.today0 - kDayMs;
    // The start of next Monday: Wednesday (3) adds 5 days, Sunday (7) adds 1, and Monday (1) adds
    // a full 7.
    d.weekEnd = date.addDays(8 - date.dayOfWeek()).startOfDay().toMSecsSinceEpoch();
    return d;
}

qint64 stamp(const QJsonObject &task, QLatin1String key)
{
    return stamp(task.value(key));
}

qint64 stamp(const QJsonValue &v)
{
    if (!v.isDouble())
        return 0;
    const double ms = v.toDouble();
    // Out-of-range values (huge, NaN) count as unset rather than wrapping.
    if (!(ms > 0) || ms > 9.0e15)
        return 0;
    // The fraction is dropped, so 0.5 becomes 0 and reads as unset.
    return static_cast<qint64>(ms);
}

bool isDone(const QJsonObject &t)
{
    return t.value(QLatin1String("done")).toBool();
}

// Marks every field as read (six fields give the mask 63) and sets m_done, so neither get() nor
// done() turns to the JSON task.
Marks::Marks(const TaskFacts &facts)
    : m_read((1u << FieldCount) - 1)
    , m_done(facts.done ? 1 : 0)
{
    m_values[CreatedAt] = facts.createdAt;
    m_values[PlanOn] = facts.planOn;
    m_values[CompletedAt] = facts.completedAt;
    m_values[CarriedOn] = facts.carriedOn;
    m_values[DeferredOn] = facts.deferredOn;
    m_values[ArchivedAt] = facts.archivedAt;
}

bool Marks::done() const
{
    // A negative m_done means not read yet; the answer is then kept for later calls.
    if (m_done < 0)
        m_done = isDone(m_task) ? 1 : 0;
    return m_done == 1;
}

qint64 Marks::get(Field field) const
{
    // Indexed by Field, so the order here must match the enum.
    static const QLatin1String keys[FieldCount] = {
        QLatin1String("createdAt"),  QLatin1String("planOn"),     QLatin1String("completedAt"),
        QLatin1String("carriedOn"),  QLatin1String("deferredOn"), QLatin1String("archivedAt")};
    const unsigned bit = 1u << field;
    // The bit, not the value, records a read, so a missing stamp is looked up once too. This const
    // method writes its cache, so one Marks must not be shared between threads without locking.
    if (!(m_read & bit)) {
        m_values[field] = stamp(m_task, keys[field]);
        m_read |= bit;
    }
    return m_values[field];
}

bool carriedToday(const Marks &m, const Day &d)
{
    const qint64 v = m.carriedOn();
    // There is no upper bound: a stamp later than today counts as well.
    return v > 0 && v >= d.today0;
}

bool deferredToday(const Marks &m, const Day &d)
{
    const qint64 v = m.deferredOn();
    return v > 0 && v >= d.today0;
}

// A plan's day compares by its time stamp alone: startOfDay(v) == today0 exactly
// when today0 <= v < tomorrow0, and startOfDay(v) > today0 exactly when
// v >= tomorrow0. That spares a local-time conversion per task on every rebuild.
bool plannedToday(const Marks &m, const Day &d)
{
    const qint64 v = m.planOn();
    return v > 0 && v >= d.today0 && v < d.tomorrow0;
}

bool plannedLater(const Marks &m, const Day &d)
{
    const qint64 v = m.planOn();
    return v > 0 && v >= d.tomorrow0;
}

bool belongsToToday(const Marks &m, const Day &d)
{
    const qint64 plan = m.planOn();
    if (plan > 0) {
        // A later plan wins over everything, even a carry made today.
        if (plan >= d.tomorrow0)
            return false;
        if (plan >= d.today0)
            return true;
    }
    if (carriedToday(m, d))
        return true;
    // A plan from a past day rules out the creation test, so such a task returns to today only by
    // being carried.
    return plan <= 0 && m.createdAt() >= d.today0;
}

bool doneToday(const Marks &m, const Day &d)
{
    return m.done() && m.completedAt() >= d.today0;
}

bool inTodayList(const Marks &m, const Day &d, bool carryEnabled)
{
    if (m.done() || deferredToday(m, d))
        return false;
    // With carrying on, an unplanned task from yesterday stays out until it is carried; with it
    // off, every open task not deferred or planned for later is listed.
    return carryEnabled ? belongsToToday(m, d) : !plannedLater(m, d);
}

namespace {
// Open or finished work from before today that no plan claims.
bool fromEarlierDay(const Marks &m, const Day &d)
{
    // A plan whose day has passed claims nothing, and a missing createdAt reads as 0 and so counts
    // as earlier.
    return !plannedLater(m, d) && !plannedToday(m, d) && m.createdAt() < d.today0;
}
}

bool isLeftover(const Marks &m, const Day &d)
{
    return !m.done() && fromEarlierDay(m, d) && !carriedToday(m, d);
}

bool isUndecidedLeftover(const Marks &m, const Day &d)
{
    // Carried tasks are already out through isLeftover(), so deferral is the one decision left to
    // test.
    return isLeftover(m, d) && !deferredToday(m, d);
}

bool doneYesterday(const Marks &m, const Day &d)
{
    if (!m.done())
        return false;
    const qint64 c = m.completedAt();
    return c >= d.yesterday0 && c < d.today0;
}

bool glanceLeftOver(const Marks &m, const Day &d)
{
    if (!fromEarlierDay(m, d))
        return false;
    // Unlike isLeftover(), this keeps tasks carried today and those finished today: work created
    // yesterday and completed this morning still counts, but not if completed yesterday.
    return !m.done() || m.completedAt() >= d.today0;
}

bool isPlan(const Marks &m, const Day &d)
{
    const qint64 plan = m.planOn();
    return !m.done() && plan > 0 && plan >= d.tomorrow0 && m.archivedAt() < 1;
}

// Each of these overloads builds a temporary Marks, so nothing read is kept between calls; to test
// several rules on one task, build one Marks and pass it.
bool carriedToday(const QJsonObject &t, const Day &d) { return carriedToday(Marks(t), d); }
bool deferredToday(const QJsonObject &t, const Day &d) { return deferredToday(Marks(t), d); }
bool plannedToday(const QJsonObject &t, const Day &d) { return plannedToday(Marks(t), d); }
bool plannedLater(const QJsonObject &t, const Day &d) { return plannedLater(Marks(t), d); }
bool belongsToToday(const QJsonObject &t, const Day &d) { return belongsToToday(Marks(t), d); }
bool doneToday(const QJsonObject &t, const Day &d) { return doneToday(Marks(t), d); }
bool inTodayList(const QJsonObject &t, const Day &d, bool carryEnabled)
{
    return inTodayList(Marks(t), d, carryEnabled);
}
bool isLeftover(const QJsonObject &t, const Day &d) { return isLeftover(Marks(t), d); }
bool isUndecidedLeftover(const QJsonObject &t, const Day &d)
{
    return isUndecidedLeftover(Marks(t), d);
}
bool doneYesterday(const QJsonObject &t, const Day &d) { return doneYesterday(Marks(t), d); }
bool glanceLeftOver(const QJsonObject &t, const Day &d) { return glanceLeftOver(Marks(t), d); }
bool isPlan(const QJsonObject &t, const Day &d) { return isPlan(Marks(t), d); }

} // namespace dayrules
