// One card operation (commit, reload, rebuild) on documents of 100, 1,000 and
// 10,000 tasks, beside one parse plus one serialisation of the same document.

#include "common/docgen.h"
#include "common/expire.h"
#include "common/modelfixture.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/documentkeeper.h"
#include "state/statestore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

const qint64 kNow = ModelFixture::localMs(2026, 3, 11, 10, 0);

QByteArray documentBytes(int tasks)
{
    return QJsonDocument(docgen::document(tasks, kNow)).toJson(QJsonDocument::Compact);
}

// The task model with its keeper and store on the generated document; the store's timer never
// runs inside a benchmark loop, so writes stay pending as they would for 300 ms.
struct Bench
{
    explicit Bench(int tasks) : bytes(documentBytes(tasks)), fixture(bytes, kNow) {}
    OverlayController &model() { return fixture.model(); }
    QString firstOpenTaskId()
    {
        const QJsonArray tasks = fixture.list("work").value("tasks").toArray();
        for (const QJsonValue &t : tasks)
            if (!t.toObject().value("done").toBool())
                return t.toObject().value("id").toString();
        return {};
    }
    void reset()
    {
        fixture.keeper().acceptFromCard(QJsonDocument::fromJson(bytes).object());
        model().load(fixture.doc());
    }
    QByteArray bytes;
    ModelFixture fixture;
};

void BM_ParseAndSerialise(benchmark::State &state)
{
    const QByteArray bytes = documentBytes(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc.toJson(QJsonDocument::Compact));
    }
    state.SetLabel(std::to_string(bytes.size()) + " bytes");
}

void BM_AddTask(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(b.model().addTask(QStringLiteral("Benchmark task")));
}

void BM_ToggleTask(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    const QString id = b.firstOpenTaskId();
    for (auto _ : state)
        b.model().toggleTask(id);
}

void BM_DeleteThenUndo(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    const QString id = b.firstOpenTaskId();
    for (auto _ : state) {
        b.model().deleteTask(id);
        b.model().undoDelete();
    }
    state.SetLabel("two operations per iteration");
}

// The left-over bar's two buttons, each on every left-over task of the day.
void setAllCarry(benchmark::State &state, const QString &mode)
{
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        state.ResumeTiming();
        b.model().setAllCarry(mode);
    }
}

void BM_SetAllCarry(benchmark::State &state) { setAllCarry(state, QStringLiteral("keep")); }
void BM_SetAllAside(benchmark::State &state) { setAllCarry(state, QStringLiteral("shelve")); }

void BM_DayTickRebuild(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        b.fixture.clock().advance(24 * 3600 * 1000);
        b.model().dayTick();
    }
}

void BM_StoreWrite(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        b.model().toggleTask(b.firstOpenTaskId());
        state.ResumeTiming();
        benchmark::DoNotOptimize(b.fixture.fileBytes().size());
    }
    state.SetLabel("serialise with _native and replace data.json (after the debounce)");
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The debounced write as the store's timer starts it: what it costs this (the interface)
// thread, by thread CPU, from the timer until the written document is reported back.
void BM_StoreWriteInterfaceShare(benchmark::State &state)
{
    Bench b(int(state.range(0)));
    core::StateStore &store = *b.fixture.store();
    QTimer *writeTimer = store.findChild<QTimer *>(QStringLiteral("writeTimer"));
    const QString id = b.firstOpenTaskId();
    for (auto _ : state) {
        b.model().toggleTask(id);
        const double start = threadCpuSeconds();
        expire(writeTimer);
        while (store.isDirty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    state.SetLabel("interface thread CPU of one debounced write (budget 4 ms at 10,000 tasks)");
}

} // namespace

#define SIZES ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ParseAndSerialise) SIZES;
BENCHMARK(BM_AddTask) SIZES;
BENCHMARK(BM_ToggleTask) SIZES;
BENCHMARK(BM_DeleteThenUndo) SIZES;
BENCHMARK(BM_SetAllCarry) SIZES;
BENCHMARK(BM_SetAllAside) SIZES;
BENCHMARK(BM_DayTickRebuild) SIZES;
BENCHMARK(BM_StoreWrite) SIZES;
// A fixed count: each write's wall time, mostly on the writer thread, is far above its share here.
BENCHMARK(BM_StoreWriteInterfaceShare) SIZES->UseManualTime()->Iterations(30);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
