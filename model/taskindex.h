#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <vector>

// What the card's rules read of one task, taken from its JSON object once.
// Nothing here depends on the day or the time zone, so neither re-reads it.
struct TaskFacts
{
    QJsonValue source;        // the task as last read; an equal value needs no re-reading
    bool isObject = false;
    QString id;               // empty when the id is missing or not a string
    QString text;
    bool done = false;
    bool prio = false;
    qint64 prioAt = 0;        // time stamps: 0 when unset, as the rules read them
    qint64 createdAt = 0;
    qint64 planOn = 0;
    qint64 completedAt = 0;
    qint64 archivedAt = 0;
    qint64 deferredOn = 0;
    qint64 carriedOn = 0;
    qint64 remindAt = 0;
    qint64 remindedAt = 0;
    quint16 nullStamps = 0;   // one bit per time stamp stored as JSON null

    static TaskFacts read(const QJsonValue &value);
    // Takes value as the time stamp under key, as read() would; false when key
    // is no time stamp.
    bool setStamp(QLatin1String key, const QJsonValue &value);
    // True when the time stamp under key is stored as JSON null (not missing):
    // an edit that clears it need not look into the task.
    bool storesNull(QLatin1String key) const;
    // True when every fact read from the two tasks is equal, whatever else
    // their objects hold.
    bool sameFacts(const TaskFacts &other) const;
};

// The facts of one list's tasks, in array order.
struct ListFacts
{
    QJsonValue tasksValue;    // the list's "tasks" as last read
    std::vector<TaskFacts> tasks;
    qint64 highestTaskNumber = 0;
};

// The facts of every task of a document, kept up to date from one document to
// the next: a list whose tasks array is unchanged is not looked at, and in a
// changed one only the tasks that changed are read again. Edits on documents
// of thousands of tasks then cost what they change, not what the document holds.
class TaskIndex
{
public:
    struct Location
    {
        QString listKey;
        int index = -1;
    };

    void update(const QJsonObject &doc);
    // The facts of tasks, in order, known by the edit that made this array for
    // list key: the next update meeting this very array takes them unread.
    void expect(const QString &key, const QJsonArray &tasks, std::vector<TaskFacts> facts);

    const ListFacts *list(const QString &key) const;
    // True when some task satisfies test.
    template <typename Test>
    bool anyTask(Test test) const
    {
        for (const ListFacts &facts : m_lists)
            for (const TaskFacts &t : facts.tasks)
                if (test(t))
                    return true;
        return false;
    }
    // First task with this id, lists in ascending key order, tasks in array order.
    Location locate(const QString &id) const;
    // The largest number n of an id "t<n>" (0 when none).
    qint64 highestTaskNumber() const { return m_highestTaskNumber; }
    // Every task is an object with a non-empty string id used once.
    bool idsSound() const { return m_unnamed == 0 && m_repeats == 0; }

    // The "steps" value the step ids were taken from.
    const QJsonValue &stepsValue() const { return m_stepsValue; }
    // The largest number n of a step id "s<n>" in it (0 when none).
    qint64 highestStepNumber() const { return m_highestStepNumber; }

private:
    // The highest step number of one task's entry under "steps".
    struct StepEntry
    {
        QJsonValue array;
        qint64 highest = 0;
    };

    struct Expected
    {
        QString key;
        QJsonArray tasks;
        std::vector<TaskFacts> facts;
    };

    void updateList(ListFacts &facts, const QJsonValue &tasksValue, Expected *expected);
    bool takeExpected(ListFacts &facts, const QJsonValue &tasksValue, Expected &expected);
    static void countHighest(ListFacts &facts);
    void count(const TaskFacts &task, int delta);
    // Entries that share their array with the last "steps" value are not read again.
    void updateSteps(const QJsonValue &steps);
    static StepEntry readSteps(const QJsonValue &array);

    QHash<QString, ListFacts> m_lists;
    Expected m_expected;      // empty key: nothing expected
    QStringList m_keys;       // m_lists' keys, ascending
    QJsonValue m_listsValue;
    // How often each id occurs, kept as tasks come and go: telling whether
    // ids are sound then costs nothing per update.
    QHash<QString, int> m_idCounts;
    int m_unnamed = 0;        // tasks that are no object or have no id
    int m_repeats = 0;        // occurrences of ids beyond their first
    qint64 m_highestTaskNumber = 0;

    QJsonValue m_stepsValue = QJsonValue(QJsonValue::Undefined);
    QHash<QString, StepEntry> m_stepEntries;
    qint64 m_highestStepNumber = 0;
};
