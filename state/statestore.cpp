#include "state/statestore.h"

#include "core/clock.h"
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
#include <QtConcurrent>

#include <functional>
#include <utility>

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

// A durable copy: the only one of what it holds once data.json is replaced.
bool writeCopy(const QString &copy, const QByteArray &bytes, QString *error)
{
    return platform::replaceFileDurably(copy, bytes, error) == platform::ReplaceResult::Ok;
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
    , m_deadlineTimer(this)
    , m_retryTimer(this)
{
    m_writeTimer.setObjectName(QStringLiteral("writeTimer"));
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(kDebounceMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &StateStore::write);
    m_deadlineTimer.setObjectName(QStringLiteral("deadlineTimer"));
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setInterval(kMostWaitMs);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &StateStore::write);
    m_retryTimer.setObjectName(QStringLiteral("retryTimer"));
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &StateStore::write);
    m_writer.setMaxThreadCount(1);
    connect(&m_inFlightWatcher, &QFutureWatcher<WriteOutcome>::finished, this,
            &StateStore::takeOutcome);
}

StateStore::~StateStore()
{
    m_writer.waitForDone();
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
        result.bytes = read.bytes;
        if (isEmptyOrObject(result.bytes) || mendEncoding(result)) {
            removeLeftovers();
        } else {
            keepAside(result, read);
            result.bytes.clear();
        }
        break;
    case platform::ReadStatus::Failed:
        qWarning() << "state store: cannot read" << filePath() << read.error;
        keepAside(result, read);   // a file we cannot even open may still hold the user's tasks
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

// One byte that is not UTF-8 in one task's text must not hide every task: it
// reads as U+FFFD, and the file as it was is copied aside first.
bool StateStore::mendEncoding(LoadResult &result)
{
    QByteArray mended = QString::fromUtf8(result.bytes).toUtf8();
    if (mended == result.bytes || !isEmptyOrObject(mended))
        return false;
    qWarning() << "state store: not all of" << filePath() << "is UTF-8";
    result.keptPath = keepCopyAside(result.bytes);
    result.bytes = std::move(mended);
    result.mended = true;
    return true;
}

// A file that is neither empty nor a JSON object may still hold the user's
// tasks in a form we cannot read: it is moved aside, never overwritten.
void StateStore::keepAside(LoadResult &result, const platform::ReadResult &read)
{
    const QString copy = unusedPath(QStringLiteral(".unreadable-"));
    QString error;
    if (!putAside(copy, read, &error)) {
        qWarning() << "state store: cannot keep unreadable file" << filePath() << error;
        result.outcome = LoadResult::Outcome::CannotKeepAside;
        writeElsewhere();
        return;
    }
    qInfo() << "state store: kept unreadable file as" << copy;
    result.outcome = LoadResult::Outcome::KeptAside;
    result.keptPath = copy;
}

QString StateStore::keepCopyAside(const QByteArray &bytes)
{
    const QString copy = unusedPath(QStringLiteral(".unreadable-"));
    QString error;
    if (!writeCopy(copy, bytes, &error)) {
        qWarning() << "state store: cannot keep a copy of" << filePath() << error;
        writeElsewhere();
        return {};
    }
    qInfo() << "state store: kept a copy of partly unreadable file as" << copy;
    return copy;
}

bool StateStore::putAside(const QString &copy, const platform::ReadResult &read, QString *error)
{
    // A link stays, and so its target until the first write replaces it: what
    // the target holds is copied beside the link.
    if (QFileInfo(filePath()).isSymLink()) {
        if (read.status != platform::ReadStatus::Ok) {
            *error = read.error;
            return false;
        }
        return writeCopy(copy, read.bytes, error);
    }
    QFile file(filePath());
    if (file.rename(copy))
        return true;
    *error = file.errorString();
    return false;
}

// An interrupted write leaves a full copy of the document in a temporary file;
// once data.json has been read they are only clutter. (While data.json cannot
// be read, one of them may be the best copy there is.)
void StateStore::removeLeftovers()
{
    const int removed = platform::removeLeftoverTemporaries(filePath());
    if (removed > 0)
        qInfo() << "state store: removed" << removed << "leftover temporary files";
}

// What is in place stays as it is; the run's edits still reach a file.
void StateStore::writeElsewhere()
{
    m_writePath = unusedPath(QStringLiteral(".session-"));
    qInfo() << "state store: this run writes to" << m_writePath;
}

void StateStore::keepBackupBeforeNextWrite()
{
    m_keepBackup = true;
    // What is due stays due; the backup holds it even when a newer save replaces it.
    m_backupDocument = m_due && m_producer ? m_producer() : QJsonObject();
    m_backupBytes = m_due && !m_producer ? m_pending : QByteArray();
}

void StateStore::save(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    m_pending = bytes;
    m_producer = nullptr;
    schedule();
}

void StateStore::saveDeferred(std::function<QJsonObject()> producer)
{
    if (!producer)
        return;
    m_producer = std::move(producer);
    schedule();
}

// Each save restarts the pause; the deadline runs from the first unsaved one.
void StateStore::schedule()
{
    m_due = true;
    m_writeTimer.start();
    if (!m_deadlineTimer.isActive())
        m_deadlineTimer.start();
}

bool StateStore::flush()
{
    if (!isDirty())
        return true;
    m_retryTimer.stop();
    m_writeTimer.stop();
    m_deadlineTimer.stop();
    waitForWrite();   // the older document lands first
    if (m_due) {
        handOver();
        waitForWrite();
    }
    if (isDirty() && m_unsavedToldFor != m_failure) {
        m_unsavedToldFor = m_failure;
        qWarning() << "state store: changes could not be saved" << m_writePath << m_failure;
    }
    return !isDirty();
}

void StateStore::write()
{
    m_writeTimer.stop();
    m_deadlineTimer.stop();
    if (!m_due)
        return;
    // Never beside the write in progress: an older document must not land last.
    if (m_writing) {
        m_writeWhenDone = true;
        return;
    }
    handOver();
}

void StateStore::handOver()
{
    WriteJob job;
    if (m_producer) {
        // A copy of the document shares its data: taking it costs next to nothing.
        job.document = m_producer();
        m_producer = nullptr;
        if (job.document.isEmpty()) {
            m_due = false;
            return;
        }
    } else {
        job.bytes = std::exchange(m_pending, {});
    }
    job.path = m_writePath;
    if (m_keepBackup) {
        m_keepBackup = false;
        job.backupPath = backupPath();
        job.backupBytes = std::exchange(m_backupBytes, {});
        job.backupDocument = std::exchange(m_backupDocument, {});
    }
    m_due = false;
    m_writeWhenDone = false;
    m_writing = true;
    m_inFlight = QtConcurrent::run(&m_writer, &writeDocument, std::move(job), kMaxDocumentBytes);
    m_inFlightWatcher.setFuture(m_inFlight);
}

void StateStore::takeOutcome()
{
    if (!m_writing || !m_inFlight.isFinished())
        return;   // a flush reported it, and a later write may be under way
    waitForWrite();
    if (m_due && m_writeWhenDone)
        handOver();
}

void StateStore::waitForWrite()
{
    if (!m_writing)
        return;
    m_inFlight.waitForFinished();
    m_writing = false;
    finishWrite(m_inFlight.takeResult());
}

void StateStore::finishWrite(WriteOutcome outcome)
{
    if (outcome.backup == WriteOutcome::Backup::Kept)
        qInfo() << "state store: kept backup" << backupPath();
    else if (outcome.backup == WriteOutcome::Backup::Failed)
        qWarning() << "state store: cannot keep backup" << backupPath() << outcome.backupError;

    const QString &path = outcome.path;
    const QString &error = outcome.error;
    if (outcome.result == platform::ReplaceResult::Ok) {
        m_retryTimer.stop();
        m_retryMs = 0;
        ++m_writeCount;
        const bool recovered = !m_failure.isEmpty();
        if (recovered)
            qInfo() << "state store: saving again after failure";
        m_failure.clear();
        m_failureLogged.clear();
        m_unsavedToldFor.clear();
        qInfo() << "state store: saved" << outcome.size << "bytes to" << path;
        emit written();
        if (recovered)
            emit writeRecovered();
        return;
    }

    // The document stays due with its bytes (a newer save replaces them) and
    // is tried again after a pause that doubles up to about a minute. Each
    // failure is logged once, not on every retry.
    if (!m_due) {
        m_pending = std::move(outcome.unwritten);
        m_producer = nullptr;
        m_due = true;
    }
    const char *phrase = outcome.result == platform::ReplaceResult::OpenFailed ? "cannot open"
                                                                                : "commit failed";
    const QString logged = QLatin1String(phrase) + path + error;
    if (logged != m_failureLogged) {
        m_failureLogged = logged;
        qWarning() << "state store:" << phrase << path << error;
    }
    m_retryMs = m_retryMs == 0 ? kRetryFirstMs : qMin(2 * m_retryMs, kRetryMostMs);
    m_retryTimer.start(m_retryMs);
    if (error != m_failure) {
        m_failure = error;
        emit writeFailed(error);
    }
}

QString StateStore::backupPath() const
{
    return m_writePath + QStringLiteral(".bak");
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
