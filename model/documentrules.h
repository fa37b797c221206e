#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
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

// The largest number an id "<prefix><n>" counts with: what the page's script
// reads exactly.
constexpr qint64 kLargestIdNumber = (qint64(1) << 53) - 1;
// n of a name "<prefix><n>" with decimal digits only, 1 <= n <= kLargestIdNumber;
// 0 for any other name.
qint64 idNumber(QStringView name, QChar prefix);
// One more than the largest id number among names (1 when none).
qint64 nextNumber(const QStringList &names, QChar prefix);

// Hands out ids "<prefix><n>" that no name given uses, nor an id handed out
// before: counting on from one more than the largest number, and only past
// kLargestIdNumber from the smallest free one.
class FreshIds
{
public:
    FreshIds(QChar prefix, const QStringList &names);
    QString take();

private:
    QChar m_prefix;
    QSet<QString> m_used;
    qint64 m_next;
};

QString newTaskId(const QJsonObject &doc);
QString newStepId(const QJsonObject &doc);
QString newListKey(const QJsonObject &doc);

// Completes a task: done, completed now, and neither priority nor a reminder kept.
void completeTask(QJsonObject &task, qint64 nowMs);
// Reopens a task: not done, no completion time.
void reopenTask(QJsonObject &task);

// A task object as the model creates it, with all fourteen fields.
QJsonObject newTask(const QString &id, const QString &text, qint64 createdAt, qint64 planOn);

// Why the page would not use this document (its rule: "lists" a non-empty
// object whose every list is an object); empty when it would.
QString unusableReason(const QJsonObject &doc);

// More than this many tasks gone in one change is worth a backup.
constexpr int kFewTasks = 3;
// From before to after, more than kFewTasks tasks (counted by id, wherever
// they went) or a whole list that held tasks are gone.
bool dropsMuch(const QJsonObject &before, const QJsonObject &after);

} // namespace docrules

namespace docrules {

// Restores, on a document that comes in (the file read at start, a page's
// saveState), what the card's rules rely on: lists of objects with task arrays
// of objects, unique string task ids (a renumbered duplicate keeps a copy of
// its steps), unique step ids, a clean listOrder, and defaultList, mainList and
// win.listKey naming lists. A document without lists waits for the card's
// first edit to make the "work" list; a defaultList naming a list that is gone
// stays (deleting a list then says so). A sound document is left as it is;
// true when anything changed.
bool repair(QJsonObject &doc);

} // namespace docrules

namespace docrules {

// Whether a document holds tasks in a form the card cannot use and the first
// write would drop: lists that are not an object, a list that is not an
// object, or tasks that are not an array (an object map from another tool or
// an older format). Null counts as absent.
bool hasUnreadableTasks(const QJsonObject &doc);

} // namespace docrules
