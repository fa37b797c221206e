/*
 * Keeps the sign-in entry as a small desktop file and answers from that file, with no state held
 * in memory. Registering builds the whole text, with the command quoted for the Exec key, and puts
 * it in place through replaceFileDurably(); unregistering deletes the file. Either way the parser
 * that tells whether the program is registered then reads the file back, and its answer decides
 * the result.
 */
#include "autostart.h"

#include "durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace platform {

QString autostartEntryPath(const QString &name)
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation)
        + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

bool autostartRegistered(const QString &name)
{
    QFile file(autostartEntryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Only the [Desktop Entry] group counts; later groups (actions) do not.
    bool inEntry = false;
    bool sawGroup = false;
    QString type;
    bool hidden = false;
    bool disabled = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inEntry;
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Catches both a line with no = (-1) and one with an empty key (0). Lines in other groups
        // never get here.
        if (eq <= 0)
            return false;   // not a desktop entry file
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
        else if (key == QLatin1String("X-GNOME-Autostart-enabled"))
            disabled = value == QLatin1String("false");
    }
    return sawGroup && type == QLatin1String("Application") && !hidden && !disabled;
}

QString autostartExec(const QString &program)
{
    // Inside a quoted argument ", `, $ and \ take a backslash; the value itself
    // then escapes every backslash once more, and % is doubled (field codes).
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Must follow the loop, so that the backslashes it added are doubled too: a$b becomes a\$b
    // there and a\\$b here, and a single backslash ends up as four.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1String("\" --silent");
}

bool setAutostartRegistered(const QString &name, bool on, const QString &program,
                            const QString &displayName)
{
    const QString path = autostartEntryPath(name);
    if (on) {
        // arg() with two strings fills both places in one pass, so a %2 in the display name stays
        // as text. A newline in the name would begin a new key line, hence the space.
        const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                             "X-GNOME-Autostart-enabled=true\n")
                                  .arg(QString(displayName).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                       autostartExec(program));
        // replaceFileDurably() needs the folder to exist, and a new account may have no autostart
        // folder yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        replaceFileDurably(path, entry.toUtf8(), nullptr);
    } else if (QFileInfo::exists(path)) {
        QFile::remove(path);
    }
    return autostartRegistered(name) == on;
}

} // namespace platform
