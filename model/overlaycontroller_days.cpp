// Leftovers and the carry switch.
#include "overlaycontroller.h"

#include "core/clock.h"
#include "dayrules.h"
#include "documentrules.h"
#include "jsonshare.h"

#include <QJsonArray>

namespace {

const QLatin1String kCarriedOn("carriedOn");
const QLatin1String kDeferredOn("deferredOn");

// A carry decision replaces any reminder: it belonged to the earlier plan.
void dropReminder(QJsonObject &task)
{
    task.insert(QLatin1String("remindAt"), QJsonValue::Null);
    task.insert(QLatin1String("remindedAt"), QJsonValue::Null);
}

// Taken into today at now.
void carry(QJsonObject &task, qint64 now)
{
    task.insert(kCarriedOn, double(now));
    task.insert(kDeferredOn, QJsonValue::Null);
    dropReminder(task);
}

// Set aside for today at now.
void shelve(QJsonObject &task, qint64 now)
{
    task.insert(kDeferredOn, double(now));
    task.insert(kCarriedOn, QJsonValue::Null);
    dropReminder(task);
}

} // namespace

void OverlayController::setCarry(const QString &id, const QString &mode)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found() || dayrules::isDone(ref.task))
        return;

    QJsonObject task = ref.task;
    const qint64 now = m_clock.nowMs();
    if (mode == QLatin1String("keep") || mode == QLatin1String("back"))
        carry(task, now);
    else if (mode == QLatin1String("undo"))
        task.insert(kCarriedOn, QJsonValue::Null);
    else if (mode == QLatin1String("unshelve"))
        task.insert(kDeferredOn, QJsonValue::Null);
    else
        shelve(task, now);

    docrules::putTask(doc, ref, task);
    docrules::touchList(doc, ref.listKey);
    commit(doc);
}

void OverlayController::setAllCarry(const QString &mode)
{
    const bool keep = mode == QLatin1String("keep");
    if (!keep && mode != QLatin1String("shelve"))
        return;

    QJsonObject doc = editableDocument();
    const QString key = docrules::activeListKey(doc);
    if (key.isEmpty())
        return;
    const qint64 now = m_clock.nowMs();
    const dayrules::Day day = dayrules::Day::at(now);

    QJsonArray tasks = docrules::tasksOf(docrules::lists(doc).value(key).toObject());
    // The index answers the rule without reading every task when it holds
    // this very array, which is the usual case.
    const ListFacts *facts = m_index.list(key);
    const bool indexed = facts && facts->tasksValue.isArray()
        && jsonshare::sameData(facts->tasksValue.toArray(), tasks);
    bool changed = false;
    for (int i = 0; i < tasks.size(); ++i) {
        // Leftovers with no decision today; set-aside ones stay set aside.
        const bool undecided = indexed
            ? dayrules::isUndecidedLeftover(dayrules::Marks(facts->tasks[size_t(i)]), day)
            : dayrules::isUndecidedLeftover(tasks.at(i).toObject(), day);
        if (!undecided)
            continue;
        QJsonObject task = tasks.at(i).toObject();
        if (keep)
            carry(task, now);
        else
            shelve(task, now);
        tasks.replace(i, task);
        changed = true;
    }
    if (!changed)
        return;

    docrules::putTasks(doc, key, tasks);
    docrules::touchList(doc, key);
    commit(doc);
}

void OverlayController::setCarryEnabled(bool enabled)
{
    QJsonObject doc = editableDocument();
    doc.insert(QLatin1String("carryEnabled"), enabled);
    commit(doc);
    toast(enabled ? text("昨天遗留条已开启", "Leftover bar on")
                  : text("昨天遗留条已关闭", "Leftover bar off"));
}
