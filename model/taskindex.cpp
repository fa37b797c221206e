#include "taskindex.h"

#include "dayrules.h"
#include "documentrules.h"

#include <QJsonArray>
#include <QStringList>

namespace {

qint64 stampOf(const QJsonObject &task, QLatin1String key)
{
    return dayrules::stamp(task, key);
}

// n of an id "t<n>" with decimal digits only; 0 for any other id.
qint64 taskNumber(const QString &id)
{
    if (id.size() < 2 || id.size() > 16 || id.at(0) != QLatin1Char('t'))
        return 0;
    qint64 n = 0;
    for (qsizetype i = 1; i < id.size(); ++i) {
        const char16_t c = id.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n;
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
    f.planDay = f.planOn > 0 ? dayrules::startOfDay(f.planOn) : 0;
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
    const QJsonValue listsValue = doc.value(QLatin1String("lists"));
    if (listsValue == m_listsValue && !m_listsValue.isUndefined())
        return;
    m_listsValue = listsValue;

    const QJsonObject lists = listsValue.toObject();
    QHash<QString, ListFacts> next;
    next.reserve(lists.size());
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        ListFacts facts = m_lists.take(it.key());
        updateList(facts, it.value().toObject().value(QLatin1String("tasks")));
        next.insert(it.key(), std::move(facts));
    }
    m_lists = std::move(next);
    reindex();
}

void TaskIndex::updateList(ListFacts &facts, const QJsonValue &tasksValue)
{
    if (tasksValue == facts.tasksValue && !facts.tasksValue.isUndefined())
        return;
    facts.tasksValue = tasksValue;
    const QJsonArray tasks = tasksValue.toArray();

    // Walk the new array against the old facts: unchanged tasks compare equal
    // cheaply (they share their data), and one inserted or removed task only
    // shifts the walk by one.
    std::vector<TaskFacts> old = std::move(facts.tasks);
    std::vector<TaskFacts> out;
    out.reserve(size_t(tasks.size()));
    size_t j = 0;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const QJsonValue value = tasks.at(i);
        if (j < old.size() && old[j].source == value) {
            out.push_back(std::move(old[j++]));
            continue;
        }
        if (j + 1 < old.size() && old[j + 1].source == value) {   // old[j] was removed
            j += 1;
            out.push_back(std::move(old[j++]));
            continue;
        }
        const bool inserted = j < old.size() && i + 1 < tasks.size()
            && old[j].source == tasks.at(i + 1);
        out.push_back(TaskFacts::read(value));
        if (!inserted && j < old.size())
            ++j;   // changed in place
    }
    facts.tasks = std::move(out);
}

void TaskIndex::reindex()
{
    m_locations.clear();
    m_highestTaskNumber = 0;
    m_idsSound = true;
    QStringList keys = m_lists.keys();
    keys.sort();
    for (const QString &key : keys) {
        const ListFacts &facts = m_lists.value(key);
        const int count = int(facts.tasks.size());
        for (int i = 0; i < count; ++i) {
            const TaskFacts &t = facts.tasks[size_t(i)];
            if (!t.isObject || t.id.isEmpty()) {
                m_idsSound = false;
                continue;
            }
            const auto found = m_locations.constFind(t.id);
            if (found != m_locations.constEnd()) {
                m_idsSound = false;
                continue;
            }
            m_locations.insert(t.id, Location{key, i});
            const qint64 n = taskNumber(t.id);
            if (n > m_highestTaskNumber)
                m_highestTaskNumber = n;
        }
    }
}

const ListFacts *TaskIndex::list(const QString &key) const
{
    const auto it = m_lists.constFind(key);
    return it == m_lists.constEnd() ? nullptr : &it.value();
}

TaskIndex::Location TaskIndex::locate(const QString &id) const
{
    return m_locations.value(id);
}
