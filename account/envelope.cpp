/*
 * Sorts a service reply into one of four kinds, so that callers branch on kind instead of reading
 * raw JSON.
 */
#include "envelope.h"

#include <QJsonValue>

namespace authcore {

QString Envelope::field(const char *name) const
{
    return data.value(QLatin1String(name)).toString();
}

QString Envelope::messageOr(const QString &fallback) const
{
    return message.isEmpty() ? fallback : message;
}

Envelope readEnvelope(bool ok, const QJsonObject &reply)
{
    Envelope e;
    if (!ok)
        return e;
    const QJsonValue code = reply.value(QLatin1String("code"));
    // Only a JSON number counts: a string "0" is a refusal like any other.
    e.code = code.isDouble() ? int(code.toInteger(-1)) : -1;
    e.message = reply.value(QLatin1String("message")).toString().trimmed();
    e.data = reply.value(QLatin1String("data")).toObject();
    // After a network failure code is -1 too, so only kind tells the two apart.
    if (e.code == kCodeOk)
        e.kind = Envelope::Kind::Success;
    else if (e.code == kCodeSignedInElsewhere)
        e.kind = Envelope::Kind::KickedOut;
    else
        e.kind = Envelope::Kind::Refused;
    return e;
}

} // namespace authcore
