/*
 * Takes an update from manifest to running installer in three calls: check, download and install.
 * A good check fills m_release, download copies it into m_task, and a complete transfer copies
 * that into m_downloaded, which is what install verifies and starts. Network work is asynchronous:
 * each reply's finished signal leads to the next step, and m_pause starts the next attempt after a
 * broken transfer. m_inFlight and m_taskRunning together keep a second request or download from
 * starting. Results leave through signals, with failed checks reported by checked and the other
 * failures by failed.
 */
#include "update/updater.h"

#include "platform/privatedir.h"
#include "update/updaterules.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>

namespace updatecore {
namespace {

// Attempts count from 0, so the last one, 3, is the fourth.
constexpr int kLastAttempt = 3;

// A transfer timeout aborts the reply, which reads as a cancellation.
bool isTimeout(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::TimeoutError || error == QNetworkReply::OperationCanceledError;
}

// Gives 0 when no HTTP answer arrived, since the attribute is then unset.
int httpStatus(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 fileSize(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

Updater::Updater(const UpdaterSettings &settings, const QStringList &trustedKeys, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_trusted(parsePublicKeys(trustedKeys))
{
    // This setting holds for the whole application, not just for this object's requests.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_pause.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, [this] { startAttempt(m_attempt + 1); });
}

Updater::~Updater()
{
    // Cuts the reply off from the handlers here, so nothing it emits during teardown can reach
    // them. m_inFlight is a QPointer and reads as null if the reply is already gone.
    if (m_inFlight)
        m_inFlight->disconnect(this);
}

QString Updater::pick(const char *english, const char *chinese) const
{
    return QString::fromUtf8(m_settings.english ? english : chinese);
}

QNetworkAccessManager *Updater::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}

void Updater::fail(const char *phase, const QString &message)
{
    emit failed(QString::fromLatin1(phase), message);
}

void Updater::failWrite()
{
    fail("download", pick("Cannot write the installer to the local folder.", "无法写入安装包到本地目录。"));
}

void Updater::check(const QUrl &address)
{
    // Between two attempts no reply is in flight, so m_taskRunning is needed as well to cover the
    // pause.
    if (m_inFlight || m_taskRunning)
        return;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(m_settings.checkTimeoutMs);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    QNetworkReply *reply = network()->get(request);
    m_inFlight = reply;
    qInfo() << "updater: check" << address.toString();
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onCheckFinished(reply); });
}

void Updater::onCheckFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_inFlight == reply)
        m_inFlight = nullptr;

    // An HTTP error status also sets a network error; the status tells it apart.
    const int status = httpStatus(reply);
    // A 404 skips this branch and is reported below with its number, while a connection lost after
    // a 200 header is reported here as a network failure.
    if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
        failCheck(isTimeout(reply->error())
                      ? pick("Timed out reaching the update server. Try again later.",
                             "连接更新服务器超时，请稍后重试。")
                      : pick("Cannot reach the update server. Check your network and retry.",
                             "无法连接更新服务器，请检查网络后重试。"));
        return;
    }
    if (status != 200) {
        failCheck(pick("The update server returned an unexpected response (HTTP %1).",
                       "更新服务器返回异常（HTTP %1）。")
                      .arg(status));
        return;
    }

    // Text that is not JSON, or not an object, yields an empty object here, so each such case ends
    // in the empty version test below.
    const QJsonObject manifest = QJsonDocument::fromJson(reply->readAll()).object();
    const QString version = manifest.value(QLatin1String("version")).toString().trimmed();
    if (version.isEmpty()) {
        failCheck(pick("The update manifest is malformed.", "新版本信息格式不正确。"));
        return;
    }
    const QUrl address(manifest.value(QLatin1String("downloadUrl")).toString().trimmed());
    // A refused address is stored as an empty one: the check still reports the version, and
    // download() then declines for want of an address.
    const bool valid = isInstallerAddress(address);
    m_release = {version, valid ? address : QUrl(),
                 manifest.value(QLatin1String("signature")).toString()};
    // A file fetched earlier belongs to the earlier manifest, so install() needs a new download
    // after each good check. A failed check returns before this and leaves both records as they
    // were.
    m_downloaded = {};

    const bool available = isNewerVersion(version, m_settings.currentVersion);
    qInfo() << "updater: check got" << version << (available ? "available" : "latest");
    emit checked(json({
        {QLatin1String("status"), available ? QLatin1String("available") : QLatin1String("latest")},
        {QLatin1String("current"), m_settings.currentVersion},
        {QLatin1String("version"), version},
        {QLatin1String("downloadUrl"), valid ? address.toString() : QString()},
        {QLatin1String("notes"), manifest.value(QLatin1String("notes")).toString()},
        {QLatin1String("publishedAt"), manifest.value(QLatin1String("publishedAt")).toString()},
    }));
}

