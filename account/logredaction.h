#pragma once

#include <QString>

namespace authcore {

// The text with the values that identify a sign-in in flight (query or log
// parameters "state", "code" and "did", any letter case) replaced by
// "redacted"; paths and every other parameter stay as they are.
QString redactForLog(const QString &text);

} // namespace authcore
