/*
 * Turns the document's JSON into plain facts per task and carries them over from one document to
 * the next. Each update first handles the steps, then matches every list against its old facts,
 * either by a walk along the array or by taking facts announced through expect(), which must be
 * called before the update it is meant for. Tasks that come or go are booked in shared id counts,
 * which must agree with the stored lists whenever an update ends. Lookups by id rely on those
 * counts and on the sorted list keys.
 */
#include "taskindex.h"

#include "dayrules.h"
#include "documentrules.h"
#include "jsonshare.h"

#include <QJsonArray>
#include <QStringList>

#include <iterator>
#include <utility>

namespace {

// Whether count() books a and b alike: both under one id, or both unnamed.
bool countedAlike(const TaskFacts &a, const TaskFacts &b)
{
    // Has to tell named from unnamed tasks by the same test as count(). Where this function
    // answers true, callers skip the booking, so a different test would let the counts drift.
    const bool named = a.isObject && !a.id.isEmpty();
    return named == (b.isObject && !b.id.isEmpty()) && (!named || a.id == b.id);
}

// The time stamps of a task, each under its key.
const struct
{
    // An entry's position in the table is also its bit in nullStamps: prioAt has bit 0, remindedAt
    // bit 8. The 16 bits of that field limit the table to 16 entries.
    QLatin1String key;
    qint64 TaskFacts::*field;
} kStamps[] = {
    {QLatin1String("prioAt"), &TaskFacts::prioAt},
    {QLatin1String("createdAt"), &TaskFacts::createdAt},
    {QLatin1String("planOn"), &TaskFacts::planOn},
    {QLatin1String("completedAt"), &TaskFacts::completedAt},
    {QLatin1String("archivedAt"), &TaskFacts::archivedAt},
    {QLatin1String("deferredOn"), &TaskFacts::deferredOn},
    {QLatin1String("carriedOn"), &TaskFacts::carriedOn},
    {QLatin1String("remindAt"), &TaskFacts::remindAt},
    {QLatin1String("remindedAt"), &TaskFacts::remindedAt},
};

} // namespace

// A value that is no object keeps the default facts but still records its source, so the next
// update can recognise it as unchanged.
TaskFacts TaskFacts::read(const QJsonValue &value)
{
    TaskFacts f;
    f.source = value;
    f.isObject = value.isObject();
    if (!f.isObject)
        return f;
    const QJsonObject t = value.toObject();
    const QJsonValue id = t.value(QLatin1String("id"));
    if (id.isString())
        f.id = id.toString();
    f.text = t.value(QLatin1String("text")).toString();
    f.done = t.value(QLatin1String("done")).toBool();
    f.prio = t.value(QLatin1String("prio")).toBool();
    for (size_t i = 0; i < std::size(kStamps); ++i) {
        const QJsonValue stamp = t.value(kStamps[i].key);
        f.*kStamps[i].field = dayrules::stamp(stamp);
        // A missing key gives an undefined value, not null, and leaves the bit clear.
        if (stamp.isNull())
            f.nullStamps |= quint16(1u << i);
    }
    return f;
}

// Changes the field and its null bit but not source, which still holds the task as it was before.
bool TaskFacts::setStamp(QLatin1String key, const QJsonValue &value)
{
    for (size_t i = 0; i < std::size(kStamps); ++i) {
        if (kStamps[i].key == key) {
            this->*kStamps[i].field = dayrules::stamp(value);
            const quint16 bit = quint16(1u << i);
            nullStamps = value.isNull() ? nullStamps | bit : nullStamps & quint16(~bit);
            return true;
        }
    }
    return false;
}

bool TaskFacts::storesNull(QLatin1String key) const
{
    for (size_t i = 0; i < std::size(kStamps); ++i)
        if (kStamps[i].key == key)
            return nullStamps & (1u << i);
    return false;
}

// Leaves source and nullStamps out of the comparison, so a stamp stored as null and a missing one
// do not count as different when both read as the same number.
bool TaskFacts::sameFacts(const TaskFacts &other) const
{
    for (const auto &s : kStamps)
        if (this->*s.field != other.*s.field)
            return false;
    return isObject == other.isObject && done == other.done && prio == other.prio
        && id == other.id && text == other.text;
}

// Holds one expectation at a time; a second call before the next update replaces the first.
void TaskIndex::expect(const QString &key, const QJsonArray &tasks, std::vector<TaskFacts> facts)
{
    m_expected = Expected{key, tasks, std::move(facts)};
}

