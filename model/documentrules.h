#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Shared rules over the state document that every card operation uses: the
// default list, the active list, list order, task lookup, new ids, list touch.
// Pure functions on JSON; nothing here holds state.
namespace docrules {

extern const char kDefaultColor[];   // "#FF7156"

QJsonObject lists(const QJsonObject &doc);
QJsonObject win(const QJsonObject &doc);

// Creates the "work" list when the document has none (name by language).
void ensureLists(QJsonObject &doc, bool english);

QString activeListKey(const QJsonObject &doc);
QStringList orderedListKeys(const QJsonObject &doc);

// The tasks of a list, object entries only.
QJsonArray tasksOf(const QJsonObject &list);

// Where a task lives: its list key and index in that list's tasks.
struct TaskRef
{
    QString listKey;
    int index = -1;
    QJsonObject task;
    bool found() const { return index >= 0; }
};

// First task with this id, lists in ascending key order, tasks in array order.
TaskRef findTask(const QJsonObject &doc, const QString &id);

// Writes task back at ref (the list's tasks rebuilt from object entries).
void putTask(QJsonObject &doc, const TaskRef &ref, const QJsonObject &task);
// Replaces a list's tasks array.
void putTasks(QJsonObject &doc, const QString &listKey, const QJsonArray &tasks);
// Replaces a whole list object.
void putList(QJsonObject &doc, const QString &listKey, const QJsonObject &list);

// useTick + 1, copied into the list's lastUsed.
void touchList(QJsonObject &doc, const QString &listKey);

// One more than the largest decimal number after prefix among names.
qint64 nextNumber(const QStringList &names, QChar prefix);
QString newTaskId(const QJsonObject &doc);
QString newStepId(const QJsonObject &doc);
QString newListKey(const QJsonObject &doc);

// Completes a task: done, completed now, and neither priority nor a reminder kept.
void completeTask(QJsonObject &task, qint64 nowMs);
// Reopens a task: not done, no completion time.
void reopenTask(QJsonObject &task);

// A task object as the model creates it, with all fourteen fields.
QJsonObject newTask(const QString &id, const QString &text, qint64 createdAt, qint64 planOn);

} // namespace docrules

namespace docrules {

// Restores the invariants every writer keeps (at least one list, a clean
// listOrder, existing defaultList/mainList/win.listKey, task arrays of objects,
// unique string task and step ids) on a document read from anywhere. A sound
// document is left as it is. A caller that knows the task ids or the steps to
// be sound may spare their checks.
void repair(QJsonObject &doc, bool english, bool checkTaskIds = true, bool checkSteps = true);

} // namespace docrules
