#pragma once

#include <QJsonObject>
#include <QString>

// Checks the invariants every writer of the state document keeps: at least one
// list, lists of objects with task arrays of objects, listOrder holding each
// list key once, defaultList/mainList/win.listKey naming lists, and unique
// string task and step ids. Returns the first broken rule, empty when sound.
QString brokenInvariant(const QJsonObject &doc);
