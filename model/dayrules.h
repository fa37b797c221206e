#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QtGlobal>

struct TaskFacts;

// The card's day rules: which tasks belong to today, are leftovers or are
// planned for later. Evaluated on read; nothing of it is stored.
namespace dayrules {

constexpr qint64 kDayMs = 86400000;

// Local day boundaries around one moment.
struct Day
{
    qint64 now = 0;
    qint64 today0 = 0;       // local midnight starting today
    qint64 tomorrow0 = 0;    // local midnight of the next calendar day
    qint64 yesterday0 = 0;   // today0 - 24 h (a fixed window, not a calendar day)
    qint64 weekEnd = 0;      // local midnight of the next Monday after today

    static Day at(qint64 nowMs);
};

qint64 startOfDay(qint64 ms);   // local midnight of the date containing ms

// A time stamp field as stored: missing, null, 0 and negative read as 0.
qint64 stamp(const QJsonObject &task, QLatin1String key);
qint64 stamp(const QJsonValue &value);

// A task's stored marks, each read from the object at most once and only when
// a rule asks for it: rebuilds visit every task, and a JSON lookup costs more
// than the rule that uses it. Made from a task's facts, it reads nothing.
class Marks
{
public:
    explicit Marks(const QJsonObject &task) : m_task(task) {}
    explicit Marks(const TaskFacts &facts);

    bool done() const;
    qint64 createdAt() const { return get(CreatedAt); }
    qint64 planOn() const { return get(PlanOn); }
    qint64 completedAt() const { return get(CompletedAt); }
    qint64 carriedOn() const { return get(CarriedOn); }
    qint64 deferredOn() const { return get(DeferredOn); }
    qint64 archivedAt() const { return get(ArchivedAt); }

private:
    enum Field { CreatedAt, PlanOn, CompletedAt, CarriedOn, DeferredOn, ArchivedAt, FieldCount };
    qint64 get(Field field) const;

    QJsonObject m_task;
    mutable qint64 m_values[FieldCount] = {};
    mutable unsigned m_read = 0;   // bit per Field already read
    mutable signed char m_done = -1;
};

// The rules on marks read once; the QJsonObject forms below read the task anew.
bool carriedToday(const Marks &m, const Day &d);
bool deferredToday(const Marks &m, const Day &d);
bool plannedToday(const Marks &m, const Day &d);
bool plannedLater(const Marks &m, const Day &d);
bool belongsToToday(const Marks &m, const Day &d);
bool doneToday(const Marks &m, const Day &d);
// Today's list. With the leftovers bar on: open, not set aside today, and
// belonging to today. With the bar off the list is flat: leftovers stay in it,
// so every open task is in it but those set aside today and those planned for
// a later day.
bool inTodayList(const Marks &m, const Day &d, bool carryEnabled);
bool isLeftover(const Marks &m, const Day &d);
bool isUndecidedLeftover(const Marks &m, const Day &d);
bool doneYesterday(const Marks &m, const Day &d);
bool glanceLeftOver(const Marks &m, const Day &d);
bool isPlan(const Marks &m, const Day &d);

bool carriedToday(const QJsonObject &t, const Day &d);
bool deferredToday(const QJsonObject &t, const Day &d);
bool plannedToday(const QJsonObject &t, const Day &d);
bool plannedLater(const QJsonObject &t, const Day &d);
bool belongsToToday(const QJsonObject &t, const Day &d);
bool doneToday(const QJsonObject &t, const Day &d);
bool isDone(const QJsonObject &t);

bool inTodayList(const QJsonObject &t, const Day &d, bool carryEnabled);
bool isLeftover(const QJsonObject &t, const Day &d);       // the leftovers bar (carry on)
bool isUndecidedLeftover(const QJsonObject &t, const Day &d);  // no decision taken today
bool doneYesterday(const QJsonObject &t, const Day &d);
bool glanceLeftOver(const QJsonObject &t, const Day &d);
bool isPlan(const QJsonObject &t, const Day &d);           // open plan for tomorrow or later

} // namespace dayrules
