#include "logredaction.h"

#include <QRegularExpression>

namespace authcore {

QString redactForLog(const QString &text)
{
    // A parameter begins a query item (after "?", "&" or ";") or a log value
    // (after a space or a quote) and runs to the next delimiter.
    static const QRegularExpression secret(
        QStringLiteral("(^|[?&;\\s\"])(state|code|did)=[^&#;\\s\"]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(secret, QStringLiteral("\\1\\2=redacted"));
    return out;
}

} // namespace authcore
