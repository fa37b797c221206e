// Task operations and the undo slot.
#include "overlaycontroller.h"

#include "core/clock.h"
#include "dayrules.h"
#include "documentrules.h"
#include "texts.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

const QLatin1String kSteps("steps");
const QLatin1String kDone("done");

// Reopening a task whose steps are all done would leave nothing to do: the
// steps reopen with it. Partly done steps stay as they are.
void reopenStepsIfAllDone(QJsonObject &doc, const QString &taskId)
{
    QJsonObject steps = doc.value(kSteps).toObject();
    QJsonArray array = steps.value(taskId).toArray();
    if (array.isEmpty())
        return;
    // Looks at every step before changing one: the first open step ends the function with the
    // document untouched.
    for (const QJsonValue &s : array)
        if (!s.toObject().value(kDone).toBool())
            return;
    for (int i = 0; i < array.size(); ++i) {
        QJsonObject step = array.at(i).toObject();
        step.insert(kDone, false);
        array.replace(i, step);
    }
    steps.insert(taskId, array);
    doc.insert(kSteps, steps);
}

// Steps added since a deletion may have taken the step ids it freed: the
// steps an undo brings back get fresh ids where theirs are in use.
QJsonArray withFreeStepIds(const QJsonArray &restored, const QJsonObject &doc)
{
    // Holds the ids of the document's steps first and those of the restored steps after them. The
    // document must not contain the restored steps yet, or each of them would seem to clash with
    // itself.
    QStringList all;
    const QJsonObject steps = doc.value(kSteps).toObject();
    for (auto it = steps.constBegin(); it != steps.constEnd(); ++it)
        for (const QJsonValue &s : it.value().toArray())
            all << s.toObject().value(QLatin1String("id")).toString();
    // Copied before the restored ids join the list, so at the start it holds just the ids in use
    // in the document.
    QSet<QString> used(all.begin(), all.end());
    for (const QJsonValue &s : restored)
        all << s.toObject().value(QLatin1String("id")).toString();
    // A fresh id must also differ from ids that later restored steps still hold. With s4 in the
    // document and s4 and s5 coming back, the first must not be renamed to s5.
    docrules::FreshIds fresh(QLatin1Char('s'), all);

    QJsonArray out;
    for (const QJsonValue &s : restored) {
        QJsonObject step = s.toObject();
        const QString id = step.value(QLatin1String("id")).toString();
        if (used.contains(id))
            step.insert(QLatin1String("id"), fresh.take());
        // Notes the id the step ended up with, so a second restored step with the same id gets a
        // fresh one too.
        used.insert(step.value(QLatin1String("id")).toString());
        out.append(step);
    }
    return out;
}

// Plans are stored as their local day start; values beyond what a time stamp
// can hold would read back as unset, so they are refused.
bool usableDayMs(double dayMs)
{
    // Has to pass before dayMs is cast to qint64, since casting NaN, an infinity or a value out of
    // range is undefined in C++. The limit lies below 2^53, so whole milliseconds up to it are
    // exact in a double.
    return std::isfinite(dayMs) && dayMs > 0 && dayMs <= 9.0e15;
}

} // namespace

// Puts the task at the top of the active list, with 0 in the place where addPlanTask passes a day.
// It returns false, with nothing committed, for blank text or when the active key names no
// existing list.
bool OverlayController::addTask(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QJsonObject doc = editableDocument();
    const QString key = docrules::activeListKey(doc);
    const QJsonObject lists = docrules::lists(doc);
    if (key.isEmpty() || !lists.contains(key))
        return false;

    const QString id = newTaskId(doc);
    QJsonArray tasks = docrules::tasksOf(lists.value(key).toObject());
    tasks.prepend(docrules::newTask(id, trimmed, m_clock.nowMs(), 0));
    docrules::putTasks(doc, key, tasks);
    docrules::touchList(doc, key);
    commit(doc);
    // Comes after the commit, so the highlighted id already belongs to a task of the committed
    // document.
    setHighlight(id);
    return true;
}

// Works like addTask but stores a plan day, and neither touches the list nor highlights the new
// task.
bool OverlayController::addPlanTask(const QString &text, double dayMs)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !usableDayMs(dayMs))
        return false;
    const qint64 nowMs = m_clock.nowMs();
    // Any moment of a day stands for that day. Tomorrow at 15:00 becomes tomorrow's midnight,
    // which equals tomorrow0 and is accepted; today at 23:59 becomes today's midnight and is
    // refused below.
    const qint64 planDay = dayrules::startOfDay(static_cast<qint64>(dayMs));
    if (planDay < dayrules::Day::at(nowMs).tomorrow0)
        return false;   // plans are for tomorrow or later

    QJsonObject doc = editableDocument();
    const QString key = docrules::activeListKey(doc);
    const QJsonObject lists = docrules::lists(doc);
    if (key.isEmpty() || !lists.contains(key))
        return false;

    QJsonArray tasks = docrules::tasksOf(lists.value(key).toObject());
    tasks.prepend(docrules::newTask(newTaskId(doc), trimmed, nowMs, planDay));
    docrules::putTasks(doc, key, tasks);
    commit(doc);
    return true;
}

