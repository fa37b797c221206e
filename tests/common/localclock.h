#pragma once

#include <QtGlobal>

// Local wall-clock times for tests of the day rules.
namespace localclock {

// Local wall-clock time to epoch milliseconds.
qint64 ms(int year, int month, int day, int hour, int minute, int second = 0, int millis = 0);
// Sets the process time zone (TZ) for local-time rules.
void useZone(const char *zone);

} // namespace localclock
