#include "documentrules.h"

#include "jsonshare.h"

#include <QJsonValue>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace docrules {

const char kDefaultColor[] = "#FF7156";

namespace {
const QLatin1String kLists("lists");
const QLatin1String kTasks("tasks");
const QLatin1String kWin("win");
const QLatin1String kListOrder("listOrder");
const QLatin1String kDefaultList("defaultList");
const QLatin1String kMainList("mainList");
const QLatin1String kListKey("listKey");
const QLatin1String kUseTick("useTick");
const QLatin1String kSteps("steps");
const QLatin1String kId("id");
} // namespace

QJsonObject lists(const QJsonObject &doc)
{
    return doc.value(kLists).toObject();
}

QJsonObject win(const QJsonObject &doc)
{
    return doc.value(kWin).toObject();
}

void ensureLists(QJsonObject &doc, bool english)
{
    if (!lists(doc).isEmpty())
        return;
    QJsonObject work{{"key", "work"},
                     {"name", english ? "Work" : "工作"},
                     {"color", kDefaultColor},
                     {"lastUsed", 1},
                     {"tasks", QJsonArray()}};
    doc.insert(kLists, QJsonObject{{"work", work}});
    doc.insert(kListOrder, QJsonArray{"work"});
    // With no list before, whatever these held named none.
    doc.insert(kDefaultList, "work");
    doc.insert(kMainList, "work");
    if (!doc.value(kUseTick).isDouble())
        doc.insert(kUseTick, 1);
    QJsonObject w = win(doc);
    w.insert(kListKey, "work");
    doc.insert(kWin, w);
}

