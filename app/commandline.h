#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The switches that only print and end the program (--version, --help).
namespace commandline {

// The text to print for the first of --version or --help among args (the
// program's own path first, as argv gives it); nothing when neither is there.
std::optional<QString> printOnlyAnswer(const QStringList &args, const QString &command,
                                       const QString &version);

} // namespace commandline
