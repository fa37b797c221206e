#pragma once

#include "core/clock.h"
#include "common/testhome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What every fixture over a document on disk starts from: a temporary home
// with the document as data.json, a clock the test sets and the language
// (English unless told).
class FixtureHome
{
public:
    FixtureHome(const FixtureHome &) = delete;
    FixtureHome &operator=(const FixtureHome &) = delete;

    ManualClock &clock() { return m_clock; }

    // The held document; first task with that id, or {}; a list by its key.
    virtual QJsonObject doc() const = 0;
    QJsonObject task(const QString &id) const;
    QJsonObject list(const QString &key) const;

    // Local wall-clock time to epoch milliseconds.
    static qint64 localMs(int year, int month, int day, int hour, int minute, int second = 0,
                          int ms = 0);
    // Sets the process time zone (TZ) for local-time rules.
    static void useTimeZone(const char *zone);

protected:
    FixtureHome(const QByteArray &document,
                qint64 nowMs,   // -1: Wednesday 2026-03-11 10:00 local
                const QString &language);
    virtual ~FixtureHome();

    // data.json as it is on disk now.
    static QByteArray dataFileBytes();

private:
    TestHome m_home;
    ManualClock m_clock;
};
