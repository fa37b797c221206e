#pragma once

#include "update/signature.h"
#include "update/trustedkeys.h"

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace updatecore {

// What an updater is made with, fixed for its life.
struct UpdaterSettings
{
    QString currentVersion;
    QString downloadFolder;   // per user; made 0700 (parents as needed) when a download starts
    QString userAgent;
    QString installerName;    // the file name when the address names none
    bool english = false;     // the language of every message
    int checkTimeoutMs = 15000;
    int downloadTimeoutMs = 20000;   // a transfer that stalls this long is aborted
    int retryPauseMs = 600;
};

// Checks the update manifest, downloads the installer it names (resumed with
// a Range request after a broken transfer, four attempts in all) and starts
// it once its signature is verified. One request, one update task at a time.
class Updater : public QObject
{
    Q_OBJECT
public:
    // trustedKeys: minisign public key texts; installers signed by any other key never start.
    explicit Updater(const UpdaterSettings &settings,
                     const QStringList &trustedKeys = builtInTrustedKeys(),
                     QObject *parent = nullptr);
    ~Updater() override;

    // Reads the manifest at the address; ignored while a request or task runs.
    void check(const QUrl &address);
    // Downloads the installer of the last good check into the download folder.
    void download();
    // Verifies the downloaded installer, then starts it detached.
    void install();

signals:
    void checked(const QString &payloadJson);
    void progress(qint64 received, qint64 total);
    void retrying(int attempt, qint64 received);
    void downloaded(const QString &filePath, const QString &version, qint64 size);
    void started();
    void failed(const QString &phase, const QString &message);

private:
    // What a good manifest announced, and what a download keeps of it.
    struct Release
    {
        QString version;
        QUrl address;
        QString signature;
    };
    struct Download
    {
        Release release;
        QString fileName;
        QString path;
    };

    QString pick(const char *english, const char *chinese) const;
    QNetworkAccessManager *network();
    void onCheckFinished(QNetworkReply *reply);
    void failCheck(const QString &message);
    void startAttempt(int attempt);
    bool acceptsBody(QNetworkReply *reply) const;
    void writeArrived(QNetworkReply *reply);
    void onAttemptProgress(QNetworkReply *reply, qint64 received, qint64 total);
    void onAttemptFinished(QNetworkReply *reply);
    void endTask();
    void fail(const char *phase, const QString &message);
    void failWrite();

    const UpdaterSettings m_settings;
    const QList<PublicKey> m_trusted;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_inFlight;
    Release m_release;      // of the last good check
    Download m_downloaded;  // path empty until a download succeeds

    // The running download task: from download() to success or final failure.
    bool m_taskRunning = false;
    Download m_task;
    int m_attempt = 0;
    qint64 m_offset = 0;
    qint64 m_written = 0;   // bytes of the running attempt's answer kept
    bool m_writeFailed = false;
    std::unique_ptr<QFile> m_file;
    QTimer m_pause;
};

} // namespace updatecore
