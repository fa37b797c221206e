#include "compositingmanager.h"

#include <QStandardPaths>

namespace {
const char kProgram[] = "xcompmgr";
}

CompositingManager::~CompositingManager()
{
    stop();
}

bool CompositingManager::installed()
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(kProgram)).isEmpty();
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
