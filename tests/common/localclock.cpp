/*
 * Times built by ms() depend on the zone in force, so useZone() has to run before it.
 */
#include "localclock.h"

#include <QDateTime>

#include <ctime>

namespace localclock {

qint64 ms(int year, int month, int day, int hour, int minute, int second, int millis)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, millis))
        .toMSecsSinceEpoch();
}

void useZone(const char *zone)
{
    qputenv("TZ", zone);
    ::tzset();
}

} // namespace localclock
