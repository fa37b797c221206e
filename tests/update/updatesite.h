#pragma once

#include "common/nodefixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrlQuery>

// The local update site of tests/fixtures (Node) for one test: started on
// 127.0.0.1 with a free port and a signed test installer published, ended
// with the test. The kinds of manifest, installer and fault are listed at the
// top of tests/fixtures/updatesite.mjs.
class UpdateSite
{
public:
    // One request the site answered (its control paths aside).
    struct Request
    {
        QString path;
        QString range;          // the Range header, empty when none
        QString userAgent;
        QString cacheControl;   // the Cache-Control header, empty when none
        int status = 0;         // the HTTP status it answered
    };

    // Publishes version at start (empty: one above the program's version), an
    // installer of at least size bytes.
    explicit UpdateSite(const QString &version = {}, qint64 size = 0);
    UpdateSite(const UpdateSite &) = delete;
    UpdateSite &operator=(const UpdateSite &) = delete;

    bool isRunning() const { return !m_service.base().isEmpty(); }
    QString base() const { return m_service.base(); }   // the TESSARY_UPDATE_BASE it printed
    QString manifestUrl() const { return base() + QStringLiteral("/update.json"); }

    // A GET of one of its control paths ("/_control/..."), answered as JSON.
    QJsonDocument control(const QString &path, const QUrlQuery &query = {});
    // What is published: version, name (the name a download saves it under),
    // url, manifestUrl, path (the site's own copy), size, signature.
    QJsonObject release();
    // Builds, signs and publishes another installer of at least size bytes. A
    // null addressName keeps "Todo_Setup_<version>.run" as the last component
    // of its address; an empty one makes the address end in "/".
    QJsonObject publish(const QString &version, qint64 size = 0, const QString &addressName = {});
    void setManifest(const QString &kind);
    void setInstaller(const QString &kind);
    // The next count answers (0: every) of target, "manifest" or "installer",
    // given as kind; options: code (status), after (drop, stall), rate (bytes
    // per second, any kind).
    void fault(const QString &target, const QString &kind, int count = 1,
               const QUrlQuery &options = {});
    QList<Request> requests();
    // Faults and requests forgotten, the first release published again.
    void reset();

    // The test key's public key text ("RW..."), the one the installers are signed with.
    static QString testPublicKey();
    // The file a test installer writes when it runs: next to itself, with
    // lines version=, cwd= and args=.
    static QString markerOf(const QString &installerPath) { return installerPath + QStringLiteral(".ran"); }

private:
    NodeFixture m_service;
};
