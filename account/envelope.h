#pragma once

#include <QJsonObject>
#include <QString>

// The one reply envelope of every account service endpoint.
namespace authcore {

// A success code.
constexpr int kCodeOk = 0;
// This device's sign-in was replaced by a sign-in on another device.
constexpr int kCodeSignedInElsewhere = 1004;

// What a caller does with a reply: its network branch, the kicked-out
// handling, a refusal, or the payload of a success.
struct Envelope
{
    enum class Kind { NetworkFailure, Success, KickedOut, Refused };

    Kind kind = Kind::NetworkFailure;
    int code = -1;          // a missing or non-numeric code reads as -1
    QString message;        // trimmed
    QJsonObject data;       // empty when missing or not an object

    // A text field of data; empty when missing or not a text.
    QString field(const char *name) const;
    // The service's message, or the caller's own text when it sent none.
    QString messageOr(const QString &fallback) const;
};

// Classifies one answer of HttpClient::get.
Envelope readEnvelope(bool ok, const QJsonObject &reply);

} // namespace authcore
