// The real updater against the local update site on 127.0.0.1: each kind of
// manifest answer, downloads broken and resumed, final failures, refusals,
// and the signature check that decides whether a downloaded installer starts.

#include "common/logcapture.h"
#include "common/testhome.h"
#include "update/updater.h"
#include "updatesite.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using updatecore::Updater;
using updatecore::UpdaterSettings;

namespace {

const QString kCurrent = QStringLiteral("1.0.2.1");
const QString kUserAgent = QStringLiteral("PlintockTodo/1.0.2.1");
constexpr qint64 kInstallerSize = 2 * 1024 * 1024;
// Two cuts put 1536 KiB on disk. That must stay below kInstallerSize, 2048 KiB, or the second
// resume would have nothing left to ask for.
constexpr qint64 kCut = 768 * 1024;        // where a broken transfer stops
constexpr qint64 kShortCut = 256 * 1024;   // four of these still leave the file unfinished

const QString kAnotherTask = QStringLiteral("Another update task is running. Please wait.");
const QString kNotVerified =
    QStringLiteral("The installer could not be verified and was deleted. Download it again.");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything an updater said, in order.
struct Recorder
{
    // The arguments keep the order of the signal's parameters, so a test can compare them with a
    // plain list such as {2, kCut}.
    struct Event
    {
        QString name;
        QVariantList args;
    };
    // One list for all signals, not one per signal, so that a test can also check what came before
    // what, as resumesABrokenDownload does with progress and retrying.
    QList<Event> events;

    // Records only what is emitted after construction, so it has to exist before the first call on
    // the updater. The connected lambdas keep this object's address: it must stay where it was
    // built and not be copied or moved in place of the original.
    explicit Recorder(Updater *u)
    {
        const auto add = [this](const char *name, QVariantList args) {
            events.append({QString::fromLatin1(name), std::move(args)});
        };
        QObject::connect(u, &Updater::checked, [add](const QString &json) { add("checked", {json}); });
        QObject::connect(u, &Updater::progress,
                         [add](qint64 r, qint64 t) { add("progress", {r, t}); });
        QObject::connect(u, &Updater::retrying,
                         [add](int a, qint64 r) { add("retrying", {a, r}); });
        QObject::connect(u, &Updater::downloaded, [add](const QString &p, const QString &v, qint64 s) {
            add("downloaded", {p, v, s});
        });
        QObject::connect(u, &Updater::started, [add] { add("started", {}); });
        QObject::connect(u, &Updater::failed,
                         [add](const QString &phase, const QString &m) { add("failed", {phase, m}); });
    }

