#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every Qt message while it lives (and replaces any other handler).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;                      // messages in arrival order
    bool contains(const QString &fragment) const;   // any message holds fragment
    int indexOf(const QString &fragment) const;     // first message holding it, or -1
    void clear();

private:
    QtMessageHandler m_previous;
};