QStringList orderedListKeys(const QJsonObject &doc)
{
    const QJsonObject all = lists(doc);
    QStringList keys;
    keys.reserve(all.size());
    QSet<QString> seen;
    for (const QJsonValue &v : doc.value(kListOrder).toArray()) {
        const QString key = v.toString();
        if (all.contains(key) && !seen.contains(key)) {
            seen.insert(key);
            keys << key;
        }
    }
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {   // ascending key order
        if (!seen.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

QString activeListKey(const QJsonObject &doc)
{
    const QJsonObject all = lists(doc);
    for (const QString &candidate : {win(doc).value(kListKey).toString(),
                                     doc.value(kDefaultList).toString(),
                                     doc.value(kMainList).toString()}) {
        if (!candidate.isEmpty() && all.contains(candidate))
            return candidate;
    }
    for (const QJsonValue &v : doc.value(kListOrder).toArray()) {
        if (all.contains(v.toString()))
            return v.toString();
    }
    return all.isEmpty() ? QString() : all.constBegin().key();
}

QJsonArray tasksOf(const QJsonObject &list)
{
    const QJsonValue tasks = list.value(kTasks);
    if (!tasks.isArray())
        return {};
    const QJsonArray array = tasks.toArray();
    // Const iterators: a mutable walk would copy the whole array first.
    const bool clean = std::all_of(array.constBegin(), array.constEnd(),
                                   [](const QJsonValueConstRef &v) { return v.isObject(); });
    if (clean)
        return array;
    QJsonArray objects;
    for (const QJsonValue &v : array)
        if (v.isObject())
            objects.append(v);
    return objects;
}

TaskRef findTask(const QJsonObject &doc, const QString &id)
{
    TaskRef ref;
    if (id.isEmpty())
        return ref;
    const QJsonObject all = lists(doc);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        const QJsonArray tasks = tasksOf(it.value().toObject());
        for (int i = 0; i < tasks.size(); ++i) {
            const QJsonObject task = tasks.at(i).toObject();
            if (task.value(kId).toString() == id) {
                ref.listKey = it.key();
                ref.index = i;
                ref.task = task;
                return ref;
            }
        }
    }
    return ref;
}

void putList(QJsonObject &doc, const QString &listKey, const QJsonObject &list)
{
    QJsonObject all = lists(doc);
    all.insert(listKey, list);
    doc.insert(kLists, all);
}

void putTasks(QJsonObject &doc, const QString &listKey, const QJsonArray &tasks)
{
    QJsonObject list = lists(doc).value(listKey).toObject();
    list.insert(kTasks, tasks);
    putList(doc, listKey, list);
}

void putTask(QJsonObject &doc, const TaskRef &ref, const QJsonObject &task)
{
    QJsonArray tasks = tasksOf(lists(doc).value(ref.listKey).toObject());
    if (ref.index < 0 || ref.index >= tasks.size())
        return;
    tasks.replace(ref.index, task);
    putTasks(doc, ref.listKey, tasks);
}

void touchList(QJsonObject &doc, const QString &listKey)
{
    double tick = doc.value(kUseTick).toDouble(0) + 1;
    // Past 2^53 a tick no longer advances, nor reads back as it was written.
    if (!(std::abs(tick) < 9007199254740992.0))
        tick = 1;
    doc.insert(kUseTick, tick);
    QJsonObject list = lists(doc).value(listKey).toObject();
    list.insert(QLatin1String("lastUsed"), tick);
    putList(doc, listKey, list);
}

qint64 idNumber(QStringView name, QChar prefix)
{
    if (name.size() < 2 || name.at(0) != prefix)
        return 0;
    qint64 n = 0;
    for (qsizetype i = 1; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
        if (n > kLargestIdNumber)
            return 0;
    }
    return n;
}

qint64 nextNumber(const QStringList &names, QChar prefix)
{
    qint64 highest = 0;
    for (const QString &name : names)
        highest = qMax(highest, idNumber(name, prefix));
    return highest + 1;
}

FreshIds::FreshIds(QChar prefix, const QStringList &names)
    : m_prefix(prefix)
    , m_used(names.begin(), names.end())
    , m_next(nextNumber(names, prefix))
{
}

QString FreshIds::take()
{
    // Past the largest number the next id would not count, and could be taken.
    for (;;) {
        if (m_next > kLargestIdNumber)
            m_next = 1;
        const QString id = m_prefix + QString::number(m_next++);
        if (!m_used.contains(id)) {
            m_used.insert(id);
            return id;
        }
    }
}

namespace {

QStringList allTaskIds(const QJsonObject &doc)
{
    QStringList ids;
    const QJsonObject all = lists(doc);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        for (const QJsonValue &t : it.value().toObject().value(kTasks).toArray())
            ids << t.toObject().value(kId).toString();
    return ids;
}

QStringList allStepIds(const QJsonObject &doc)
{
    QStringList ids;
    const QJsonObject steps = doc.value(kSteps).toObject();
    for (auto it = steps.constBegin(); it != steps.constEnd(); ++it)
        for (const QJsonValue &s : it.value().toArray())
            ids << s.toObject().value(kId).toString();
    return ids;
}

} // namespace

QString newTaskId(const QJsonObject &doc)
{
    return FreshIds(QLatin1Char('t'), allTaskIds(doc)).take();
}

QString newStepId(const QJsonObject &doc)
{
    return FreshIds(QLatin1Char('s'), allStepIds(doc)).take();
}

QString newListKey(const QJsonObject &doc)
{
    return FreshIds(QLatin1Char('l'), lists(doc).keys()).take();
}

void completeTask(QJsonObject &task, qint64 nowMs)
{
    task.insert(QLatin1String("done"), true);
    task.insert(QLatin1String("completedAt"), double(nowMs));
    task.insert(QLatin1String("archivedAt"), QJsonValue::Null);
    task.insert(QLatin1String("prio"), false);
    task.insert(QLatin1String("prioAt"), QJsonValue::Null);
    task.insert(QLatin1String("remindAt"), QJsonValue::Null);
    task.insert(QLatin1String("remindedAt"), QJsonValue::Null);
}

void reopenTask(QJsonObject &task)
{
    task.insert(QLatin1String("done"), false);
    task.insert(QLatin1String("completedAt"), QJsonValue::Null);
    task.insert(QLatin1String("archivedAt"), QJsonValue::Null);
}

QJsonObject newTask(const QString &id, const QString &text, qint64 createdAt, qint64 planOn)
{
    return QJsonObject{{"id", id},
                       {"text", text},
                       {"done", false},
                       {"prio", false},
                       {"prioAt", QJsonValue::Null},
                       {"createdAt", double(createdAt)},
                       {"planOn", planOn > 0 ? QJsonValue(double(planOn)) : QJsonValue::Null},
                       {"completedAt", QJsonValue::Null},
                       {"archivedAt", QJsonValue::Null},
                       {"deferredOn", QJsonValue::Null},
                       {"carriedOn", QJsonValue::Null},
                       {"remindAt", QJsonValue::Null},
                       {"remindedAt", QJsonValue::Null},
                       {"anchor", ""}};
}

QString unusableReason(const QJsonObject &doc)
{
    const QJsonValue value = doc.value(kLists);
    if (!value.isObject())
        return QStringLiteral("lists is not an object");
    const QJsonObject all = value.toObject();
    if (all.isEmpty())
        return QStringLiteral("lists is empty");
    for (const QJsonValue &list : all)
        if (!list.isObject())
            return QStringLiteral("a list is not an object");
    return {};
}

namespace {

QString idOf(const QJsonValue &task)
{
    return task.toObject().value(kId).toString();
}

// Adds the ids of the tasks of was that now does not share from either end:
// the only ones that can be gone from a list. A card edit leaves one at most.
// Between those ends, a task whose id comes next in now's part in order is
// still there: an edit of many tasks in place (set all aside) then adds none.
void addUnmatchedIds(QSet<QString> &ids, const QJsonArray &was, const QJsonArray &now)
{
    if (jsonshare::sameData(was, now))   // a list the edit left alone
        return;
    const qsizetype most = qMin(was.size(), now.size());
    qsizetype head = 0;
    while (head < most && jsonshare::same(was.at(head), now.at(head)))
        ++head;
    qsizetype end = was.size();
    qsizetype nowEnd = now.size();
    for (; end > head && nowEnd > head && jsonshare::same(was.at(end - 1), now.at(nowEnd - 1));
         --nowEnd)
        --end;
    qsizetype next = head;   // in now
    for (qsizetype i = head; i < end; ++i) {
        const QJsonValue task = was.at(i);
        if (next < nowEnd && jsonshare::same(task, now.at(next))) {   // the same task, unread
            ++next;
            continue;
        }
        QString id = idOf(task);
        if (next < nowEnd && idOf(now.at(next)) == id)
            ++next;
        else
            ids.insert(std::move(id));
    }
}

} // namespace

bool dropsMuch(const QJsonObject &before, const QJsonObject &after)
{
    const QJsonValue listsBefore = before.value(kLists);
    const QJsonValue listsAfter = after.value(kLists);
    if (jsonshare::same(listsBefore, listsAfter))
        return false;
    const QJsonObject was = listsBefore.toObject();
    const QJsonObject now = listsAfter.toObject();
    QSet<QString> left;   // ids of the tasks that may be gone
    for (auto it = was.constBegin(); it != was.constEnd(); ++it) {
        const QJsonObject list = it.value().toObject();
        const auto there = now.constFind(it.key());
        if (there == now.constEnd()) {
            if (!tasksOf(list).isEmpty())
                return true;
            continue;
        }
        addUnmatchedIds(left, list.value(kTasks).toArray(),
                        there.value().toObject().value(kTasks).toArray());
    }
    // Changed, or moved to another list, a task whose id is still there is not gone.
    for (auto it = now.constBegin(); it != now.constEnd() && left.size() > kFewTasks; ++it)
        for (const QJsonValue &t : it.value().toObject().value(kTasks).toArray())
            left.remove(idOf(t));
    return left.size() > kFewTasks;
}

} // namespace docrules

namespace docrules {

namespace {

// A task that had to take a new id, and the id it went by before.
struct Renamed
{
    QString oldId;   // empty when the task had no usable id
    QString newId;
};

// Gives every task a unique string id: later duplicates, in lookup order, get
// fresh ones that no steps entry is kept under yet.
std::vector<Renamed> repairTaskIds(QJsonObject &all, const QJsonObject &steps)
{
    QSet<QString> seen;
    seen.reserve(1024);
    QList<QPair<QString, int>> clashes;   // (list key, index) in lookup order
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        const QJsonArray tasks = it.value().toObject().value(kTasks).toArray();
        for (int i = 0; i < tasks.size(); ++i) {
            const QJsonValue id = tasks.at(i).toObject().value(kId);
            if (!id.isString() || id.toString().isEmpty() || seen.contains(id.toString()))
                clashes.append({it.key(), i});
            else
                seen.insert(id.toString());
        }
    }
    std::vector<Renamed> renamed;
    if (clashes.isEmpty())
        return renamed;
    // Numbered after the ids kept; no steps entry is kept under a fresh one.
    FreshIds fresh(QLatin1Char('t'), QStringList(seen.begin(), seen.end()));
    for (const auto &[key, index] : clashes) {
        QString id;
        do
            id = fresh.take();
        while (steps.contains(id));
        QJsonObject list = all.value(key).toObject();
        QJsonArray tasks = list.value(kTasks).toArray();
        QJsonObject task = tasks.at(index).toObject();
        renamed.push_back({task.value(kId).toString(), id});
        task.insert(kId, id);
        tasks.replace(index, task);
        list.insert(kTasks, tasks);
        all.insert(key, list);
    }
    return renamed;
}

// A renumbered duplicate showed the steps kept under the id it shared: it
// keeps them, as a copy with step ids of its own.
bool copyStepsOfRenamed(QJsonObject &doc, const std::vector<Renamed> &renamed)
{
    QJsonObject steps = doc.value(kSteps).toObject();
    std::optional<FreshIds> fresh;
    bool changed = false;
    for (const Renamed &r : renamed) {
        const QJsonArray own = r.oldId.isEmpty() ? QJsonArray() : steps.value(r.oldId).toArray();
        if (own.isEmpty())
            continue;
        if (!fresh)
            fresh.emplace(QLatin1Char('s'), allStepIds(doc));
        QJsonArray copy;
        for (const QJsonValue &s : own) {
            QJsonObject step = s.toObject();
            step.insert(kId, fresh->take());
            copy.append(step);
        }
        steps.insert(r.newId, copy);
        changed = true;
    }
    if (changed)
        doc.insert(kSteps, steps);
    return changed;
}

// Steps under each task id as an array of objects with unique string ids.
bool repairSteps(QJsonObject &doc)
{
    const QJsonValue value = doc.value(kSteps);
    if (value.isUndefined())
        return false;
    if (!value.isObject()) {
        doc.remove(kSteps);
        return true;
    }
    QJsonObject steps = value.toObject();
    QSet<QString> seen;
    seen.reserve(steps.size() * 4);
    bool clean = true;
    for (auto it = steps.constBegin(); it != steps.constEnd() && clean; ++it) {
        if (!it.value().isArray()) {
            clean = false;
            break;
        }
        for (const QJsonValue &s : it.value().toArray()) {
            const QJsonValue id = s.toObject().value(kId);
            const QString text = id.toString();
            const qsizetype known = seen.size();
            if (s.isObject() && id.isString() && !text.isEmpty())
                seen.insert(text);
            if (seen.size() == known) {   // not a step with an id, or its id again
                clean = false;
                break;
            }
        }
    }
    if (clean)
        return false;

    seen.clear();
    QJsonObject fixed;
    std::vector<std::pair<QString, QJsonArray>> arrays;
    for (auto it = steps.constBegin(); it != steps.constEnd(); ++it) {
        QJsonArray out;
        for (const QJsonValue &s : it.value().toArray())
            if (s.isObject())
                out.append(s);
        if (!out.isEmpty())
            arrays.emplace_back(it.key(), out);
    }
    QStringList ids;
    for (const auto &entry : arrays)
        for (const QJsonValue &s : entry.second)
            ids << s.toObject().value(kId).toString();
    FreshIds fresh(QLatin1Char('s'), ids);
    for (auto &[taskId, array] : arrays) {
        for (int i = 0; i < array.size(); ++i) {
            QJsonObject step = array.at(i).toObject();
            const QJsonValue id = step.value(kId);
            if (!id.isString() || id.toString().isEmpty() || seen.contains(id.toString())) {
                step.insert(kId, fresh.take());
                array.replace(i, step);
            }
            seen.insert(step.value(kId).toString());
        }
        fixed.insert(taskId, array);
    }
    doc.insert(kSteps, fixed);
    return true;
}

// Lists of objects, each with an array of task objects, and unique task ids.
bool repairLists(QJsonObject &doc)
{
    if (!doc.value(kLists).isObject())
        return false;   // the first edit makes the "work" list
    QJsonObject all;
    bool changed = false;
    const QJsonObject given = lists(doc);
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (!it.value().isObject()) {
            changed = true;
            continue;
        }
        QJsonObject list = it.value().toObject();
        const QJsonValue tasks = list.value(kTasks);
        const QJsonArray clean = tasksOf(list);
        if (!tasks.isArray() || clean.size() != tasks.toArray().size()) {
            list.insert(kTasks, clean);
            changed = true;
        }
        all.insert(it.key(), list);
    }
    const std::vector<Renamed> renamed = repairTaskIds(all, doc.value(kSteps).toObject());
    if (!changed && renamed.empty())
        return false;
    doc.insert(kLists, all);
    copyStepsOfRenamed(doc, renamed);
    return true;
}

// listOrder holding each list once; defaultList, mainList and win.listKey
// naming lists. A defaultList that names a list no longer there stays so:
// deleting a list then says the default list is missing, and the page's
// restore picks another. A win without a listKey shows the default list.
bool repairListKeys(QJsonObject &doc)
{
    const QStringList order = orderedListKeys(doc);
    if (order.isEmpty())
        return false;   // the first edit makes the "work" list
    bool changed = false;
    const QJsonArray givenOrder = doc.value(kListOrder).toArray();
    bool orderClean = doc.value(kListOrder).isArray() && givenOrder.size() == order.size();
    for (int i = 0; orderClean && i < order.size(); ++i)
        orderClean = givenOrder.at(i).toString() == order.at(i);
    if (!orderClean) {
        doc.insert(kListOrder, QJsonArray::fromStringList(order));
        changed = true;
    }

    const QJsonObject present = lists(doc);
    const auto names = [&](const QJsonValue &v) {
        return v.isString() && present.contains(v.toString());
    };
    // Unset, or not a key at all ("" may be one: a list can be keyed so).
    const QJsonValue defaultList = doc.value(kDefaultList);
    if (defaultList.toString().isEmpty() && defaultList != QJsonValue(order.first())) {
        doc.insert(kDefaultList, order.first());
        changed = true;
    }
    if (!names(doc.value(kMainList))) {
        const QJsonValue fallback = doc.value(kDefaultList);
        doc.insert(kMainList, names(fallback) ? fallback : QJsonValue(order.first()));
        changed = true;
    }
    QJsonObject w = win(doc);
    if (w.contains(kListKey) && !names(w.value(kListKey))) {
        w.insert(kListKey, activeListKey(doc));
        doc.insert(kWin, w);
        changed = true;
    }
    if (!doc.value(kUseTick).isDouble()) {
        doc.insert(kUseTick, 1);
        changed = true;
    }
    return changed;
}

} // namespace

bool repair(QJsonObject &doc)
{
    // Steps first: a renumbered task must not take an id that steps are kept under.
    bool changed = repairSteps(doc);
    changed |= repairLists(doc);
    changed |= repairListKeys(doc);
    return changed;
}

bool hasUnreadableTasks(const QJsonObject &doc)
{
    const auto unusable = [](const QJsonValue &v, QJsonValue::Type wanted) {
        return !v.isUndefined() && !v.isNull() && v.type() != wanted;
    };
    const QJsonValue all = doc.value(kLists);
    if (unusable(all, QJsonValue::Object))
        return true;
    const QJsonObject given = all.toObject();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (unusable(it.value(), QJsonValue::Object)
            || unusable(it.value().toObject().value(kTasks), QJsonValue::Array))
            return true;
    }
    return false;
}

} // namespace docrules