void TaskIndex::update(const QJsonObject &doc)
{
    // An expectation holds for the next update only.
    Expected expected = std::exchange(m_expected, Expected());
    // Must come before the early return below, because steps can change while the lists stay the
    // same.
    updateSteps(doc.value(QLatin1String("steps")));
    const QJsonValue listsValue = doc.value(QLatin1String("lists"));
    if (!m_listsValue.isUndefined() && jsonshare::same(listsValue, m_listsValue))
        return;
    m_listsValue = listsValue;

    const QJsonObject lists = listsValue.toObject();
    QHash<QString, ListFacts> next;
    next.reserve(lists.size());
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        // Moves the old facts out, so what is left in m_lists after the loop belongs to lists no
        // longer in the document. Their tasks are taken off the counts below. A new key starts
        // with empty facts.
        ListFacts facts = m_lists.take(it.key());
        updateList(facts, it.value().toObject().value(QLatin1String("tasks")),
                   it.key() == expected.key ? &expected : nullptr);
        next.emplace(it.key(), std::move(facts));
    }
    for (const ListFacts &gone : std::as_const(m_lists))
        for (const TaskFacts &t : gone.tasks)
            count(t, -1);
    m_lists = std::move(next);

    m_keys = m_lists.keys();
    m_keys.sort();
    // Worked out anew from the maximum of each list, since a removed list or task can lower it.
    m_highestTaskNumber = 0;
    for (const ListFacts &facts : std::as_const(m_lists))
        m_highestTaskNumber = qMax(m_highestTaskNumber, facts.highestTaskNumber);
}

void TaskIndex::updateList(ListFacts &facts, const QJsonValue &tasksValue, Expected *expected)
{
    if (!facts.tasksValue.isUndefined() && jsonshare::same(tasksValue, facts.tasksValue))
        return;
    // A refused expectation has changed nothing yet, so the walk below can still start from the
    // old facts.
    if (expected && takeExpected(facts, tasksValue, *expected))
        return;
    facts.tasksValue = tasksValue;
    const QJsonArray tasks = tasksValue.toArray();

    // Walk the new array against the old facts: unchanged tasks share their
    // data with the old ones, and one inserted or removed task only shifts the
    // walk by one. A task that shares nothing but is equal (a document read
    // anew) keeps its facts too.
    std::vector<TaskFacts> old = std::move(facts.tasks);
    // True when the old task's booking in the id counts lives on, either in the same task or in
    // the one that took its place. The old tasks still false at the end are booked out.
    std::vector<bool> kept(old.size(), false);
    std::vector<TaskFacts> out;
    out.reserve(size_t(tasks.size()));
    // Moves the facts out of old[at], so the walk must step past that place and not compare it
    // again.
    const auto keep = [&](size_t at, const QJsonValue &value) {
        kept[at] = true;
        out.push_back(std::move(old[at]));
        out.back().source = value;   // an equal copy shares its data from now on
    };
    size_t j = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const QJsonValue value = tasks.at(i);
        if (j < old.size() && jsonshare::same(old[j].source, value)) {
            keep(j++, value);
            continue;
        }
        // From A B C to A C: at C, old[j] is B and old[j + 1] matches. C is kept, j moves past
        // both, and B stays unkept, so the last loop books it out.
        if (j + 1 < old.size() && jsonshare::same(old[j + 1].source, value)) {   // old[j] removed
            keep(j + 1, value);
            j += 2;
            continue;
        }
        // From A B to A X B: at X, the next new value matches old B. X is read and booked while j
        // stays on B, which the next round keeps.
        const bool inserted = j < old.size() && i + 1 < tasks.size()
            && jsonshare::same(old[j].source, tasks.at(i + 1));
        // Compares contents, which can cost far more than the checks for shared data, so it comes
        // after them.
        if (!inserted && j < old.size() && old[j].source == value) {
            keep(j++, value);
            continue;
        }
        out.push_back(TaskFacts::read(value));
        if (!inserted && j < old.size()) {   // changed in place
            // Most edits keep the id: then the counts stay as they are.
            if (countedAlike(out.back(), old[j]))
                kept[j] = true;
            else
                count(out.back(), +1);
            ++j;
            continue;
        }
        // Reached by inserted tasks and by those past the end of the old facts; both add a
        // booking.
        count(out.back(), +1);
    }
    for (size_t k = 0; k < old.size(); ++k)
        if (!kept[k])
            count(old[k], -1);
    facts.tasks = std::move(out);
    countHighest(facts);
}

