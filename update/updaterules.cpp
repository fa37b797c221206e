/*
 * Compares versions, checks and builds update addresses, and reduces server or file name text to a
 * form callers can use. The functions share no state, and isNewerVersion() works on the number
 * lists of parseVersion(). Bad input raises no error: a malformed range header, for instance,
 * gives a ContentRange with valid false.
 */
#include "update/updaterules.h"

#include <QRegularExpression>

#include <limits>

namespace updatecore {

QList<quint64> parseVersion(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        t.remove(0, 1);
    QList<quint64> numbers;
    // Empty parts vanish instead of counting as 0, so "1..2" gives 1, 2.
    const QStringList parts = t.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        quint64 value = 0;
        qsizetype i = 0;
        for (; i < part.size() && part.at(i) >= QLatin1Char('0') && part.at(i) <= QLatin1Char('9'); ++i) {
            const quint64 digit = quint64(part.at(i).unicode() - '0');
            // A number too long to hold stays at the largest value.
            value = value > (std::numeric_limits<quint64>::max() - digit) / 10
                ? std::numeric_limits<quint64>::max()
                : value * 10 + digit;
        }
        // Appended even when the part has no leading digit, so "2.beta.3" gives 2, 0 and stops
        // there.
        numbers.append(value);
        if (i < part.size())
            break;
    }
    return numbers;
}

bool isNewerVersion(const QString &candidate, const QString &current)
{
    const QList<quint64> a = parseVersion(candidate);
    const QList<quint64> b = parseVersion(current);
    // The first differing part decides, by number: 1.10 is newer than 1.9, while 1.2 and 1.2.0 are
    // equal and give false.
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const quint64 x = i < a.size() ? a.at(i) : 0;
        const quint64 y = i < b.size() ? b.at(i) : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

bool isInstallerAddress(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString installerFileName(const QUrl &address, const QString &fallbackName)
{
    QString name = address.fileName();
    if (name.isEmpty())
        name = fallbackName;
    if (name.isEmpty())
        name = QStringLiteral("Setup.run");
    if (!name.endsWith(QLatin1String(".run"), Qt::CaseInsensitive))
        name += QLatin1String(".run");
    // Runs after the suffix is added, which holds none of these characters: "a:b" ends as
    // "a_b.run".
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return name;
}

QUrl manifestAddress(const QString &base)
{
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return QUrl(root + QLatin1String("/update.json"));
}

ContentRange parseContentRange(const QByteArray &header)
{
    static const QRegularExpression form(QStringLiteral("^bytes (\\d{1,18})-(\\d{1,18})/(\\d{1,18}|\\*)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(header.trimmed()));
    ContentRange range;
    if (!m.hasMatch())
        return range;
    // 18 digits at most fit in a qint64, so these conversions can't overflow.
    range.first = m.captured(1).toLongLong();
    range.last = m.captured(2).toLongLong();
    range.total = m.captured(3) == QLatin1String("*") ? -1 : m.captured(3).toLongLong();
    // Positions count from 0 and last is inclusive: "bytes 0-99/100" is valid, "bytes 0-100/100"
    // is not.
    range.valid = range.first <= range.last && (range.total < 0 || range.last < range.total);
    return range;
}

QString releaseComment(const QString &version, const QString &fileName)
{
    return QStringLiteral("version=%1 file=%2").arg(version.trimmed(), fileName);
}

} // namespace updatecore
