// Reminders: setting, clearing and firing them.
#include "overlaycontroller.h"

#include "cardcommands.h"
#include "core/clock.h"
#include "dayrules.h"
#include "documentrules.h"

#include <QJsonArray>
#include <QList>
#include <QPair>

#include <cmath>

namespace {

const QLatin1String kRemindAt("remindAt");
const QLatin1String kRemindedAt("remindedAt");

// Whether the document's leftovers bar is on: today's list depends on it.
bool leftoverBarOn(const QJsonObject &doc)
{
    return doc.value(QLatin1String("carryEnabled")).toBool();
}

// Due now: a task of today's list whose reminder of today has come and not fired.
bool reminderDue(const QJsonObject &task, const dayrules::Day &day, bool carryEnabled)
{
    const qint64 at = dayrules::stamp(task, kRemindAt);
    return dayrules::inTodayList(task, day, carryEnabled) && at > 0 && at >= day.today0
        && at <= day.now && dayrules::stamp(task, kRemindedAt) <= 0;
}

} // namespace

bool OverlayController::setRemind(const QString &id, double atMs)
{
    const dayrules::Day day = dayrules::Day::at(m_clock.nowMs());
    // More than a second ahead and before the next local midnight. The next
    // midnight, not today0 + 24 h, so a 23 h or 25 h day ends where it really ends.
    const double at = std::trunc(atMs);
    if (!std::isfinite(at) || at <= double(day.now + 1000) || at >= double(day.tomorrow0))
        return false;

    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found() || !dayrules::inTodayList(ref.task, day, leftoverBarOn(doc)))
        return false;

    QJsonObject task = ref.task;
    task.insert(kRemindAt, at);
    task.insert(kRemindedAt, QJsonValue::Null);
    docrules::putTask(doc, ref, task);
    docrules::touchList(doc, ref.listKey);
    commit(doc);
    return true;
}

void OverlayController::clearRemind(const QString &id)
{
    QJsonObject doc = editableDocument();
    const docrules::TaskRef ref = findTask(doc, id);
    if (!ref.found())
        return;

    QJsonObject task = ref.task;
    task.insert(kRemindAt, QJsonValue::Null);
    task.insert(kRemindedAt, QJsonValue::Null);
    docrules::putTask(doc, ref, task);
    docrules::touchList(doc, ref.listKey);
    commit(doc);
}

void OverlayController::checkReminders()
{
    const dayrules::Day day = dayrules::Day::at(m_clock.nowMs());
    // Runs every 20 s: a look at the index settles the usual case, nothing due.
    const bool maybeDue = m_index.anyTask([&day](const TaskFacts &t) {
        return !t.done && t.remindAt >= day.today0 && t.remindAt <= day.now && t.remindAt > 0
            && t.remindedAt <= 0;
    });
    if (!maybeDue)
        return;
    QJsonObject doc = editableDocument();

    QList<QPair<QString, QString>> fired;   // (id, text) in the order found
    const bool carry = leftoverBarOn(doc);
    const QJsonObject all = docrules::lists(doc);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {   // ascending key order
        QJsonArray tasks = docrules::tasksOf(it.value().toObject());
        bool listFired = false;
        for (int i = 0; i < tasks.size(); ++i) {
            QJsonObject task = tasks.at(i).toObject();
            if (!reminderDue(task, day, carry))
                continue;
            task.insert(kRemindedAt, double(day.now));
            tasks.replace(i, task);
            fired.append({task.value(QLatin1String("id")).toString(),
                          task.value(QLatin1String("text")).toString()});
            listFired = true;
        }
        if (listFired) {
            docrules::putTasks(doc, it.key(), tasks);
            docrules::touchList(doc, it.key());
        }
    }
    if (fired.isEmpty())
        return;

    // One write for all of them, then one notice per reminder.
    commit(doc);
    const QString title = text("待办提醒", "Task reminder");
    for (const auto &[id, taskText] : fired) {
        if (m_commands)
            m_commands->showTrayNotice(title, taskText);
        emit remindRequested(id, taskText);
        setHighlight(id);
    }
}
