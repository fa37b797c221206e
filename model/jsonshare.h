#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

// Equality of JSON values that makes use of Qt's implicit sharing. A copy of a
// document shares every part that neither side changed since; such parts are
// equal without being read. Qt's own operator== reads them all (it stops only
// when the two outermost values share their data), which on a document of
// thousands of tasks costs milliseconds for every edit.
namespace jsonshare {

// True when a and b share their data, which makes them equal; false says nothing.
bool sameData(const QJsonObject &a, const QJsonObject &b);
bool sameData(const QJsonArray &a, const QJsonArray &b);

// Shared data for objects and arrays, plain equality for every other value:
// a cheap test whose true means equal and whose false may mean equal too.
bool same(const QJsonValue &a, const QJsonValue &b);

// Exactly a == b, but parts that a and b share are not read.
bool equal(const QJsonObject &a, const QJsonObject &b);
bool equal(const QJsonArray &a, const QJsonArray &b);
bool equal(const QJsonValue &a, const QJsonValue &b);

} // namespace jsonshare
