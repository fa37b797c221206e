#pragma once

#include <QProcess>

// A compositing manager (xcompmgr) on the test display while it lives, so
// that see-through window pixels show what lies below.
class CompositingManager
{
public:
    CompositingManager() = default;
    ~CompositingManager();
    CompositingManager(const CompositingManager &) = delete;
    CompositingManager &operator=(const CompositingManager &) = delete;

    static bool installed();
    bool start();   // false when it could not be started
    void stop();    // it lets go of the display's compositing selection

private:
    QProcess m_process;
};
