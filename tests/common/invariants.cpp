/*
 * Walks the state document from its lists through listOrder, the named lists, win and steps, and
 * stops with a message at the first rule that fails. The order matters: lists is known to be a
 * non-empty object before any key is looked up in it. Neither document is changed.
 */
#include "invariants.h"

#include <QJsonArray>
#include <QSet>

QString brokenInvariant(const QJsonObject &doc, const QJsonObject &cameIn)
{
    if (!doc.value("lists").isObject())
        return QStringLiteral("lists is not an object");
    const QJsonObject lists = doc.value("lists").toObject();
    if (lists.isEmpty())
        return QStringLiteral("no list");

    // One set serves all the lists, so a task id must be unique in the whole document and not just
    // within its own list.
    QSet<QString> taskIds;
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it) {
        if (!it.value().isObject())
            return QStringLiteral("list %1 is not an object").arg(it.key());
        const QJsonValue tasks = it.value().toObject().value("tasks");
        if (!tasks.isArray())
            return QStringLiteral("tasks of %1 is not an array").arg(it.key());
        for (const QJsonValue &t : tasks.toArray()) {
            if (!t.isObject())
                return QStringLiteral("a task of %1 is not an object").arg(it.key());
            const QJsonValue id = t.toObject().value("id");
            if (!id.isString() || id.toString().isEmpty())
                return QStringLiteral("a task of %1 has no string id").arg(it.key());
            if (taskIds.contains(id.toString()))
                return QStringLiteral("task id %1 is not unique").arg(id.toString());
            taskIds.insert(id.toString());
        }
    }

    const QJsonValue order = doc.value("listOrder");
    if (!order.isArray())
        return QStringLiteral("listOrder is not an array");
    QSet<QString> ordered;
    for (const QJsonValue &k : order.toArray()) {
        if (!k.isString() || !lists.contains(k.toString()))
            return QStringLiteral("listOrder names no list");
        if (ordered.contains(k.toString()))
            return QStringLiteral("listOrder repeats %1").arg(k.toString());
        ordered.insert(k.toString());
    }
    // ordered holds only keys found in lists, each once, so equal sizes mean the same set. With
    // lists a and b and the order ["a"], the sizes are 1 and 2 and b is missed.
    if (ordered.size() != lists.size())
        return QStringLiteral("listOrder misses a list");

    const QJsonValue defaultList = doc.value("defaultList");
    // True when doc repeats a dangling name it was given. If both documents say "old" and cameIn
    // has no such list, it passes; if cameIn still had "old", the list was lost since and the
    // check below fails. With the default empty cameIn its defaultList is undefined, equal to no
    // string, so the exception is off.
    const bool cameGone = defaultList.isString() && !defaultList.toString().isEmpty()
        && defaultList == cameIn.value("defaultList")
        && !cameIn.value("lists").toObject().contains(defaultList.toString());
    if (!cameGone && (!defaultList.isString() || !lists.contains(defaultList.toString())))
        return QStringLiteral("defaultList names no list");
    const QJsonValue mainList = doc.value("mainList");
    if (!mainList.isString() || !lists.contains(mainList.toString()))
        return QStringLiteral("mainList names no list");
    // A missing win turns into an empty object, which skips the check.
    const QJsonObject win = doc.value("win").toObject();
    if (win.contains("listKey") && !lists.contains(win.value("listKey").toString()))
        return QStringLiteral("win.listKey names no list");

    const QJsonValue steps = doc.value("steps");
    if (!steps.isUndefined()) {
        if (!steps.isObject())
            return QStringLiteral("steps is not an object");
        // Step ids are unique over all entries but are not compared with task ids, so a step and a
        // task may share one.
        QSet<QString> stepIds;
        const QJsonObject all = steps.toObject();
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            if (!it.value().isArray())
                return QStringLiteral("steps of %1 is not an array").arg(it.key());
            for (const QJsonValue &s : it.value().toArray()) {
                const QJsonValue id = s.toObject().value("id");
                if (!s.isObject() || !id.isString() || id.toString().isEmpty())
                    return QStringLiteral("a step of %1 has no string id").arg(it.key());
                if (stepIds.contains(id.toString()))
                    return QStringLiteral("step id %1 is not unique").arg(id.toString());
                stepIds.insert(id.toString());
            }
        }
    }
    return {};
}
