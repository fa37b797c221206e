#pragma once

#include <QDateTime>
#include <QtGlobal>

// The one source of "now" for the store, the model and the shell. Tests hand a
// settable clock to the objects they build instead of sleeping.
class Clock
{
public:
    virtual ~Clock();
    virtual qint64 nowMs() const = 0;  // milliseconds since the Unix epoch
    QDateTime now() const;             // the same moment in local time

    static Clock &system();            // the real wall clock
};

// A clock that only moves when told to.
class ManualClock : public Clock
{
public:
    explicit ManualClock(qint64 ms = 0) : m_ms(ms) {}
    qint64 nowMs() const override { return m_ms; }
    void setMs(qint64 ms) { m_ms = ms; }
    void setNow(const QDateTime &t) { m_ms = t.toMSecsSinceEpoch(); }
    void advance(qint64 ms) { m_ms += ms; }

private:
    qint64 m_ms;
};
