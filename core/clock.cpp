/*
 * Provides the shared real clock, built on first use, and derives local date-times from any
 * clock's nowMs().
 */
#include "clock.h"

namespace {
class SystemClock final : public Clock
{
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
};
}

Clock::~Clock() = default;

QDateTime Clock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