    // The arguments of each event with this name, in the order they were emitted; an empty list
    // when there was none.
    QList<QVariantList> all(const QString &name) const
    {
        QList<QVariantList> out;
        for (const Event &e : events) {
            if (e.name == name)
                out.append(e.args);
        }
        return out;
    }
    int count(const QString &name) const { return int(all(name).size()); }
    // Any failure counts as an end, also the refusal of a second task while the first download
    // still runs. A test that provokes such a refusal has to wait for "downloaded" instead.
    bool ended() const { return count("downloaded") + count("failed") > 0; }
    // The latest check answer, or an empty object before the first one, so its status then reads
    // as an empty string.
    QJsonObject checkResult() const
    {
        const QList<QVariantList> c = all("checked");
        return c.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(c.last().at(0).toString().toUtf8()).object();
    }
};

// One entry per request, in the order given. A request without a Range header shows up as an empty
// string, which is how the tests write a download from the first byte.
QStringList ranges(const QList<UpdateSite::Request> &requests)
{
    QStringList out;
    for (const UpdateSite::Request &r : requests)
        out.append(r.range);
    return out;
}

QList<UpdateSite::Request> requestsFor(const QList<UpdateSite::Request> &requests, const QString &path)
{
    QList<UpdateSite::Request> out;
    for (const UpdateSite::Request &r : requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

// An open-ended range, from the offset to the end of the file: 786432 gives "bytes=786432-".
QString rangeFrom(qint64 offset) { return QStringLiteral("bytes=%1-").arg(offset); }

// The Range header each download attempt asked for, from the updater's own
// "attempt N offset X" lines: the site may see more requests than attempts,
// as the network layer repeats a request on its own after a dropped connection.
QStringList attemptRanges(const LogCapture &log)
{
    // The greedy part between the quotes takes any address, and the anchor at the end makes the
    // offset the last thing on the line. Changing the wording of the updater's log line breaks the
    // tests that count attempts.
    static const QRegularExpression line(QStringLiteral("updater: download \".*\" attempt \\d+ offset (\\d+)$"));
    QStringList out;
    for (const QString &l : log.lines()) {
        const QRegularExpressionMatch m = line.match(l);
        // Offset 0 becomes an empty string, not "bytes=0-", because an attempt from the start
        // sends no Range header. The list can then be compared directly with what the site saw.
        if (m.hasMatch())
            out.append(m.captured(1) == QLatin1String("0") ? QString() : rangeFrom(m.captured(1).toLongLong()));
    }
    return out;
}

// The ranges the site saw, a repeat of the one before left out.
QStringList withoutRepeats(const QStringList &ranges)
{
    // Only neighbours are merged: "", "", "bytes=786432-", "" becomes "", "bytes=786432-", "". A
    // return to zero after a resume stays visible, but several attempts in a row from zero shrink
    // to one entry, so fourFailuresEndTheDownload does not use this.
    QStringList out;
    for (const QString &r : ranges) {
        if (out.isEmpty() || out.last() != r)
            out.append(r);
    }
    return out;
}

} // namespace

// All tests share one site process, while the home folder is new for each test and each data row.
// A test makes its own updater, and a recorder right after it, as local objects, so both are gone
// before cleanup takes the home away.
class TestUpdater : public QObject
{
    Q_OBJECT

private:
    // Lives from initTestCase to cleanupTestCase; init resets it between tests.
    std::unique_ptr<UpdateSite> m_site;
    // Holds the folder the updater writes to, so a file left by one test cannot be found by the
    // next.
    std::unique_ptr<TestHome> m_home;

    // Usually not there when a test begins: only refusesADownloadFolderOthersCouldUse makes it
    // beforehand, in a form the updater must refuse. In the other download tests the updater has
    // to create it itself.
    QString folder() const { return m_home->runtimeDir() + QStringLiteral("/todo-update"); }

    // Timeouts keep the updater's defaults here. A test that needs a quick timeout sets its own on
    // the copy it gets back.
    UpdaterSettings settings(bool english = true) const
    {
        UpdaterSettings s;
        s.currentVersion = kCurrent;
        s.downloadFolder = folder();
        s.userAgent = kUserAgent;
        s.installerName = QStringLiteral("Todo_Setup.run");
        s.english = english;
        return s;
    }

    // The trusted keys are passed apart from the settings. By default only the site's test key
    // counts, so the site's good installer can be verified; unverifiedInstallerIsDeleted hands in
    // the built-in keys instead.
    std::unique_ptr<Updater> updater(const UpdaterSettings &s,
                                     const QStringList &keys = {UpdateSite::testPublicKey()})
    {
        return std::make_unique<Updater>(s, keys);
    }

    // The name is read from the site's release at the moment of the call, so call it after the
    // site has been set up for the test.
    QString installerPath() const { return folder() + "/" + m_site->release()["name"].toString(); }
    // The site records requests by path, so scheme, host and port are cut off before comparing.
    QString installerUrlPath() const { return QUrl(m_site->release()["url"].toString()).path(); }

    // Check, then download to the end; false when either did not go as planned.
    bool checkAndDownload(Updater *u, Recorder &rec)
    {
        // Needs a recorder that has seen no check and no end of a download yet: both waits below
        // look at totals, and an older event would satisfy them at once.
        u->check(QUrl(m_site->manifestUrl()));
        if (!QTest::qWaitFor([&] { return rec.count("checked") > 0; }, 30000)
            || rec.checkResult()["status"].toString() != QLatin1String("available"))
            return false;
        u->download();
        // A failure ends the wait as well, so a refused download returns false right away instead
        // of using up the 60 seconds.
        return QTest::qWaitFor([&] { return rec.ended(); }, 60000) && rec.count("downloaded") == 1;
    }

private slots:
    void initTestCase()
    {
        // The site is on 127.0.0.1: no proxy of this machine may stand between.
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        m_site = std::make_unique<UpdateSite>(QString(), kInstallerSize);
        QVERIFY2(m_site->isRunning(), "the local update site did not start");
        // The resume tests work with fixed offsets into the file, up to 1536 KiB, so a smaller
        // installer would make their expectations meaningless.
        QVERIFY(m_site->release()["size"].toInteger() >= kInstallerSize);
    }
    void init()
    {
        // QtTest runs this before each data row too. The tests compare exact numbers of requests,
        // which only holds when the site starts from a clean state.
        m_site->reset();
        m_home = std::make_unique<TestHome>();
    }
    void cleanup() { m_home.reset(); }
    void cleanupTestCase() { m_site.reset(); }

    void checkAnswers_data()
    {
        QTest::addColumn<QString>("version");    // published before the check; empty: the site's first
        QTest::addColumn<QString>("manifest");   // the manifest kind
        QTest::addColumn<QString>("fault");      // a fault of the next manifest answer
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("hasAddress");
        QTest::addColumn<QString>("message");

        QTest::newRow("newer version") << "" << "good" << "" << 0 << true << "available" << true << "";
        QTest::newRow("same version") << "1.0.2.1" << "good" << "" << 0 << true << "latest" << true << "";
        // The leading v does not count and the absent fourth part ranks below 1. An older
        // published version is answered with "latest", the same status as an equal one.
        QTest::newRow("v1.0.2 is older") << "v1.0.2" << "good" << "" << 0 << true << "latest" << true << "";
        // Compared as text, "10" would come before "2" and this update would be missed; as
        // numbers, 10 is above 2.
        QTest::newRow("numeric order") << "1.0.10" << "good" << "" << 0 << true << "available" << true << "";
        // An unusable address does not turn the check into an error. The new version is still
        // reported, with an empty downloadUrl, and a later download is what gets refused.
        QTest::newRow("ftp address dropped") << "" << "ftp" << "" << 0 << true << "available" << false << "";
        QTest::newRow("address without host") << "" << "nohost" << "" << 0 << true << "available" << false << "";
        QTest::newRow("no address") << "" << "nourl" << "" << 0 << true << "available" << false << "";
        QTest::newRow("not JSON") << "" << "nonjson" << "" << 0 << true << "error" << false
                                  << "The update manifest is malformed.";
        QTest::newRow("array") << "" << "array" << "" << 0 << true << "error" << false
                               << "The update manifest is malformed.";
        QTest::newRow("no version, in Chinese") << "" << "noversion" << "" << 0 << false << "error" << false
                                                << "新版本信息格式不正确。";
        // The updater has no stored answer that a 304 could stand for, so it is treated as an
        // error like 404 and 500.
        QTest::newRow("HTTP 304") << "" << "good" << "status" << 304 << true << "error" << false
                                  << "The update server returned an unexpected response (HTTP 304).";
        QTest::newRow("HTTP 404") << "" << "good" << "status" << 404 << true << "error" << false
                                  << "The update server returned an unexpected response (HTTP 404).";
        QTest::newRow("HTTP 500, in Chinese") << "" << "good" << "status" << 500 << false << "error" << false
                                              << "更新服务器返回异常（HTTP 500）。";
        QTest::newRow("connection dropped") << "" << "good" << "drop" << 0 << true << "error" << false
                                            << "Cannot reach the update server. Check your network and retry.";
        QTest::newRow("connection dropped, in Chinese") << "" << "good" << "drop" << 0 << false << "error"
                                                        << false << "无法连接更新服务器，请检查网络后重试。";
        QTest::newRow("server silent") << "" << "good" << "stall" << 0 << true << "error" << false
                                       << "Timed out reaching the update server. Try again later.";
        QTest::newRow("server silent, in Chinese") << "" << "good" << "stall" << 0 << false << "error"
                                                   << false << "连接更新服务器超时，请稍后重试。";
    }

    void checkAnswers()
    {
        QFETCH(QString, version);
        QFETCH(QString, manifest);
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(bool, english);
        QFETCH(QString, status);
        QFETCH(bool, hasAddress);
        QFETCH(QString, message);

        // Quotes, markup characters, a line break and Chinese text must come through the manifest
        // and the updater's JSON answer unchanged; escaping or decoding once too often would show
        // here.
        const QString notes = QStringLiteral("Fixes \"quotes\" & <tags>\n第二行");
        const QString publishedAt = QStringLiteral("2026-12-01");
        QUrlQuery publish{{QStringLiteral("version"), version.isEmpty() ? QStringLiteral("1.0.3") : version},
                          {QStringLiteral("notes"), notes},
                          {QStringLiteral("publishedAt"), publishedAt}};
        m_site->control(QStringLiteral("/_control/publish"), publish);
        m_site->setManifest(manifest);
        if (!fault.isEmpty())
            // Some bytes first: a connection closed before any answer is asked again by Qt itself.
            m_site->fault(QStringLiteral("manifest"), fault, 1,
                          QUrlQuery{{QStringLiteral("code"), QString::number(code)},
                                    {QStringLiteral("after"), QStringLiteral("10")}});

        UpdaterSettings s = settings(english);
        s.checkTimeoutMs = 1000;   // the silent server's rows
        const auto u = updater(s);
        Recorder rec(u.get());
        // Created before the check, because the line that announces the check is among those
        // looked for below.
        LogCapture log;
        u->check(QUrl(m_site->manifestUrl()));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("checked"), 1, 30000);

        const QJsonObject release = m_site->release();
        // An error answer carries exactly status, current and message. The other answers have no
        // message but carry version, address, notes and date, and the address is present even when
        // it is empty.
        QJsonObject expected{{"status", status}, {"current", kCurrent}};
        if (status == QLatin1String("error")) {
            expected["message"] = message;
        } else {
            // The version is expected without surrounding blanks but otherwise as published, so
            // "v1.0.2" keeps its v.
            expected["version"] = release["version"].toString().trimmed();
            expected["downloadUrl"] = hasAddress ? release["url"].toString() : QString();
            expected["notes"] = notes;
            expected["publishedAt"] = publishedAt;
        }
        // QJsonObject keeps its keys sorted, so the compact texts are equal whenever the fields
        // are, whatever order they were filled in, and a mismatch prints both answers in full.
        QCOMPARE(QJsonDocument(rec.checkResult()).toJson(QJsonDocument::Compact),
                 QJsonDocument(expected).toJson(QJsonDocument::Compact));
        QVERIFY(status == QLatin1String("error")
                    ? log.contains("updater: check failed: \"" + message + "\"")
                    : log.contains(QStringLiteral("updater: check got \"%1\" %2")
                                       .arg(expected["version"].toString(), status)));

        const QList<UpdateSite::Request> seen = m_site->requests();
        // One request also in the error rows: unlike a download, a failed check is not tried again
        // by the updater.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].path, QStringLiteral("/update.json"));
        QCOMPARE(seen[0].cacheControl, QStringLiteral("no-cache"));
        QCOMPARE(seen[0].userAgent, kUserAgent);
        QVERIFY(log.contains("updater: check \"" + m_site->manifestUrl() + "\""));
    }

    // A check asked for while one runs is dropped without an answer.
    void secondCheckIsDropped()
    {
        const auto u = updater(settings());
        Recorder rec(u.get());
        u->check(QUrl(m_site->manifestUrl()));
        // No event loop runs between the two calls, so the first check cannot have been answered
        // yet and is certain to be still under way.
        u->check(QUrl(m_site->manifestUrl()));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("checked"), 1, 30000);
        // The site's count shows that the second call sent nothing, which the single answer alone
        // would not prove.
        QCOMPARE(requestsFor(m_site->requests(), "/update.json").size(), 1);
        QCOMPARE(rec.count("checked"), 1);
    }

