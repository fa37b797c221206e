/*
 * Builds a whole state document from one seeded random generator, so a given build repeats its
 * output for the same count, time and seed. The first loop makes the tasks and their steps, the
 * next wraps the tasks into five lists, and twelve week reports and the settings follow by fixed
 * patterns. The draws share one sequence, so adding or removing one changes the tasks generated
 * after it.
 */
#include "docgen.h"

#include <QJsonArray>
#include <QRandomGenerator>

namespace docgen {

namespace {
constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 24 * kHour;
const char *const kKeys[] = {"work", "l1", "l2", "l3", "l4"};
const char *const kNames[] = {"Work", "Home", "Reading", "Errands", "Ideas"};
const char *const kColors[] = {"#FF7156", "#7C9BE8", "#EFB057", "#67BFA0", "#C99AE6"};
const char *const kWords[] = {"call", "write", "review", "plan", "fix", "buy", "read",
                              "send", "check", "draft", "整理", "回复", "准备"};

// The stamp argument is evaluated even when set is false, so a random draw inside it is used up
// either way. Epoch milliseconds fit a double exactly.
QJsonValue stampOrNull(bool set, qint64 ms)
{
    return set ? QJsonValue(double(ms)) : QJsonValue(QJsonValue::Null);
}
} // namespace

QJsonObject document(int taskCount, qint64 nowMs, quint32 seed)
{
    QRandomGenerator rng(seed);
    // Rounds down to midnight UTC, not local midnight: 90000000 (25 hours) loses 3600000 and
    // becomes 86400000.
    const qint64 today0 = nowMs - nowMs % kDay;   // close enough for spreading stamps
    QJsonArray tasksPerList[5];
    QJsonObject steps;
    int stepNo = 1;
    for (int i = 1; i <= taskCount; ++i) {
        const int list = int(rng.bounded(5));
        // 0 to 2879 whole hours back, so just under 120 days at most.
        const qint64 created = nowMs - qint64(rng.bounded(120 * 24)) * kHour;
        // A check of bounded(n) == 0 holds about once in n. Done tasks get no plan, priority or
        // reminder, and a planned task gets no reminder. Of 600 tasks about 200 are done; of the
        // other 400 about 20 are planned and 50 have priority.
        const bool done = rng.bounded(3) == 0;
        const bool plan = !done && rng.bounded(20) == 0;
        const bool prio = !done && rng.bounded(8) == 0;
        const bool remind = !done && !plan && rng.bounded(25) == 0;
        QString text = QStringLiteral("%1 %2 #%3")
                           .arg(QLatin1String(kWords[rng.bounded(13)]),
                                QString::fromUtf8(kWords[rng.bounded(13)]))
                           .arg(i);
        QJsonObject t{{"id", QStringLiteral("t%1").arg(i)},
                      {"text", text},
                      {"done", done},
                      {"prio", prio},
                      {"prioAt", stampOrNull(prio, created + kHour)},
                      {"createdAt", double(created)},
                      {"planOn", stampOrNull(plan, today0 + qint64(1 + rng.bounded(14)) * kDay)},
                      {"completedAt", stampOrNull(done, created + qint64(rng.bounded(48)) * kHour)},
                      {"archivedAt", QJsonValue::Null},
                      {"deferredOn", QJsonValue::Null},
                      {"carriedOn", QJsonValue::Null},
                      {"remindAt", stampOrNull(remind, nowMs + qint64(rng.bounded(6)) * kHour)},
                      {"remindedAt", QJsonValue::Null},
                      {"anchor", ""}};
        // Higher numbers come first in a list, t9 before t4, whatever their random creation times
        // are.
        tasksPerList[list].prepend(t);
        if (rng.bounded(5) == 0) {
            QJsonArray s;
            // Two to four steps. Their ids count on through the whole document, so no two tasks
            // share a step id.
            const int n = 2 + int(rng.bounded(3));
            for (int k = 0; k < n; ++k)
                s.append(QJsonObject{{"id", QStringLiteral("s%1").arg(stepNo++)},
                                     {"text", QStringLiteral("step %1").arg(k + 1)},
                                     {"done", done || rng.bounded(2) == 0},
                                     {"createdAt", double(created + k * 60000)}});
            // Steps are kept outside the task under its id; a task without steps has no entry
            // here.
            steps.insert(t.value("id").toString(), s);
        }
    }
    QJsonObject lists;
    QJsonArray order;
    for (int l = 0; l < 5; ++l) {
        lists.insert(kKeys[l], QJsonObject{{"key", kKeys[l]},
                                           {"name", kNames[l]},
                                           {"color", kColors[l]},
                                           {"lastUsed", 5 - l},
                                           {"tasks", tasksPerList[l]}});
        order.append(kKeys[l]);
    }
    QJsonArray reports;
    for (int r = 0; r < 12; ++r) {
        // Report r starts r weeks before today0: for r = 2 that is 14 days back, with createdAt 7
        // days after the start.
        const qint64 start = today0 - qint64(r) * 7 * kDay;
        reports.append(QJsonObject{
            {"id", QStringLiteral("week:%1:all").arg(r)},
            {"type", "week"},
            {"start", double(start)},
            {"cat", "all"},
            {"catName", "All lists"},
            {"status", "all"},
            {"prio", "all"},
            {"text", QStringLiteral("Week report %1\nDone 12, left 3").arg(r)},
            {"doc", QJsonArray{QJsonObject{{"k", "title"}, {"t", "Week report"}},
                               QJsonObject{{"k", "item"}, {"t", "Did things"}}}},
            {"done", 12},
            {"left", 3},
            {"createdAt", double(start + 7 * kDay)}});
    }
    // The useTick of 6 is one above the highest lastUsed, which is 5 for the first list.
    return QJsonObject{{"lists", lists},
                       {"listOrder", order},
                       {"useTick", 6},
                       {"defaultList", "work"},
                       {"mainList", "work"},
                       {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}, {"mode", "expanded"},
                                           {"dock", "top"}, {"capsule", true}, {"opacity", 96},
                                           {"fontSize", "std"}}},
                       {"carryEnabled", true},
                       {"steps", steps},
                       {"reports", reports},
                       {"doneOpen", QJsonObject{{"work", true}}},
                       {"autoStart", false},
                       {"trayIcon", true}};
}

} // namespace docgen
