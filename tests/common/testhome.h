#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A throw-away HOME with its own XDG folders. While it lives, this process's
// HOME, XDG_* and TMPDIR point into it; env() gives the same for child processes.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const;          // the HOME folder
    QString documents() const;     // HOME/Documents, what QStandardPaths reports
    QString runtimeDir() const;    // XDG_RUNTIME_DIR, mode 0700
    QString tempDir() const;       // TMPDIR
    QString dataDir(const QString &brand) const;  // Documents/<brand>/todo
    QProcessEnvironment env() const;

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_saved;
};