    // Broken twice (every answer is cut after kCut bytes; the third holds
    // fewer), resumed from the bytes on disk each time, to the same file.
    void resumesABrokenDownload()
    {
        // A count of 0 keeps the fault for every answer, where 1 uses it up after one. With a 2
        // MiB file the third answer has 2048 - 1536 = 512 KiB to send, less than the cut, so it
        // arrives whole.
        m_site->fault(QStringLiteral("installer"), QStringLiteral("drop"), 0,
                      QUrlQuery{{QStringLiteral("after"), QString::number(kCut)}});
        const auto u = updater(settings());
        Recorder rec(u.get());
        LogCapture log;
        QVERIFY(checkAndDownload(u.get(), rec));

        const QJsonObject release = m_site->release();
        const qint64 size = release["size"].toInteger();
        const QList<UpdateSite::Request> seen = requestsFor(m_site->requests(), installerUrlPath());
        // The expected requests are the whole file, then "bytes=786432-", then "bytes=1572864-".
        const QStringList asked{QString(), rangeFrom(kCut), rangeFrom(2 * kCut)};
        // The log gives the exact number of attempts. The site's list confirms the headers really
        // sent, with repeats by the network layer taken out.
        QCOMPARE(attemptRanges(log), asked);
        QCOMPARE(withoutRepeats(ranges(seen)), asked);
        // The signal names the attempt about to begin and the bytes already on disk, so the first
        // entry has number 2, not 1.
        QCOMPARE(rec.all("retrying"), (QList<QVariantList>{{2, kCut}, {3, 2 * kCut}}));
        QCOMPARE(rec.all("downloaded"),
                 (QList<QVariantList>{{installerPath(), release["version"].toString(), size}}));
        // The size alone would not reveal bytes written twice or left out where two parts meet;
        // comparing the contents does.
        QCOMPARE(fileBytes(installerPath()), fileBytes(release["path"].toString()));

        // After a resume the progress counts the bytes already on disk.
        bool afterSecondRetry = false;
        // Counts the reports checked in the loop. Without it the test would also pass if no
        // progress came after the second resume.
        int resumedReports = 0;
        for (const Recorder::Event &e : rec.events) {
            if (e.name == "retrying" && e.args.at(0).toInt() == 3)
                afterSecondRetry = true;
            else if (afterSecondRetry && e.name == "progress") {
                // Counted from the resumed part alone, the first report would start near 0 instead
                // of at 1572864 or more. The total must likewise stay the size of the whole file,
                // not of the remainder.
                QVERIFY(e.args.at(0).toLongLong() >= 2 * kCut);
                QCOMPARE(e.args.at(1).toLongLong(), size);
                ++resumedReports;
            }
        }
        QVERIFY(resumedReports > 0);
        QCOMPARE(rec.all("progress").last(), (QVariantList{size, size}));
    }

