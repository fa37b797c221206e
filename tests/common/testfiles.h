#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files a test puts in place and reads back.

// The file's bytes; empty when it cannot be read.
QByteArray readAll(const QString &path);
// Writes data to path, making its folder first; a failure fails the running test.
void writeFile(const QString &path, const QByteArray &data);
// Every name in a folder, hidden ones too, sorted.
QStringList entries(const QString &folder);

// Marks a file immutable while it lives (chattr +i): even root can then
// neither replace nor rename it. isOn() says whether that worked.
class Immutable
{
public:
    explicit Immutable(const QString &path);
    ~Immutable();
    Immutable(const Immutable &) = delete;
    Immutable &operator=(const Immutable &) = delete;

    void release();   // mutable again before the guard goes
    bool isOn() const { return m_on; }

private:
    QString m_path;
    bool m_on = false;
};
