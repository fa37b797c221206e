/*
 * Runs helper programs to completion and reads from the environment what the test command says
 * about the display. An OwnWindowManager is started, then polled with isReady() until openbox's
 * start-up command has created a marker file in the temporary folder; kill() ends it, at the
 * latest from the destructor.
 */
#include "testdisplay.h"

#include <QFile>
#include <QStandardPaths>

bool hasTool(const char *name)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

std::optional<QByteArray> toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished() is also false when the program could not start or outlasts the default
    // time limit.
    if (!p.waitForFinished() || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

bool expectNoWm()
{
    return qEnvironmentVariableIntValue("TODO_EXPECT_NO_WM") == 1;
}

bool expectWm()
{
    // With both variables set to 1, the promise of no window manager wins.
    return !expectNoWm() && qEnvironmentVariableIntValue("TODO_EXPECT_WM") == 1;
}

bool expectNoTray()
{
    return qEnvironmentVariableIntValue("TODO_EXPECT_NO_TRAY") == 1;
}

void useOffscreenWithoutDisplay()
{
    // A platform already chosen through QT_QPA_PLATFORM is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

OwnWindowManager::~OwnWindowManager()
{
    kill();
}

bool OwnWindowManager::start(const QStringList &args)
{
    if (!m_dir.isValid())
        return false;
    m_ready = m_dir.filePath(QStringLiteral("ready"));
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("openbox"),
                    args + QStringList{QStringLiteral("--startup"), QStringLiteral("touch ") + m_ready});
    return m_process.waitForStarted();
}

bool OwnWindowManager::isReady() const
{
    return QFile::exists(m_ready);
}

void OwnWindowManager::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}
