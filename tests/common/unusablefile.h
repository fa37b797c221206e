#pragma once

#include <QByteArray>
#include <QString>

// A data.json the program must not use as it is: text that is not a JSON
// object, a FIFO without a writer, a link to /dev/zero, a sparse file of 4 GB.
enum class Unusable { Unreadable, Fifo, LinkToZero, FarTooLarge };

// The broken text an Unreadable file holds.
QByteArray unreadableText();
// Puts one at path (its folder must exist); false when that failed.
bool placeUnusable(Unusable kind, const QString &path);
// Whether what placeUnusable put at path is still there, untouched.
bool unusableInPlace(Unusable kind, const QString &path);
