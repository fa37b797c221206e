#pragma once

#include <QMetaObject>
#include <QTimer>

// Runs a running timer's timeout now, as if its time had come, so that no
// test waits for it. False when the timer is missing or not running.
inline bool expire(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    timer->stop();
    return QMetaObject::invokeMethod(timer, "timeout");
}
