/*
 * Builds a temporary folder tree, points this process's environment into it, and restores the
 * earlier values on destruction. Those values are saved before the first qputenv. The environment
 * belongs to the whole process, so homes whose lifetimes overlap must end in reverse order of
 * their making.
 */
#include "testhome.h"

#include <QDir>
#include <QFile>

namespace {
// The destructor restores just these names, so a variable newly set in the constructor must be
// added here too.
const char *const kVars[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                             "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
}

TestHome::TestHome()
    : m_saved(QProcessEnvironment::systemEnvironment())
{
    m_dir.setAutoRemove(true);
    const QString root = m_dir.path();
    for (const char *sub : {"Documents", ".config", ".local/share", ".cache", ".local/state",
                            "runtime", "tmp"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/.local/state").toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
    qputenv("TMPDIR", tempDir().toUtf8());
}

TestHome::~TestHome()
{
    for (const char *name : kVars) {
        const QString key = QString::fromLatin1(name);
        // A variable that was not set before is removed again, since set but empty is not the same
        // as unset.
        if (m_saved.contains(key))
            qputenv(name, m_saved.value(key).toUtf8());
        else
            qunsetenv(name);
    }
}

QString TestHome::path() const { return m_dir.path(); }
QString TestHome::documents() const { return m_dir.path() + "/Documents"; }
QString TestHome::runtimeDir() const { return m_dir.path() + "/runtime"; }
QString TestHome::tempDir() const { return m_dir.path() + "/tmp"; }
QString TestHome::dataDir(const QString &brand) const
{
    return documents() + "/" + brand + "/todo";
}

QProcessEnvironment TestHome::env() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : kVars)
        env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return env;
}
