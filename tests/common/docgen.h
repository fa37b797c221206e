#pragma once

#include <QJsonObject>
#include <QtGlobal>

// Realistic state documents for benchmarks, fuzz seeds and robustness tests:
// five lists, tasks spread over the last four months (a third done, some with
// priority, plans and reminders), a fifth of the tasks with steps, and reports.
namespace docgen {

QJsonObject document(int taskCount, qint64 nowMs, quint32 seed = 1);

} // namespace docgen
