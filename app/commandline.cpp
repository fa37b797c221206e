/*
 * Answers the switches that need nothing but text. Arguments are checked in order and the first
 * match decides, so "--help --version" prints the help; other arguments are passed over.
 */
#include "commandline.h"

namespace commandline {

namespace {

QString helpText(const QString &command)
{
    return QStringLiteral(
               "Usage: %1 [--silent] [--restart-render]\n"
               "A to-do list that stays on the desktop as a small card.\n"
               "A later start brings the running program's main window forward.\n"
               "\n"
               "  --silent          end at once when the program already runs (sign-in start)\n"
               "  --restart-render  wait for the running program to end (its own restart)\n"
               "  --version         print the version and exit\n"
               "  --help            print this help and exit\n")
        .arg(command);
}

} // namespace

std::optional<QString> printOnlyAnswer(const QStringList &args, const QString &command,
                                       const QString &version)
{
    for (int i = 1; i < args.size(); ++i) {
        // The whole argument must match, letter case included. Both values go into one arg call,
        // so a "%2" inside command is not taken for a placeholder.
        if (args.at(i) == QLatin1String("--version"))
            return QStringLiteral("%1 %2\n").arg(command, version);
        if (args.at(i) == QLatin1String("--help"))
            return helpText(command);
    }
    return std::nullopt;
}

} // namespace commandline
