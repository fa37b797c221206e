#pragma once

#include <QJsonObject>
#include <QString>

// Checks the invariants every writer of the state document keeps: at least one
// list, lists of objects with task arrays of objects, listOrder holding each
// list key once, defaultList/mainList naming lists, win.listKey (when there is
// one) naming a list, and unique string task and step ids. A defaultList that
// named no list in cameIn, the document as it came in, may still name it: no
// writer invents one for a list that is gone. Returns the first broken rule,
// empty when sound.
QString brokenInvariant(const QJsonObject &doc, const QJsonObject &cameIn = {});
