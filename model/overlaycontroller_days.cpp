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

// One task's edit, made on its object and, where they are known, on its facts.
struct TaskEdit
{
    QJsonObject task;
    TaskFacts *facts = nullptr;

    void setStamp(QLatin1String key, const QJsonValue &value)
    {
        // Most stamps a decision clears are clear already: an insert would
        // copy the task's data for nothing. The facts tell a stored null
        // without a look into the task.
        const bool storedNull = facts && facts->storesNull(key);
        if (storedNull && value.isNull())
            return;
        if (!storedNull) {
            const auto there = task.constFind(key);
            if (there != task.constEnd() && there.value() == value)
                return;
        }
        task.insert(key, value);
        const bool stamp = !facts || facts->setStamp(key, value);
        Q_ASSERT(stamp);
        Q_UNUSED(stamp);
    }
};

// A carry decision replaces any reminder: it belonged to the earlier plan.
void dropReminder(TaskEdit &edit)
{
    edit.setStamp(QLatin1String("remindAt"), QJsonValue::Null);
    edit.setStamp(QLatin1String("remindedAt"), QJsonValue::Null);
}

// Taken into today at now.
void carry(TaskEdit &edit, qint64 now)
{
    edit.setStamp(kCarriedOn, double(now));
    edit.setStamp(kDeferredOn, QJsonValue::Null);
    dropReminder(edit);
}

// Set aside for today at now.
void shelve(TaskEdit &edit, qint64 now)
{
    edit.setStamp(kDeferredOn, double(now));
    edit.setStamp(kCarriedOn, QJsonValue::Null);
    dropReminder(edit);
}

} // namespace

void OverlayController::setCarry(const QString &id, const QString &mode)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found() || dayrules::isDone(ref.task))
        return;

    TaskEdit edit{ref.task};
    const qint64 now = m_clock.nowMs();
    if (mode == QLatin1String("keep") || mode == QLatin1String("back"))
        carry(edit, now);
    else if (mode == QLatin1String("undo"))
        edit.setStamp(kCarriedOn, QJsonValue::Null);
    else if (mode == QLatin1String("unshelve"))
        edit.setStamp(kDeferredOn, QJsonValue::Null);
    else
        shelve(edit, now);

    docrules::putTask(doc, ref, edit.task);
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
    // The index is handed the new facts, so that it need not read each changed task again.
    std::vector<TaskFacts> known = indexed ? facts->tasks : std::vector<TaskFacts>();
    bool changed = false;
    for (int i = 0; i < tasks.size(); ++i) {
        // Leftovers with no decision today; set-aside ones stay set aside.
        const bool undecided = indexed
            ? dayrules::isUndecidedLeftover(dayrules::Marks(facts->tasks[size_t(i)]), day)
            : dayrules::isUndecidedLeftover(tasks.at(i).toObject(), day);
        if (!undecided)
            continue;
        TaskEdit edit{tasks.at(i).toObject(), indexed ? &known[size_t(i)] : nullptr};
        if (keep)
            carry(edit, now);
        else
            shelve(edit, now);
        tasks.replace(i, edit.task);
        if (edit.facts)
            edit.facts->source = tasks.at(i);
        changed = true;
    }
    if (!changed)
        return;

    if (indexed)
        m_index.expect(key, tasks, std::move(known));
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
