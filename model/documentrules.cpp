#include "documentrules.h"

#include <QJsonValue>
#include <QSet>

#include <algorithm>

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
    if (doc.value(kDefaultList).toString().isEmpty())
        doc.insert(kDefaultList, "work");
    if (doc.value(kMainList).toString().isEmpty())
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
    const double tick = doc.value(kUseTick).toDouble(0) + 1;
    doc.insert(kUseTick, tick);
    QJsonObject list = lists(doc).value(listKey).toObject();
    list.insert(QLatin1String("lastUsed"), tick);
    putList(doc, listKey, list);
}

qint64 nextNumber(const QStringList &names, QChar prefix)
{
    qint64 highest = 0;
    for (const QString &name : names) {
        if (name.size() < 2 || name.at(0) != prefix)
            continue;
        const QStringView digits = QStringView(name).mid(1);
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            continue;
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        if (ok && n > highest && n < (qint64(1) << 53))
            highest = n;
    }
    return highest + 1;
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
    return QStringLiteral("t%1").arg(nextNumber(allTaskIds(doc), QLatin1Char('t')));
}

QString newStepId(const QJsonObject &doc)
{
    return QStringLiteral("s%1").arg(nextNumber(allStepIds(doc), QLatin1Char('s')));
}

QString newListKey(const QJsonObject &doc)
{
    return QStringLiteral("l%1").arg(nextNumber(lists(doc).keys(), QLatin1Char('l')));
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

} // namespace docrules

namespace docrules {

namespace {

// Gives every task a unique string id; later duplicates get fresh ones.
bool repairTaskIds(QJsonObject &all)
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
    if (clashes.isEmpty())
        return false;
    qint64 next = nextNumber(QStringList(seen.begin(), seen.end()), QLatin1Char('t'));
    for (const auto &[key, index] : clashes) {
        QJsonObject list = all.value(key).toObject();
        QJsonArray tasks = list.value(kTasks).toArray();
        QJsonObject task = tasks.at(index).toObject();
        task.insert(kId, QStringLiteral("t%1").arg(next++));
        tasks.replace(index, task);
        list.insert(kTasks, tasks);
        all.insert(key, list);
    }
    return true;
}

// Steps under each task id as an array of objects with unique string ids.
void repairSteps(QJsonObject &doc)
{
    const QJsonValue value = doc.value(kSteps);
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        doc.remove(kSteps);
        return;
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
        return;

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
    qint64 next = nextNumber(ids, QLatin1Char('s'));
    for (auto &[taskId, array] : arrays) {
        for (int i = 0; i < array.size(); ++i) {
            QJsonObject step = array.at(i).toObject();
            const QJsonValue id = step.value(kId);
            if (!id.isString() || id.toString().isEmpty() || seen.contains(id.toString())) {
                step.insert(kId, QStringLiteral("s%1").arg(next++));
                array.replace(i, step);
            }
            seen.insert(step.value(kId).toString());
        }
        fixed.insert(taskId, array);
    }
    doc.insert(kSteps, fixed);
}

} // namespace

void repair(QJsonObject &doc, bool english, bool checkTaskIds, bool checkSteps)
{
    // Lists: an object of list objects, each with an array of task objects.
    QJsonObject all;
    bool listsChanged = !doc.value(kLists).isObject();
    const QJsonObject given = lists(doc);
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (!it.value().isObject()) {
            listsChanged = true;
            continue;
        }
        QJsonObject list = it.value().toObject();
        const QJsonValue tasks = list.value(kTasks);
        const QJsonArray clean = tasksOf(list);
        if (!tasks.isArray() || clean.size() != tasks.toArray().size()) {
            list.insert(kTasks, clean);
            listsChanged = true;
        }
        all.insert(it.key(), list);
    }
    if (checkTaskIds)
        listsChanged |= repairTaskIds(all);
    if (listsChanged)
        doc.insert(kLists, all);
    ensureLists(doc, english);

    // listOrder holds each list key once.
    const QStringList order = orderedListKeys(doc);
    const QJsonArray givenOrder = doc.value(kListOrder).toArray();
    bool orderClean = doc.value(kListOrder).isArray() && givenOrder.size() == order.size();
    for (int i = 0; orderClean && i < order.size(); ++i)
        orderClean = givenOrder.at(i).toString() == order.at(i);
    if (!orderClean)
        doc.insert(kListOrder, QJsonArray::fromStringList(order));

    const QJsonObject present = lists(doc);
    const auto names = [&](QLatin1String key) {
        const QJsonValue v = doc.value(key);
        return v.isString() && present.contains(v.toString());
    };
    if (!names(kDefaultList))
        doc.insert(kDefaultList, order.first());
    if (!names(kMainList))
        doc.insert(kMainList, doc.value(kDefaultList));
    QJsonObject w = win(doc);
    if (!doc.value(kWin).isObject() || !present.contains(w.value(kListKey).toString())) {
        w.insert(kListKey, activeListKey(doc));
        doc.insert(kWin, w);
    }
    if (!doc.value(kUseTick).isDouble())
        doc.insert(kUseTick, 1);

    if (checkSteps)
        repairSteps(doc);
}

} // namespace docrules
