/*
 * Restarts a single-shot timer at every noted change, so a burst leads to one callback, kQuietMs
 * after its last change.
 */
#include "burstmemory.h"

#include <utility>

BurstMemory::BurstMemory(Give give, QObject *parent)
    : QObject(parent)
    , m_give(std::move(give))
    , m_quiet(this)
{
    m_quiet.setObjectName(QStringLiteral("burstMemoryTimer"));
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { m_give(); });
}

void BurstMemory::noteChange()
{
    m_quiet.start();
}
