#include "state/statestore.h"

#include "app/clock.h"
#include "platform/durablefile.h"
#include "platform/regularfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <functional>

namespace core {
namespace {

constexpr int kProbeMaxDepth = 5;

using Accept = std::function<bool(const QJsonValue &)>;

// Depth first: at each object the keys in `keys` are tried in order before any
// child is visited; children in key order, array elements in index order.
bool findFirst(const QJsonValue &node, int depth, const QStringList &keys, const Accept &accept,
               QJsonValue *found)
{
    if (depth > kProbeMaxDepth)
        return false;
    if (node.isObject()) {
        const QJsonObject object = node.toObject();
        for (const QString &key : keys) {
            const auto it = object.constFind(key);
            if (it != object.constEnd() && accept(*it)) {
                *found = *it;
                return true;
            }
        }
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (findFirst(*it, depth + 1, keys, accept, found))
                return true;
        }
    } else if (node.isArray()) {
        const QJsonArray array = node.toArray();
        for (const QJsonValue &element : array) {
            if (findFirst(element, depth + 1, keys, accept, found))
                return true;
        }
    }
    return false;
}

bool isEmptyOrObject(const QByteArray &content)
{
    if (content.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(content, &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

} // namespace

StateStore::StateStore(const QString &folder, QObject *parent)
    : StateStore(folder, Clock::system(), parent)
{
}

StateStore::StateStore(const QString &folder, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_writePath(filePath())
    , m_clock(clock)
    , m_writeTimer(this)
{
    m_writeTimer.setObjectName(QStringLiteral("writeTimer"));
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kDebounceMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &StateStore::write);
}

QString StateStore::filePath() const
{
    return QDir(m_folder).absoluteFilePath(QStringLiteral("data.json"));
}

LoadResult StateStore::load()
{
    using Outcome = LoadResult::Outcome;
    LoadResult result;
    platform::ReadResult read = platform::readRegularFile(filePath(), kMaxDocumentBytes);
    switch (read.status) {
    case platform::ReadStatus::Missing:
        result.outcome = Outcome::Missing;
        break;
    case platform::ReadStatus::Ok:
        result.outcome = Outcome::Read;
        result.bytes = std::move(read.bytes);
        if (!isEmptyOrObject(result.bytes)) {
            result.bytes.clear();
            keepAside(result);
        }
        break;
    case platform::ReadStatus::Failed:
        qWarning() << "state store: cannot read" << filePath() << read.error;
        keepAside(result);   // a file we cannot even open may still hold the user's tasks
        break;
    case platform::ReadStatus::NotRegularFile:
        result.outcome = Outcome::NotRegularFile;
        qWarning() << "state store: refused" << filePath() << "not a regular file";
        writeElsewhere();
        break;
    case platform::ReadStatus::TooLarge:
        result.outcome = Outcome::TooLarge;
        qWarning() << "state store: refused" << filePath() << "larger than" << kMaxDocumentBytes
                   << "bytes";
        writeElsewhere();
        break;
    }
    result.writePath = m_writePath;
    return result;
}

// A file that is neither empty nor a JSON object may still hold the user's
// tasks in a form we cannot read: it is moved aside, never overwritten.
void StateStore::keepAside(LoadResult &result)
{
    const QString copy = unusedPath(QStringLiteral(".unreadable-"));
    QFile file(filePath());
    if (!file.rename(copy)) {
        qWarning() << "state store: cannot keep unreadable file" << filePath()
                   << file.errorString();
        result.outcome = LoadResult::Outcome::CannotKeepAside;
        writeElsewhere();
        return;
    }
    qInfo() << "state store: kept unreadable file as" << copy;
    result.outcome = LoadResult::Outcome::KeptAside;
    result.keptPath = copy;
}

// What is in place stays as it is; the run's edits still reach a file.
void StateStore::writeElsewhere()
{
    m_writePath = unusedPath(QStringLiteral(".session-"));
    qInfo() << "state store: this run writes to" << m_writePath;
}

void StateStore::save(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending = bytes;
    m_producer = nullptr;
    m_dirty = true;
    m_writeTimer.start();
}

void StateStore::saveDeferred(std::function<QByteArray()> producer)
{
    if (!producer)
        return;
    m_producer = std::move(producer);
    m_dirty = true;
    m_writeTimer.start();
}

void StateStore::flush()
{
    if (!m_dirty)
        return;
    m_writeTimer.stop();
    write();
}

void StateStore::write()
{
    if (!m_dirty)
        return;
    if (m_keepBackup) {
        m_keepBackup = false;
        keepBackup();
    }
    if (m_producer) {
        m_pending = m_producer();
        m_producer = nullptr;
        if (m_pending.isEmpty()) {
            m_dirty = false;
            return;
        }
    }
    m_dirty = false;

    const QString path = m_writePath;
    // A failure here shows up as the system's reason when the file is created.
    QDir().mkpath(QFileInfo(path).absolutePath());

    QString error;
    switch (platform::replaceFileDurably(path, m_pending, &error)) {
    case platform::ReplaceResult::Ok:
        ++m_writeCount;
        qInfo() << "state store: saved" << m_pending.size() << "bytes to" << path;
        emit written();
        break;
    case platform::ReplaceResult::OpenFailed:
        qWarning() << "state store: cannot open" << path << error;
        break;
    case platform::ReplaceResult::CommitFailed:
        qWarning() << "state store: commit failed" << path << error;
        break;
    }
}

QString StateStore::backupPath() const
{
    return m_writePath + QStringLiteral(".bak");
}

// The file as it is on disk, before a write that drops much of it. Without a
// backup the write still goes ahead: the change is the user's own.
void StateStore::keepBackup()
{
    const platform::ReadResult read = platform::readRegularFile(m_writePath, kMaxDocumentBytes);
    if (read.status == platform::ReadStatus::Missing)
        return;
    QString error = read.error;
    if (read.status == platform::ReadStatus::Ok) {
        if (read.bytes.trimmed().isEmpty())
            return;   // nothing to keep, and an older backup is worth more than none
        if (platform::replaceFileDurably(backupPath(), read.bytes, &error)
            == platform::ReplaceResult::Ok) {
            qInfo() << "state store: kept backup" << backupPath();
            return;
        }
    }
    qWarning() << "state store: cannot keep backup" << backupPath() << error;
}

QString StateStore::unusedPath(const QString &suffix) const
{
    const QString base = filePath() + suffix
        + m_clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base;
    for (int n = 2; QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink(); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n);
    return candidate;
}

WindowPreferences StateStore::probeWindowPreferences(const QByteArray &bytes)
{
    WindowPreferences prefs;
    if (bytes.trimmed().isEmpty())
        return prefs;

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "state store: invalid json" << error.errorString();
        return prefs;
    }
    const QJsonValue root = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());

    QJsonValue found;
    if (findFirst(root, 0, {QStringLiteral("pinned"), QStringLiteral("alwaysOnTop")},
                  [](const QJsonValue &v) { return v.isBool(); }, &found)) {
        prefs.pinnedFound = true;
        prefs.pinned = found.toBool();
    }
    if (findFirst(root, 0, {QStringLiteral("opacity")},
                  [](const QJsonValue &v) { return v.isDouble(); }, &found)) {
        prefs.opacityFound = true;
        const double value = found.toDouble();
        prefs.opacity = value <= 1.5 ? value * 100 : value;   // a fraction of one
    }
    return prefs;
}

} // namespace core
