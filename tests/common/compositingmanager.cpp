/*
 * Runs xcompmgr as a child process: start() waits only for the launch, while stop() asks it to
 * end, kills it after five seconds, and does nothing when it is not running.
 */
#include "compositingmanager.h"

#include "testdisplay.h"

namespace {
const char kProgram[] = "xcompmgr";
}

CompositingManager::~CompositingManager()
{
    stop();
}

bool CompositingManager::installed()
{
    return hasTool(kProgram);
}

bool CompositingManager::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QString::fromLatin1(kProgram), {});
    return m_process.waitForStarted();
}

void CompositingManager::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
