#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// The pure rules of updates: version comparison, installer addresses and the
// installer's file name on disk.
namespace updatecore {

// Dotted numbers with an optional leading v: "v1.0.2" gives 1, 0, 2; a part
// with anything after its leading digits ends the list ("2.0-beta" gives 2, 0).
QList<quint64> parseVersion(const QString &text);

// True when candidate is a later version than current (missing parts count as 0).
bool isNewerVersion(const QString &candidate, const QString &current);

// An absolute http or https address with a host, for the installer download.
bool isInstallerAddress(const QUrl &address);

// The name the installer is saved under: the address's last path component,
// else fallbackName, else "Setup.run"; ".run" appended unless it ends so
// (letter case ignored); the characters / \ : * ? " < > | become "_".
QString installerFileName(const QUrl &address, const QString &fallbackName);

// "<base>/update.json", a trailing slash of the base not doubled.
QUrl manifestAddress(const QString &base);

// A Content-Range header of a 206 answer, "bytes FIRST-LAST/TOTAL" (TOTAL may
// be "*"); total is -1 when unknown. valid is false for anything else.
struct ContentRange
{
    bool valid = false;
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = -1;
};
ContentRange parseContentRange(const QByteArray &header);

// The trusted comment a release signature carries: "version=<v> file=<name>".
QString releaseComment(const QString &version, const QString &fileName);

} // namespace updatecore