void Updater::failCheck(const QString &message)
{
    qInfo() << "updater: check failed:" << message;
    emit checked(json({
        {QLatin1String("status"), QLatin1String("error")},
        {QLatin1String("current"), m_settings.currentVersion},
        {QLatin1String("message"), message},
    }));
}

void Updater::download()
{
    if (m_inFlight || m_taskRunning) {
        fail("download", pick("Another update task is running. Please wait.",
                              "已有更新任务正在进行，请稍候。"));
        return;
    }
    if (m_release.address.isEmpty()) {
        fail("download", pick("The manifest has no installer address. Check for updates first.",
                              "清单里没有可用的安装包地址，请先检查更新。"));
        return;
    }
    // The name matters beyond the disk: install() builds the expected trusted comment from it.
    const QString fileName = installerFileName(m_release.address, m_settings.installerName);
    // Only this user may put a file where the installer is started from.
    const QString folder = m_settings.downloadFolder;
    // mkpath makes only the parents; the folder itself is left to makePrivateDir, whose empty
    // result counts as failure.
    const bool folderReady = !folder.isEmpty() && QDir().mkpath(QFileInfo(folder).absolutePath())
        && !platform::makePrivateDir(folder).isEmpty();
    if (!folderReady) {
        failWrite();
        return;
    }
    const QString path = QDir(folder).filePath(fileName);
    // Without this, startAttempt would take the size of a leftover file as its offset and append
    // to old bytes.
    QFile::remove(path);
    m_downloaded = {};
    m_task = {m_release, fileName, path};
    // Set before the first attempt, which may fail at once and clear it again through endTask().
    m_taskRunning = true;
    startAttempt(0);
}

// The size on disk decides how an attempt begins. With 1000 bytes kept, the file is opened for
// appending and the request asks for "bytes=1000-"; with none, it is truncated and the whole file
// is requested.
void Updater::startAttempt(int attempt)
{
    m_attempt = attempt;
    m_offset = fileSize(m_task.path);
    m_writeFailed = false;
    m_written = 0;
    m_file = std::make_unique<QFile>(m_task.path);
    const QIODevice::OpenMode mode = m_offset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                  : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_file->open(mode)) {
        m_file.reset();
        endTask();
        failWrite();
        return;
    }

    QNetworkRequest request(m_task.release.address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(m_settings.downloadTimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    // The bytes as stored: a compressed transfer would not match its length or its ranges.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + "-");
    QNetworkReply *reply = network()->get(request);
    m_inFlight = reply;
    qInfo() << "updater: download" << m_task.release.address.toString() << "attempt" << attempt
            << "offset" << m_offset;
    connect(reply, &QIODevice::readyRead, this, [this, reply] { writeArrived(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, reply](qint64 received, qint64 total) { onAttemptProgress(reply, received, total); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onAttemptFinished(reply); });
}

// Only the installer's bytes go to the file: never an error page, and never
// a whole body after the part already on disk.
bool Updater::acceptsBody(QNetworkReply *reply) const
{
    // With m_offset at 1000, a 206 starting at 1000 is accepted, while a 206 starting at 0 or a
    // plain 200 is not.
    const int status = httpStatus(reply);
    if (status == 206) {
        const ContentRange range = parseContentRange(reply->rawHeader("Content-Range"));
        return range.valid && range.first == m_offset;
    }
    return status == 200 && m_offset == 0;
}

void Updater::writeArrived(QNetworkReply *reply)
{
    if (!reply->isReadable())
        return;   // aborted
    // Read before the tests, so that refused bytes are drained from the reply instead of piling up
    // in it.
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty() || !m_file || m_writeFailed || !acceptsBody(reply))
        return;
    if (m_file->write(bytes) != bytes.size()) {
        // The flag must be set before abort(), which makes the reply finish: onAttemptFinished
        // reads it to give up rather than retry. That handler may have run and reset m_file by the
        // time abort() returns, so nothing after it may use the file.
        m_writeFailed = true;
        reply->abort();
        return;
    }
    m_written += bytes.size();
}

void Updater::onAttemptProgress(QNetworkReply *reply, qint64 received, qint64 total)
{
    // A 206 counts only the part being sent. With 300 bytes on disk, 50 of 700 received is
    // reported as 350 of 1000.
    if (m_offset > 0 && total > 0 && httpStatus(reply) == 206)
        emit progress(received + m_offset, total + m_offset);
    else
        emit progress(received, total);
}

void Updater::onAttemptFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Takes bytes that arrived since the last readyRead. It has to come before the file is closed,
    // and closing flushes the data that fileSize measures below.
    writeArrived(reply);
    if (m_file)
        m_file->close();
    m_file.reset();
    if (m_inFlight == reply)
        m_inFlight = nullptr;

    const QString &path = m_task.path;
    if (m_writeFailed) {
        QFile::remove(path);
        endTask();
        failWrite();
        return;
    }
    const int status = httpStatus(reply);
    const qint64 size = fileSize(path);
    // Nothing of the answer was kept: the next attempt starts from zero.
    const bool rangeIgnored = m_offset > 0 && (status == 200 || (status == 206 && !acceptsBody(reply)));
    // The network layer may read a connection closed mid-body as the end of
    // the answer, without an error: the body must be as long as it said.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 declared = length.isValid() ? length.toLongLong() : -1;
    // For a 5000-byte file resumed at 1000, the answer declares 4000 and m_written must be 4000,
    // not 5000. Without a declared length, this test passes.
    const bool complete = declared < 0 || m_written == declared;
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError && (status == 200 || status == 206) && size > 0
        && !rangeIgnored && complete) {
        // The record is filled and the task ended before the signals go out, so a slot connected
        // to downloaded can call install() straight away.
        m_downloaded = m_task;
        qInfo() << "updater: download finished" << path << size;
        endTask();
        emit progress(size, size);
        emit downloaded(path, m_downloaded.release.version, size);
        return;
    }

    qWarning() << "updater: download failed" << "status" << status << "size" << size << "offset"
               << m_offset << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)
               << (error == QNetworkReply::NoError && !complete
                       ? QStringLiteral("received %1 of %2 bytes").arg(m_written).arg(declared)
                       : reply->errorString());
    if (rangeIgnored)
        QFile::remove(path);   // the next attempt starts from zero
    // An error answer such as a 503 wrote nothing and the file stays, so the next attempt resumes
    // at the same offset.
    if (m_attempt < kLastAttempt) {
        // Names the coming attempt, counted from 1: when attempt 0 fails, the signal carries 2.
        // The size is 0 if the file was just removed.
        emit retrying(m_attempt + 2, fileSize(path));
        m_pause.start(m_settings.retryPauseMs);
        return;
    }
    QFile::remove(path);
    endTask();
    fail("download", isTimeout(error)
                         ? pick("The download timed out. Try again later.", "下载超时，请稍后重试。")
                         : pick("The installer download failed. Try again later.",
                                "安装包下载失败，请稍后重试。"));
}

