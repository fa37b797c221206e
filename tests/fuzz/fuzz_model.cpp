// Input: one byte choosing the operation, one choosing its target, then the
// document text. Any document, repaired as the controller repairs what comes
// in, must load, survive the operation with its invariants intact, and load
// again; a commit leaves every key that no card operation writes as it was.

#include "common/invariants.h"
#include "common/memoryhost.h"
#include "core/clock.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>

namespace {

// The n-th task id of the document (any list), or a made-up one.
QString pickTaskId(const QJsonObject &doc, int n)
{
    QStringList ids;
    const QJsonObject lists = doc.value("lists").toObject();
    for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
        for (const QJsonValue &t : it.value().toObject().value("tasks").toArray())
            ids << t.toObject().value("id").toString();
    return ids.isEmpty() ? QStringLiteral("t1") : ids.at(n % ids.size());
}

QString pickListKey(const QJsonObject &doc, int n)
{
    const QStringList keys = doc.value("lists").toObject().keys();
    return keys.isEmpty() ? QStringLiteral("work") : keys.at(n % keys.size());
}

QString pickStepId(const QJsonObject &doc, const QString &taskId, int n)
{
    const QJsonArray steps = doc.value("steps").toObject().value(taskId).toArray();
    return steps.isEmpty() ? QStringLiteral("s1")
                           : steps.at(n % steps.size()).toObject().value("id").toString();
}

void runOperation(OverlayController &m, const QJsonObject &doc, int op, int target, qint64 now)
{
    const QString id = pickTaskId(doc, target);
    const QString key = pickListKey(doc, target);
    switch (op % 24) {
    case 0: m.addTask(QStringLiteral("new task")); break;
    case 1: m.addPlanTask(QStringLiteral("plan"), double(now + 86400000.0 * (target % 9))); break;
    case 2: m.toggleTask(id); break;
    case 3: m.togglePrio(id); break;
    case 4: m.renameTask(id, QStringLiteral("renamed")); break;
    case 5: m.deleteTask(id); break;
    case 6: m.deleteTask(id); m.undoDelete(); break;
    case 7: m.deletePlanTask(id); break;
    case 8: m.setCarry(id, target % 2 ? QStringLiteral("keep") : QStringLiteral("shelve")); break;
    case 9: m.setAllCarry(target % 2 ? QStringLiteral("keep") : QStringLiteral("shelve")); break;
    case 10: m.setCarryEnabled(target % 2); break;
    case 11: m.switchList(key); break;
    case 12: m.createList(QStringLiteral("List %1").arg(target), QString()); break;
    case 13: m.renameList(key, QStringLiteral("Renamed")); break;
    case 14: m.recolorList(key, QStringLiteral("#123456")); break;
    case 15: m.deleteList(key); break;
    case 16: m.addStep(id, QStringLiteral("step")); break;
    case 17: m.toggleStep(id, pickStepId(doc, id, target)); break;
    case 18: m.deleteStep(id, pickStepId(doc, id, target)); break;
    case 19: m.renameStep(id, pickStepId(doc, id, target), QStringLiteral("s")); break;
    case 20: m.setRemind(id, double(now + 60000)); break;
    case 21: m.clearRemind(id); break;
    case 22: m.setDoneOpen(target % 2); break;
    case 23: m.setFontSize(QStringLiteral("lg")); break;
    }
}

// The document keys some card operation writes; a commit rewrites no other.
bool otherKeysKept(const QJsonObject &before, const QJsonObject &after)
{
    static const QStringList written = {
        "lists", "listOrder", "useTick", "defaultList", "mainList", "win", "page",
        "reportCat", "doneOpen", "carryEnabled", "steps"};
    for (const QString &key : before.keys() + after.keys())
        if (!written.contains(key) && before.value(key) != after.value(key))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_model";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size < 2)
        return 0;

    const qint64 now = 1773219600000;   // a Wednesday morning in March 2026
    ManualClock clock(now);
    const QJsonObject cameIn = QJsonDocument::fromJson(QByteArray(
                                   reinterpret_cast<const char *>(data + 2), int(size - 2)))
                                   .object();
    // Repaired where it comes in, as the controller repairs it.
    QJsonObject before = cameIn;
    docrules::repair(before);
    MemoryHost host(before);
    QJsonObject repairedAgain = before;
    if (docrules::repair(repairedAgain))
        abort();   // a repaired document needs no second repair

    OverlayController model(host, nullptr, clock, data[1] & 1);
    runOperation(model, before, data[0], data[1] >> 1, now);
    model.dayTick();

    if (host.acceptCount() > 0) {
        const QString broken = brokenInvariant(host.currentDocument(), cameIn);
        if (!broken.isEmpty()) {
            fprintf(stderr, "invariant broken after operation %d: %s\n", data[0] % 24,
                    qPrintable(broken));
            abort();
        }
        if (!otherKeysKept(before, host.currentDocument())) {
            fprintf(stderr, "operation %d rewrote a key it does not write\n", data[0] % 24);
            abort();
        }
        // One card operation drops one task at most: only a deleted list
        // that held tasks is worth a backup.
        const QString key = pickListKey(before, data[1] >> 1);
        const bool listWithTasksGone = data[0] % 24 == 15
            && !docrules::tasksOf(docrules::lists(before).value(key).toObject()).isEmpty()
            && !docrules::lists(host.currentDocument()).contains(key);
        if (docrules::dropsMuch(before, host.currentDocument()) != listWithTasksGone) {
            fprintf(stderr, "operation %d: a backup %s\n", data[0] % 24,
                    listWithTasksGone ? "missing" : "not needed");
            abort();
        }
    }
    // The result reads back as the same document and loads again.
    const QByteArray text = QJsonDocument(host.currentDocument()).toJson(QJsonDocument::Compact);
    MemoryHost again(QJsonDocument::fromJson(text).object());
    if (host.acceptCount() > 0 && again.currentDocument() != host.currentDocument())
        abort();
    OverlayController reloaded(again, nullptr, clock, true);
    return 0;
}
