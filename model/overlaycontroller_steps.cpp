// Steps of a task.
#include "overlaycontroller.h"

#include "core/clock.h"
#include "documentrules.h"

#include <QJsonArray>

namespace {

const QLatin1String kSteps("steps");
const QLatin1String kDone("done");
const QLatin1String kId("id");
const QLatin1String kText("text");

// A step whose "done" is missing or no bool reads as open, so one such step makes the answer
// false.
bool allDone(const QJsonArray &steps)
{
    // A plain loop would call an empty array all done. deleteStep needs false here, or deleting
    // the only step would complete the task.
    if (steps.isEmpty())
        return false;
    for (const QJsonValue &s : steps)
        if (!s.toObject().value(kDone).toBool())
            return false;
    return true;
}

// The steps of one task and where a step sits among them.
struct StepRef
{
    QJsonObject steps;   // the document's whole "steps" object
    QJsonArray array;    // the task's steps
    int index = -1;
    bool found() const { return index >= 0; }
};

// The object and the array in the result are copies: a caller changes them and hands them to
// putSteps, or the document stays as it was. Both are filled in even when the step is not found
// and index stays -1.
StepRef findStep(const QJsonObject &doc, const QString &taskId, const QString &stepId)
{
    StepRef ref;
    ref.steps = doc.value(kSteps).toObject();
    ref.array = ref.steps.value(taskId).toArray();
    // A step without a string id reads as an empty id, so an empty stepId would match it.
    if (stepId.isEmpty())
        return ref;
    for (int i = 0; i < ref.array.size(); ++i) {
        if (ref.array.at(i).toObject().value(kId).toString() == stepId) {
            ref.index = i;
            break;
        }
    }
    return ref;
}

// Writes the task's steps back; no steps means no entry.
void putSteps(QJsonObject &doc, QJsonObject steps, const QString &taskId, const QJsonArray &array)
{
    if (array.isEmpty())
        steps.remove(taskId);
    else
        steps.insert(taskId, array);
    doc.insert(kSteps, steps);
}

// Brings the task in line with its steps: complete finishes an open task,
// reopen reopens a done one; a missing task is left alone.
void followSteps(QJsonObject &doc, const docrules::TaskRef &ref, bool complete, bool reopen,
                 qint64 nowMs)
{
    if (!ref.found())
        return;
    QJsonObject task = ref.task;
    const bool done = task.value(kDone).toBool();
    // A task already in the wanted state is not written back. When both flags are false, as after
    // deleting one of several open steps, nothing happens either.
    if (complete && !done)
        docrules::completeTask(task, nowMs);
    else if (reopen && done)
        docrules::reopenTask(task);
    else
        return;
    docrules::putTask(doc, ref, task);
}

} // namespace

// The new step goes last and starts open. The task itself is not looked at again: a done task
// stays done until one of its steps is toggled.
bool OverlayController::addStep(const QString &taskId, const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QJsonObject doc = editableDocument();
    // Without this check the steps would be stored under an id that no task has.
    if (!findTask(doc, taskId).found())
        return false;
    QJsonObject steps = doc.value(kSteps).toObject();
    QJsonArray array = steps.value(taskId).toArray();
    array.append(QJsonObject{{kId, newStepId(doc)},
                             {kText, trimmed},
                             {kDone, false},
                             {QLatin1String("createdAt"), double(m_clock.nowMs())}});
    putSteps(doc, steps, taskId, array);
    commit(doc);
    return true;
}

void OverlayController::toggleStep(const QString &taskId, const QString &stepId)
{
    QJsonObject doc = editableDocument();
    StepRef ref = findStep(doc, taskId, stepId);
    if (!ref.found())
        return;
    QJsonObject step = ref.array.at(ref.index).toObject();
    step.insert(kDone, !step.value(kDone).toBool());
    ref.array.replace(ref.index, step);
    putSteps(doc, ref.steps, taskId, ref.array);

    // Taken from the changed array, and exactly one of the two flags is true. With steps done and
    // open, ticking the second gives all = true and completes the task; unticking either gives
    // false and reopens it. Steps and task go out in one commit.
    const bool all = allDone(ref.array);
    followSteps(doc, findTask(doc, taskId), all, !all, m_clock.nowMs());
    commit(doc);
}

// Passes false for reopen, so a deletion can complete a task but leaves a done one done.
void OverlayController::deleteStep(const QString &taskId, const QString &stepId)
{
    QJsonObject doc = editableDocument();
    StepRef ref = findStep(doc, taskId, stepId);
    if (!ref.found())
        return;
    ref.array.removeAt(ref.index);
    putSteps(doc, ref.steps, taskId, ref.array);
    // Deleting the last open step finishes the task; deleting the only step does not.
    followSteps(doc, findTask(doc, taskId), allDone(ref.array), false, m_clock.nowMs());
    commit(doc);
}

void OverlayController::renameStep(const QString &taskId, const QString &stepId,
                                   const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QJsonObject doc = editableDocument();
    StepRef ref = findStep(doc, taskId, stepId);
    if (!ref.found())
        return;
    QJsonObject step = ref.array.at(ref.index).toObject();
    const QJsonValue current = step.value(kText);
    // An unchanged text ends here, before anything is committed.
    if (current.isString() && current.toString() == trimmed)
        return;
    step.insert(kText, trimmed);
    ref.array.replace(ref.index, step);
    putSteps(doc, ref.steps, taskId, ref.array);
    commit(doc);
}