void OverlayController::toggleTask(const QString &id)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found())
        return;
    QJsonObject task = ref.task;
    if (task.value(kDone).toBool()) {
        // Changes the local copy of the task, while the next call changes "steps" in the document.
        // The two do not overlap, so ref still fits when putTask writes the copy back. Completing
        // a task leaves its steps as they are.
        docrules::reopenTask(task);
        reopenStepsIfAllDone(doc, id);
    } else {
        docrules::completeTask(task, m_clock.nowMs());
    }
    docrules::putTask(doc, ref, task);
    docrules::touchList(doc, ref.listKey);
    commit(doc);
}

void OverlayController::togglePrio(const QString &id)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found())
        return;
    QJsonObject task = ref.task;
    const bool prio = !task.value(QLatin1String("prio")).toBool();
    task.insert(QLatin1String("prio"), prio);
    // The time is set and cleared together with the flag, so a task whose priority was removed
    // keeps no old prioAt.
    task.insert(QLatin1String("prioAt"),
                prio ? QJsonValue(double(m_clock.nowMs())) : QJsonValue(QJsonValue::Null));
    docrules::putTask(doc, ref, task);
    docrules::touchList(doc, ref.listKey);
    commit(doc);
    toast(prio ? text("已标为优先，会排在未完成最前", "Marked as priority — now on top")
               : text("已取消优先", "Priority removed"));
}

// Writes only when the trimmed text differs from the stored one, and does not touch the list.
void OverlayController::renameTask(const QString &id, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found())
        return;
    const QJsonValue current = ref.task.value(QLatin1String("text"));
    if (current.isString() && current.toString() == trimmed)
        return;
    QJsonObject task = ref.task;
    task.insert(QLatin1String("text"), trimmed);
    docrules::putTask(doc, ref, task);
    commit(doc);
}

void OverlayController::deleteTask(const QString &id)
{
    removeTask(id, true);
}

// Removes the task as deleteTask does, undo slot included, but without touching the list.
void OverlayController::deletePlanTask(const QString &id)
{
    removeTask(id, false);
}

// Takes the task and its steps out in one commit and then fills the undo slot from the copies made
// before, overwriting what an earlier deletion left there.
void OverlayController::removeTask(const QString &id, bool touch)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found())
        return;
    QJsonArray tasks = docrules::tasksOf(docrules::lists(doc).value(ref.listKey).toObject());
    tasks.removeAt(ref.index);
    docrules::putTasks(doc, ref.listKey, tasks);

    QJsonObject steps = doc.value(kSteps).toObject();
    // Read before the entry is removed. A task without steps yields an undefined value here, which
    // undoDelete recognises because it is no array.
    const QJsonValue deletedSteps = steps.value(id);
    if (steps.contains(id)) {
        steps.remove(id);
        doc.insert(kSteps, steps);
    }
    if (touch)
        docrules::touchList(doc, ref.listKey);
    commit(doc);

    // Only the most recent deletion can be undone.
    m_undoTask = ref.task;
    m_undoListKey = ref.listKey;
    m_undoIndex = ref.index;
    m_undoSteps = deletedSteps;
    m_undoText = text("已删除「%1」", "Deleted “%1”")
                     .arg(texts::shortened(ref.task.value(QLatin1String("text")).toString()));
    m_undoAvailable = true;
    m_undoTimer.start();
    emit undoChanged();
    toast(m_undoText, true);
}

// Puts the task back into the current document rather than restoring an old one, so edits made
// since the deletion survive.
void OverlayController::undoDelete()
{
    if (!m_undoAvailable)
        return;
    QJsonObject doc = editableDocument();
    const QJsonObject lists = docrules::lists(doc);
    if (!lists.contains(m_undoListKey)) {
        clearUndo();
        toast(text("清单已删除，无法撤销", "The list was deleted — cannot undo"));
        return;
    }

    QJsonObject task = m_undoTask;
    QString id = task.value(QLatin1String("id")).toString();
    // A new task may have taken the freed id meanwhile (ids count from the
    // highest one left). The restored task then gets a fresh id, so that
    // neither task nor its steps end up on the other one.
    if (findTask(doc, id).found()) {
        id = newTaskId(doc);
        task.insert(QLatin1String("id"), id);
    }

    QJsonArray tasks = docrules::tasksOf(lists.value(m_undoListKey).toObject());
    // The list may have shrunk since. With a remembered index of 5 and 3 tasks left, the task goes
    // in at 3, the end; an index below 1 becomes 0.
    int at = qMin(m_undoIndex, int(tasks.size()));
    if (at < 1)
        at = 0;
    tasks.insert(at, task);
    docrules::putTasks(doc, m_undoListKey, tasks);
    docrules::touchList(doc, m_undoListKey);

    QJsonObject steps = doc.value(kSteps).toObject();
    // Uses id as it stands now, so a task that got a fresh id takes its steps along. An entry
    // already stored under that id is not overwritten.
    if (m_undoSteps.isArray() && !m_undoSteps.toArray().isEmpty() && !steps.contains(id)) {
        // Needs the document from before the insertion below, since it compares the restored ids
        // with all step ids found there.
        steps.insert(id, withFreeStepIds(m_undoSteps.toArray(), doc));
        doc.insert(kSteps, steps);
    }
    commit(doc);
    // Comes last because the lines above still read the slot's task, list key, index and steps.
    clearUndo();
    toast(text("已撤销删除", "Deletion undone"));
}