    // A server that answers a range with the whole file, or with a part that
    // does not start where the file ends: nothing of it is appended, that
    // attempt fails, the partial file goes and the next one starts from zero.
    void startsAgainWhenTheRangeIsNotKept_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("range ignored") << "ignorerange";
        QTest::newRow("part shifted") << "shiftedrange";
    }

    void startsAgainWhenTheRangeIsNotKept()
    {
        QFETCH(QString, fault);
        // The two faults are used up in the order they are set. The first answer breaks after 768
        // KiB, the resume request meets the wrong range, and the third attempt gets an ordinary
        // answer.
        m_site->fault(QStringLiteral("installer"), QStringLiteral("drop"), 1,
                      QUrlQuery{{QStringLiteral("after"), QString::number(kCut)}});
        m_site->fault(QStringLiteral("installer"), fault, 1);
        const auto u = updater(settings());
        Recorder rec(u.get());
        QVERIFY(checkAndDownload(u.get(), rec));

        const QList<UpdateSite::Request> seen = requestsFor(m_site->requests(), installerUrlPath());
        // The last empty entry is the fresh start. It survives withoutRepeats because the range
        // request stands between it and the first one.
        QCOMPARE(withoutRepeats(ranges(seen)), (QStringList{QString(), rangeFrom(kCut), QString()}));
        // Attempt 3 is announced with 0 bytes: the 768 KiB from the first attempt are given up
        // along with the wrong answer.
        QCOMPARE(rec.all("retrying"), (QList<QVariantList>{{2, kCut}, {3, 0}}));
        QCOMPARE(fileBytes(installerPath()), fileBytes(m_site->release()["path"].toString()));
    }

    void fourFailuresEndTheDownload_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<QString>("message");

        // An error page is never kept as part of the installer: nothing to resume from.
        const QStringList fromZero{QString(), QString(), QString(), QString()};
        // Each attempt adds 256 KiB, so the offsets are 0, 262144, 524288 and 786432. After the
        // fourth, 1024 KiB of at least 2048 are there and the download is still incomplete.
        const QStringList resumed{QString(), rangeFrom(kShortCut), rangeFrom(2 * kShortCut),
                                  rangeFrom(3 * kShortCut)};
        // An HTTP error uses up the same four attempts as a broken transfer, also a 404. The
        // difference is only that each attempt begins at zero.
        QTest::newRow("HTTP 500") << "status" << 500 << true << fromZero
                                  << "The installer download failed. Try again later.";
        QTest::newRow("HTTP 404, in Chinese") << "status" << 404 << false << fromZero
                                              << "安装包下载失败，请稍后重试。";
        QTest::newRow("dropped each time") << "drop" << 0 << true << resumed
                                           << "The installer download failed. Try again later.";
        QTest::newRow("stalled each time") << "stall" << 0 << true << resumed
                                           << "The download timed out. Try again later.";
        QTest::newRow("stalled each time, in Chinese") << "stall" << 0 << false << resumed
                                                       << "下载超时，请稍后重试。";
    }

    void fourFailuresEndTheDownload()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        QFETCH(bool, english);
        QFETCH(QStringList, ranges);
        QFETCH(QString, message);

        m_site->fault(QStringLiteral("installer"), fault, 0,
                      QUrlQuery{{QStringLiteral("code"), QString::number(code)},
                                {QStringLiteral("after"), QString::number(kShortCut)}});
        UpdaterSettings s = settings(english);
        s.downloadTimeoutMs = 1000;   // the stalled rows
        const auto u = updater(s);
        Recorder rec(u.get());
        LogCapture log;
        // False could also mean that the check went wrong. The attempts and the failure with the
        // phase "download" compared below show that it was the download.
        QVERIFY(!checkAndDownload(u.get(), rec));

        QCOMPARE(attemptRanges(log), ranges);
        // The fetched column named ranges hides the function of that name, hence the leading
        // colons.
        const QStringList seen = ::ranges(requestsFor(m_site->requests(), installerUrlPath()));
        // Compared as sets, since the site may see repeated requests and the rows from zero hold
        // four equal entries. Number and order of the attempts are already settled by the log.
        QCOMPARE(QSet<QString>(seen.begin(), seen.end()), QSet<QString>(ranges.begin(), ranges.end()));
        QList<QVariantList> attempts;
        // Only the attempt numbers are taken: three announcements for four attempts, as the first
        // one is not announced. The offsets were compared through the log.
        for (const QVariantList &r : rec.all("retrying"))
            attempts.append({r.at(0)});
        QCOMPARE(attempts, (QList<QVariantList>{{2}, {3}, {4}}));
        // One failure for the whole download, after the last attempt, and not one per attempt.
        QCOMPARE(rec.all("failed"), (QList<QVariantList>{{"download", message}}));
        QCOMPARE(rec.count("downloaded"), 0);
        // Even the megabyte collected in the resumed rows is removed once the updater gives up.
        // Hidden files are listed too, so a partial file under a dotted name would be found.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // One update task at a time, also while it waits between two attempts;
    // the task itself goes on undisturbed, and a check meanwhile is dropped.
    void secondDownloadIsRefused_data()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("while transferring") << false;
        QTest::newRow("while waiting to resume") << true;
    }

    void secondDownloadIsRefused()
    {
        QFETCH(bool, broken);
        if (broken)
            m_site->fault(QStringLiteral("installer"), QStringLiteral("drop"), 1,
                          QUrlQuery{{QStringLiteral("after"), QString::number(kCut)}});
        const auto u = updater(settings());
        Recorder rec(u.get());
        u->check(QUrl(m_site->manifestUrl()));
        // The check has to be finished first: only then does download have an address, and only
        // then is a count of one below proof that the later check was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("checked"), 1, 30000);

        // Both kinds of task are asked for, because they are turned down differently: the download
        // with a failure, the check in silence.
        const auto askAgain = [&] {
            u->download();
            u->check(QUrl(m_site->manifestUrl()));
        };
        if (broken) {
            // Run once the retry is announced and its pause has begun.
            QObject::connect(u.get(), &Updater::retrying, u.get(),
                             [&] { QTimer::singleShot(0, u.get(), askAgain); });
            // The connection above is made before this call, so the one retry that the single drop
            // causes cannot be missed.
            u->download();
        } else {
            u->download();
            // Follows download without a turn of the event loop, so the transfer cannot have ended
            // in between.
            askAgain();
        }
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("downloaded"), 1, 60000);

        // Exactly one failure, for the refused download. The running one must not report any, and
        // its file is compared with the original at the end.
        QCOMPARE(rec.all("failed"), (QList<QVariantList>{{"download", kAnotherTask}}));
        QCOMPARE(rec.count("checked"), 1);
        QCOMPARE(requestsFor(m_site->requests(), "/update.json").size(), 1);
        QCOMPARE(fileBytes(installerPath()), fileBytes(m_site->release()["path"].toString()));
    }

    void refusesADownloadWithoutAddress_data()
    {
        QTest::addColumn<bool>("checkFirst");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("before any check")
            << false << true << "The manifest has no installer address. Check for updates first.";
        QTest::newRow("manifest without address")
            << true << true << "The manifest has no installer address. Check for updates first.";
        QTest::newRow("manifest without address, in Chinese")
            << true << false << "清单里没有可用的安装包地址，请先检查更新。";
    }

    void refusesADownloadWithoutAddress()
    {
        QFETCH(bool, checkFirst);
        QFETCH(bool, english);
        QFETCH(QString, message);
        // Matters only to the rows that check first. In the other row no manifest has been read,
        // and the answer is the same.
        m_site->setManifest(QStringLiteral("nourl"));
        const auto u = updater(settings(english));
        Recorder rec(u.get());
        if (checkFirst) {
            u->check(QUrl(m_site->manifestUrl()));
            QTRY_COMPARE_WITH_TIMEOUT(rec.count("checked"), 1, 30000);
        }
        u->download();
        // Read straight after the call, without waiting: the refusal must be emitted before
        // download returns.
        QCOMPARE(rec.all("failed"), (QList<QVariantList>{{"download", message}}));
        QVERIFY(requestsFor(m_site->requests(), installerUrlPath()).isEmpty());
    }

    // The installer is started from its folder: a folder that another could
    // reach or that is not a real folder of ours is not used.
    void refusesADownloadFolderOthersCouldUse_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("folder open to others") << false;
        QTest::newRow("link to a folder") << true;
    }

    void refusesADownloadFolderOthersCouldUse()
    {
        QFETCH(bool, link);
        const QString elsewhere = m_home->path() + QStringLiteral("/elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        // The folder outside is open to its owner alone, so in the link row nothing but the link
        // itself can be the reason for the refusal.
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (link) {
            QVERIFY(QFile::link(elsewhere, folder()));
        } else {
            QVERIFY(QDir().mkpath(folder()));
            // A real folder in the right place, but with read and search rights for others, which
            // is what this row must fail on.
            QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                        | QFile::ReadOther | QFile::ExeOther));
        }
        const auto u = updater(settings());
        Recorder rec(u.get());
        QVERIFY(!checkAndDownload(u.get(), rec));
        QCOMPARE(rec.all("failed"),
                 (QList<QVariantList>{{"download", "Cannot write the installer to the local folder."}}));
        // The folder is judged before anything is fetched, so the site gets no request for the
        // installer, and in the link row nothing lands in the folder behind the link.
        QVERIFY(requestsFor(m_site->requests(), installerUrlPath()).isEmpty());
        QCOMPARE(QDir(elsewhere).entryList(QDir::Files), QStringList());
    }

    void installWithoutDownload_data()
    {
        QTest::addColumn<bool>("downloadThenCheck");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing downloaded") << false << true << "The installer is missing. Download it again.";
        QTest::newRow("nothing downloaded, in Chinese") << false << false << "安装包不存在，请重新下载。";
        QTest::newRow("a new check forgets the download")
            << true << true << "The installer is missing. Download it again.";
    }

    void installWithoutDownload()
    {
        QFETCH(bool, downloadThenCheck);
        QFETCH(bool, english);
        QFETCH(QString, message);
        const auto u = updater(settings(english));
        Recorder rec(u.get());
        if (downloadThenCheck) {
            QVERIFY(checkAndDownload(u.get(), rec));
            u->check(QUrl(m_site->manifestUrl()));
            // Waits for 2, because checkAndDownload has already recorded the first answer. The
            // second check finds the same version and still makes the updater forget the file.
            QTRY_COMPARE_WITH_TIMEOUT(rec.count("checked"), 2, 30000);
        }
        u->install();
        QCOMPARE(rec.all("failed"), (QList<QVariantList>{{"install", message}}));
        QCOMPARE(rec.count("started"), 0);
    }

    // Whatever is wrong with the installer's signature, it is deleted, never run.
    void unverifiedInstallerIsDeleted_data()
    {
        QTest::addColumn<QString>("installer");
        QTest::addColumn<bool>("testKeyTrusted");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("tampered") << "tampered" << true << true << kNotVerified;
        QTest::newRow("unsigned") << "unsigned" << true << true << kNotVerified;
        QTest::newRow("signature of another file") << "otherfile" << true << true << kNotVerified;
        QTest::newRow("signed for another version") << "wrongversion" << true << true << kNotVerified;
        QTest::newRow("signed under another name") << "wrongname" << true << true << kNotVerified;
        // The installer itself is the good one that verifiedInstallerStarts runs; only the list of
        // trusted keys differs, so the key alone decides.
        QTest::newRow("signed by a key this build does not trust") << "good" << false << true << kNotVerified;
        QTest::newRow("tampered, in Chinese") << "tampered" << true << false
                                              << "安装包未能通过校验，已被删除，请重新下载。";
    }

    void unverifiedInstallerIsDeleted()
    {
        QFETCH(QString, installer);
        QFETCH(bool, testKeyTrusted);
        QFETCH(bool, english);
        QFETCH(QString, message);
        m_site->setInstaller(installer);
        const auto u = updater(settings(english), testKeyTrusted ? QStringList{UpdateSite::testPublicKey()}
                                                                 : updatecore::builtInTrustedKeys());
        Recorder rec(u.get());
        // The download succeeds in all these rows: a bad signature is not noticed until install.
        QVERIFY(checkAndDownload(u.get(), rec));
        const QString path = installerPath();
        // Shows that the file was there, so that its absence further down is the work of install.
        QVERIFY(QFile::exists(path));

        u->install();
        QCOMPARE(rec.all("failed"), (QList<QVariantList>{{"install", message}}));
        QCOMPARE(rec.count("started"), 0);
        QVERIFY(!QFile::exists(path));
        // The tests' installer writes this marker when it runs, as verifiedInstallerStarts relies
        // on.
        QVERIFY(!QFile::exists(UpdateSite::markerOf(path)));
        // Nothing is left that a second try could start.
        u->install();
        QCOMPARE(rec.all("failed").last().at(1).toString(),
                 english ? QStringLiteral("The installer is missing. Download it again.")
                         : QStringLiteral("安装包不存在，请重新下载。"));
    }

    // A verified installer runs detached from its own folder, executable by its owner only,
    // told the program's language whatever the environment says.
    void verifiedInstallerStarts_data()
    {
        // The environment names the opposite language in both rows. If the installer merely
        // inherited it, the marker would show the wrong one.
        QTest::addColumn<bool>("english");
        QTest::addColumn<QByteArray>("environment");
        QTest::newRow("english over a Chinese switch") << true << QByteArray("zh");
        QTest::newRow("chinese over an English switch") << false << QByteArray("en");
    }
    void verifiedInstallerStarts()
    {
        QFETCH(bool, english);
        QFETCH(QByteArray, environment);
        const QByteArray before = qgetenv("TESSARY_LANG");
        const bool hadBefore = qEnvironmentVariableIsSet("TESSARY_LANG");
        qputenv("TESSARY_LANG", environment);
        // Runs on every way out, also when a failed check returns early. An unset variable is
        // removed again and not left behind as an empty one.
        const auto restore = qScopeGuard([&] {
            if (hadBefore)
                qputenv("TESSARY_LANG", before);
            else
                qunsetenv("TESSARY_LANG");
        });
        const auto u = updater(settings(english));
        Recorder rec(u.get());
        LogCapture log;
        QVERIFY(checkAndDownload(u.get(), rec));
        const QString path = installerPath();

        u->install();
        QCOMPARE(rec.count("failed"), 0);
        QCOMPARE(rec.count("started"), 1);
        QVERIFY(log.contains("updater: install \"" + path + "\""));
        // The bits are read after install. The owner must be able to execute the file, and group
        // and others must have no right to it at all.
        const QFile::Permissions perms = QFileInfo(path).permissions();
        QVERIFY(perms & QFile::ExeOwner);
        QCOMPARE(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                          | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(QFileInfo(folder()).permissions()
                     & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());

        // The installer is a separate process, so "started" says nothing about how far it has
        // come; the marker appears some time later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(UpdateSite::markerOf(path)), 30000);
        const QString marker = QString::fromUtf8(fileBytes(UpdateSite::markerOf(path)));
        // The marker reports what the installer saw: the release's version, the download folder as
        // working directory, no arguments, and the language from the settings, so "lang=en" in the
        // row whose environment said zh.
        QCOMPARE(marker, QStringLiteral("version=%1\ncwd=%2\nargs=0\nlang=%3\n")
                             .arg(m_site->release()["version"].toString(), folder(),
                                  english ? QStringLiteral("en") : QStringLiteral("zh")));
    }
};

// No window is needed, only an event loop for network, timers and signals, so the test also runs
// without a display.
QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
