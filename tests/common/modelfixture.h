#pragma once

#include "core/clock.h"
#include "common/testhome.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

class AppBridge;
class OverlayController;

// A started controller with its real store and task model on a temporary
// data.json, with a clock the test sets. Text is English unless told.
class ModelFixture
{
public:
    explicit ModelFixture(const QByteArray &document = {},
                          qint64 nowMs = -1,   // -1: Wednesday 2026-03-11 10:00 local
                          const QString &language = QStringLiteral("en"));
    ~ModelFixture();

    OverlayController &model() const;
    AppBridge &bridge() const { return *m_bridge; }
    ManualClock &clock() { return m_clock; }

    QJsonObject doc() const;                         // the controller's current document
    QJsonObject task(const QString &id) const;       // first task with that id, or {}
    QJsonObject list(const QString &key) const;
    QByteArray fileBytes();                          // data.json after flushing the store
    void restart();                                  // a new controller reading data.json

    // Local wall-clock time to epoch milliseconds.
    static qint64 localMs(int year, int month, int day, int hour, int minute, int second = 0,
                          int ms = 0);
    // Sets the process time zone (TZ) for local-time rules.
    static void useTimeZone(const char *zone);

protected:
    // With surfaces the controller also creates its windows (needs a display).
    ModelFixture(const QByteArray &document, qint64 nowMs, const QString &language,
                 bool surfaces);

private:
    void startBridge();
    bool m_surfaces = false;

    TestHome m_home;
    ManualClock m_clock;
    std::unique_ptr<AppBridge> m_bridge;
};
