/*
 * Puts the language and data.json in place before a derived fixture's constructor body runs, and
 * drops the cached settings at both ends so that the language does not leak into the next fixture.
 * An empty document writes no file. The task and list lookups search whatever doc() returns at
 * that moment.
 */
#include "fixturehome.h"

#include "app/settings.h"
#include "localclock.h"
#include "testfiles.h"
#include "model/documentrules.h"

FixtureHome::FixtureHome(const QByteArray &document, qint64 nowMs, const QString &language)
    : m_clock(nowMs >= 0 ? nowMs : localMs(2026, 3, 11, 10, 0))
{
    qputenv("TESSARY_LANG", language.toUtf8());
    resetSettingsCache();
    if (!document.isEmpty())
        writeFile(dataDir() + "/data.json", document);
}

FixtureHome::~FixtureHome()
{
    qunsetenv("TESSARY_LANG");
    resetSettingsCache();
}

QJsonObject FixtureHome::task(const QString &id) const
{
    return docrules::findTask(doc(), id).task;
}

QJsonObject FixtureHome::list(const QString &key) const
{
    return docrules::lists(doc()).value(key).toObject();
}

QByteArray FixtureHome::dataFileBytes()
{
    return readAll(dataDir() + "/data.json");
}

qint64 FixtureHome::localMs(int year, int month, int day, int hour, int minute, int second,
                            int ms)
{
    return localclock::ms(year, month, day, hour, minute, second, ms);
}

void FixtureHome::useTimeZone(const char *zone)
{
    localclock::useZone(zone);
}
