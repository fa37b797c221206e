#pragma once

#include <QString>

// Every message of the task model in its two forms; `english` picks one.
namespace texts {

inline QString pick(bool english, const char *chinese, const char *englishText)
{
    return QString::fromUtf8(english ? englishText : chinese);
}

// Shortens a task text for a toast: more than 12 UTF-16 units become 12 + "…".
QString shortened(const QString &text);

} // namespace texts