// Clears only the flag. m_task keeps its values, and onAttemptFinished still reads the path
// through a reference after this call.
void Updater::endTask()
{
    m_taskRunning = false;
}

void Updater::install()
{
    const QString path = m_downloaded.path;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        fail("install", pick("The installer is missing. Download it again.",
                             "安装包不存在，请重新下载。"));
        return;
    }
    // The signature comes from the manifest, and the expected comment from its version and the
    // file name, so an installer signed for another release is refused even though its key is
    // known.
    const Verdict verdict = verifyFile(path, m_downloaded.release.signature, m_trusted,
                                       releaseComment(m_downloaded.release.version,
                                                      m_downloaded.fileName));
    // Every other verdict, an unreadable file included, deletes the download and clears the
    // record, so the next install() asks for a new download.
    if (verdict != Verdict::Verified) {
        qWarning() << "updater: installer not verified" << path << verdictName(verdict);
        QFile::remove(path);
        m_downloaded = {};
        fail("install", pick("The installer could not be verified and was deleted. Download it again.",
                             "安装包未能通过校验，已被删除，请重新下载。"));
        return;
    }
    // The download was written as an ordinary file, and Unix systems will not start it without the
    // execute permission.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The installer tells its outcome in the program's language, whatever the locale says.
    QProcess installer;
    installer.setProgram(path);
    installer.setWorkingDirectory(QFileInfo(path).absolutePath());
    // A process environment set here replaces the inherited one, so it starts as a full copy; with
    // the language alone, the installer would lose variables such as PATH.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_LANG"),
                       m_settings.english ? QStringLiteral("en") : QStringLiteral("zh"));
    installer.setProcessEnvironment(environment);
    // Detached, the installer outlives both this local QProcess and the program. If it does not
    // start, the file and m_downloaded are kept, so install() can be called again without another
    // download.
    if (!installer.startDetached()) {
        fail("install", pick("The installer did not start. The admin prompt may have been cancelled.",
                             "安装程序未能启动，可能取消了管理员权限确认。"));
        return;
    }
    qInfo() << "updater: install" << path;
    emit started();
}

} // namespace updatecore
