#include "taskindex.h"

#include "dayrules.h"
#include "documentrules.h"
#include "jsonshare.h"

#include <QJsonArray>
#include <QStringList>

namespace {

qint64 stampOf(const QJsonObject &task, QLatin1String key)
{
    return dayrules::stamp(task, key);
}

// Whether count() books a and b alike: both under one id, or both unnamed.
bool countedAlike(const TaskFacts &a, const TaskFacts &b)
{
    const bool named = a.isObject && !a.id.isEmpty();
    return named == (b.isObject && !b.id.isEmpty()) && (!named || a.id == b.id);
}

} // namespace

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
    f.prioAt = stampOf(t, QLatin1String("prioAt"));
    f.createdAt = stampOf(t, QLatin1String("createdAt"));
    f.planOn = stampOf(t, QLatin1String("planOn"));
    f.completedAt = stampOf(t, QLatin1String("completedAt"));
    f.archivedAt = stampOf(t, QLatin1String("archivedAt"));
    f.deferredOn = stampOf(t, QLatin1String("deferredOn"));
    f.carriedOn = stampOf(t, QLatin1String("carriedOn"));
    f.remindAt = stampOf(t, QLatin1String("remindAt"));
    f.remindedAt = stampOf(t, QLatin1String("remindedAt"));
    return f;
}

void TaskIndex::update(const QJsonObject &doc)
{
    updateSteps(doc.value(QLatin1String("steps")));
    const QJsonValue listsValue = doc.value(QLatin1String("lists"));
    if (!m_listsValue.isUndefined() && jsonshare::same(listsValue, m_listsValue))
        return;
    m_listsValue = listsValue;

    const QJsonObject lists = listsValue.toObject();
    QHash<QString, ListFacts> next;
    next.reserve(lists.size());
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        ListFacts facts = m_lists.take(it.key());
        updateList(facts, it.value().toObject().value(QLatin1String("tasks")));
        next.emplace(it.key(), std::move(facts));
    }
    for (const ListFacts &gone : std::as_const(m_lists))
        for (const TaskFacts &t : gone.tasks)
            count(t, -1);
    m_lists = std::move(next);

    m_keys = m_lists.keys();
    m_keys.sort();
    m_highestTaskNumber = 0;
    for (const ListFacts &facts : std::as_const(m_lists))
        m_highestTaskNumber = qMax(m_highestTaskNumber, facts.highestTaskNumber);
}

void TaskIndex::updateList(ListFacts &facts, const QJsonValue &tasksValue)
{
    if (!facts.tasksValue.isUndefined() && jsonshare::same(tasksValue, facts.tasksValue))
        return;
    facts.tasksValue = tasksValue;
    const QJsonArray tasks = tasksValue.toArray();

    // Walk the new array against the old facts: unchanged tasks share their
    // data with the old ones, and one inserted or removed task only shifts the
    // walk by one. A task that shares nothing but is equal (a document read
    // anew) keeps its facts too.
    std::vector<TaskFacts> old = std::move(facts.tasks);
    std::vector<bool> kept(old.size(), false);
    std::vector<TaskFacts> out;
    out.reserve(size_t(tasks.size()));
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
        if (j + 1 < old.size() && jsonshare::same(old[j + 1].source, value)) {   // old[j] removed
            keep(j + 1, value);
            j += 2;
            continue;
        }
        const bool inserted = j < old.size() && i + 1 < tasks.size()
            && jsonshare::same(old[j].source, tasks.at(i + 1));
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
        count(out.back(), +1);
    }
    for (size_t k = 0; k < old.size(); ++k)
        if (!kept[k])
            count(old[k], -1);
    facts.tasks = std::move(out);

    facts.highestTaskNumber = 0;
    for (const TaskFacts &t : facts.tasks)
        facts.highestTaskNumber = qMax(facts.highestTaskNumber, docrules::idNumber(t.id, QLatin1Char('t')));
}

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
