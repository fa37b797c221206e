/*
 * Reads, writes and lists files for the tests, and guards a file with chattr's immutable flag.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The check macros return from this function only: after a failure the caller runs on unless it
// checks for that itself.
void writeFile(const QString &path, const QByteArray &data)
{
    QVERIFY2(QDir().mkpath(QFileInfo(path).absolutePath()), qPrintable(path));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

QStringList entries(const QString &folder)
{
    // QDir::System adds FIFOs, sockets and broken links, which would otherwise be left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

Immutable::Immutable(const QString &path)
    : m_path(path)
{
    m_on = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
}

Immutable::~Immutable()
{
    release();
}

void Immutable::release()
{
    if (m_on)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    // Makes a second call, such as the destructor's, do nothing.
    m_on = false;
}