// Returns false before changing anything unless the array is the announced one and there is
// exactly one set of facts per task.
bool TaskIndex::takeExpected(ListFacts &facts, const QJsonValue &tasksValue, Expected &expected)
{
    const QJsonArray tasks = tasksValue.toArray();
    if (!jsonshare::sameData(tasks, expected.tasks)
        || expected.facts.size() != size_t(tasks.size()))
        return false;
    // Tasks changed in place under their ids leave the id counts as they are.
    std::vector<TaskFacts> &next = expected.facts;
    // With equal lengths, tasks are compared place by place and only differing ones are booked.
    // For t1, t2 swapped to t2, t1, the count of t2 rises to 2 and falls back to 1, and m_repeats
    // ends where it began. With other lengths, all new tasks are booked in and all old ones out.
    const bool inPlace = next.size() == facts.tasks.size();
    for (size_t k = 0; k < next.size(); ++k) {
        if (inPlace && countedAlike(next[k], facts.tasks[k]))
            continue;
        if (inPlace)
            count(facts.tasks[k], -1);
        count(next[k], +1);
    }
    if (!inPlace)
        for (const TaskFacts &t : facts.tasks)
            count(t, -1);
    facts.tasksValue = tasksValue;
    facts.tasks = std::move(next);
    countHighest(facts);
    return true;
}

// Starts from 0 each time, because removing the highest id must lower the result: t3, t7, t5 give
// 7, and 5 once t7 is gone.
void TaskIndex::countHighest(ListFacts &facts)
{
    facts.highestTaskNumber = 0;
    for (const TaskFacts &t : facts.tasks)
        facts.highestTaskNumber = qMax(facts.highestTaskNumber, docrules::idNumber(t.id, QLatin1Char('t')));
}

// Callers pass +1 or -1; for a named task only the sign matters. Adding t1 three times brings its
// count to 3 and m_repeats to 2.
void TaskIndex::count(const TaskFacts &task, int delta)
{
    if (!task.isObject || task.id.isEmpty()) {
        m_unnamed += delta;
        return;
    }
    if (delta > 0) {
        int &n = m_idCounts[task.id];
        if (n++ > 0)
            ++m_repeats;
        return;
    }
    const auto it = m_idCounts.find(task.id);
    if (it == m_idCounts.end())
        return;
    // A count that falls to 0 loses its entry, because locate() takes an entry as proof that the
    // id is in use. Falling from 3 to 2 takes away one repeat.
    if (--it.value() > 0)
        --m_repeats;
    else
        m_idCounts.erase(it);
}

void TaskIndex::updateSteps(const QJsonValue &steps)
{
    if (jsonshare::same(steps, m_stepsValue))
        return;
    m_stepsValue = steps;

    const QJsonObject entries = steps.toObject();
    QHash<QString, StepEntry> next;
    next.reserve(entries.size());
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        const auto old = m_stepEntries.constFind(it.key());
        // Entries are matched by task id, so a change to one task's steps leaves the numbers of
        // the other tasks valid.
        const bool kept = old != m_stepEntries.constEnd() && jsonshare::same(old->array, it.value());
        next.emplace(it.key(), kept ? old.value() : readSteps(it.value()));
    }
    m_stepEntries = std::move(next);

    m_highestStepNumber = 0;
    for (const StepEntry &entry : std::as_const(m_stepEntries))
        m_highestStepNumber = qMax(m_highestStepNumber, entry.highest);
}

TaskIndex::StepEntry TaskIndex::readSteps(const QJsonValue &array)
{
    StepEntry entry;
    entry.array = array;
    for (const QJsonValue &step : array.toArray())
        entry.highest = qMax(entry.highest,
                             docrules::idNumber(step.toObject().value(QLatin1String("id")).toString(),
                                                QLatin1Char('s')));
    return entry;
}

// The pointer leads into m_lists, which an update can replace, so it must not be kept across one.
const ListFacts *TaskIndex::list(const QString &key) const
{
    const auto it = m_lists.constFind(key);
    return it == m_lists.constEnd() ? nullptr : &it.value();
}

TaskIndex::Location TaskIndex::locate(const QString &id) const
{
    // A look along the lists costs less than keeping a table of places that
    // every inserted or removed task would shift.
    if (id.isEmpty() || !m_idCounts.contains(id))
        return {};
    // The sorted keys make the answer for a repeated id the same each time, as a QHash has no
    // fixed order. They are taken from m_lists in the same update, so the find below does not
    // miss.
    for (const QString &key : m_keys) {
        const ListFacts &facts = m_lists.find(key).value();
        const int size = int(facts.tasks.size());
        for (int i = 0; i < size; ++i) {
            const TaskFacts &t = facts.tasks[size_t(i)];
            if (t.isObject && t.id == id)
                return Location{key, i};
        }
    }
    return {};
}
