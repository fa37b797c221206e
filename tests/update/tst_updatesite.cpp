/*
 * Sends real HTTP requests to the local update site and compares the answers with the published
 * installer's bytes. One site serves the whole class; init resets it before each test and each
 * data row, so faults and logged requests do not carry over. A test typically arms a fault through
 * the wrapper, calls fetch, which blocks until the reply has ended, and then checks the Answer
 * and, in places, the site's request log. The expected bytes come from the site's own copy on
 * disk, read once after it has started.
 */
#include "updatesite.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kUserAgent = "PlintockTodo/1.0.2.1";

struct Answer
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    qint64 declared = -1;   // Content-Length, -1 without
    QByteArray body;        // every byte that arrived, also before an error

    // Qt's client may end a body cut short without an error: the length tells.
    bool complete() const
    {
        // With 300000 bytes declared and 200000 received this is false even without an error.
        // Without a declared length only the error can tell.
        return error == QNetworkReply::NoError && (declared < 0 || body.size() == declared);
    }
};

// A GET as the updater makes it, from offset on when offset > 0, given up
// after timeoutMs without data.
Answer fetch(const QString &url, qint64 offset, int timeoutMs = 30000)
{
    // A manager of its own for each call means no connection is reused from an earlier fetch. It
    // owns the reply, so it must outlive the use of it below.
    QNetworkAccessManager network;
    // A proxy set on the machine could otherwise stand between the test and the local site.
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
    request.setRawHeader("Cache-Control", "no-cache");
    // Offset 0 sends no Range header at all, which is why a whole download expects 200 and not
    // 206.
    if (offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + "-");
    // When this time passes without data, Qt aborts the reply with OperationCanceledError, the
    // error that stalled() checks for.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = network.get(request);
    Answer answer;
    // Bytes are taken as they arrive because an abort closes the reply, and what was still unread
    // could then not be fetched. The lambda refers to locals, which stay alive while the loop
    // below runs.
    QObject::connect(reply, &QNetworkReply::readyRead, [&] { answer.body += reply->readAll(); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (reply->isOpen())   // an aborted reply is closed
        answer.body += reply->readAll();
    // Without an HTTP answer the attribute is invalid and toInt() gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    answer.declared = length.isValid() ? length.toLongLong() : -1;
    delete reply;
    return answer;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks like an empty one; the size check in initTestCase()
    // catches that for the installer.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The local update site as Qt's network client sees it, through its wrapper:
// byte ranges, faults with their options, the request log, the test key.
class TestUpdateSite : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UpdateSite> m_site;
    QByteArray m_installer;   // the published installer's bytes

private slots:
    void initTestCase()
    {
        // The size leaves room for the longest cut in the table: resuming at 123457 and dropping
        // after 100000 bytes ends at 223457, well before the end.
        m_site = std::make_unique<UpdateSite>(QString(), 300000);
        QVERIFY2(m_site->isRunning(), "the local update site did not start");
        m_installer = fileBytes(m_site->release()[QLatin1String("path")].toString());
        QVERIFY(m_installer.size() >= 300000);
    }
    void init() { m_site->reset(); }
    // The dot matters: this destroys the wrapper, while the arrow in init() calls the site's own
    // reset.
    void cleanupTestCase() { m_site.reset(); }

    void installer_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<qint64>("from");     // the body is the installer's bytes [from, from + length)
        QTest::addColumn<qint64>("length");   // -1: to its end

        // QtTest runs initTestCase() before it asks for this table, so the installer's real size,
        // which may exceed the 300000 asked for, is known here.
        const qint64 size = m_installer.size();
        QTest::newRow("whole") << "" << 0LL << 0LL << 200 << true << 0LL << -1LL;
        QTest::newRow("resumed") << "" << 0LL << 123457LL << 206 << true << 123457LL << -1LL;
        QTest::newRow("last byte") << "" << 0LL << size - 1 << 206 << true << size - 1 << -1LL;
        // The site answers 200 with the whole file although a range was asked for, so the body
        // starts at 0 and not at the offset.
        QTest::newRow("range ignored") << "ignorerange" << 0LL << 123457LL << 200 << true << 0LL << -1LL;
        // Status and length both look right here; only comparing the bytes shows that the part
        // starts one byte late.
        QTest::newRow("part shifted") << "shiftedrange" << 0LL << 123457LL << 206 << true << 123458LL << -1LL;
        QTest::newRow("dropped") << "drop" << 100000LL << 0LL << 200 << false << 0LL << 100000LL;
        // The drop counts bytes of the answer, not of the file: the body covers offsets 123457 to
        // 223456.
        QTest::newRow("dropped after resuming") << "drop" << 100000LL << 123457LL << 206 << false
                                                << 123457LL << 100000LL;
        // Only size - 123457 bytes are left to send, so the drop point is never reached and the
        // answer is complete.
        QTest::newRow("dropped past the end") << "drop" << size << 123457LL << 206 << true << 123457LL << -1LL;
        QTest::newRow("no length") << "nolength" << 0LL << 0LL << 200 << true << 0LL << -1LL;
    }

    void installer()
    {
        QFETCH(QString, fault);
        QFETCH(qint64, after);
        QFETCH(qint64, offset);
        QFETCH(int, status);
        QFETCH(bool, complete);
        QFETCH(qint64, from);
        QFETCH(qint64, length);

        if (!fault.isEmpty())
            m_site->fault(QStringLiteral("installer"), fault, 1,
                          QUrlQuery{{QStringLiteral("after"), QString::number(after)}});
        const Answer answer = fetch(m_site->release()[QLatin1String("url")].toString(), offset);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.complete(), complete);
        // A length of -1 makes mid() run to the end of the installer.
        QCOMPARE(answer.body, m_installer.mid(from, length));

        // After a drop Qt's client may repeat the request on its own; the
        // answer to that repeat is not passed on.
        const QList<UpdateSite::Request> seen = m_site->requests();
        QVERIFY(!seen.isEmpty());
        // The log must hold exactly one request only where nothing was cut; a drop may add a
        // repeat.
        if (complete)
            QCOMPARE(seen.size(), 1);
        for (const UpdateSite::Request &r : seen) {
            QCOMPARE(r.path, QUrl(m_site->release()[QLatin1String("url")].toString()).path());
            QCOMPARE(r.range, offset > 0 ? "bytes=" + QString::number(offset) + "-" : QString());
            QCOMPARE(r.userAgent, QString::fromLatin1(kUserAgent));
            QCOMPARE(r.cacheControl, QStringLiteral("no-cache"));
        }
        // Only the first entry is checked for its status: the fault was armed for one answer, so a
        // repeat may be answered differently.
        QCOMPARE(seen[0].status, status);
    }

    // A stalled answer sends its first bytes, then nothing until the client gives up.
    void stalled()
    {
        m_site->fault(QStringLiteral("installer"), QStringLiteral("stall"), 1,
                      QUrlQuery{{QStringLiteral("after"), QStringLiteral("65537")}});
        // The first 1000 is the offset, the second the timeout in milliseconds, kept short because
        // the test waits it out.
        const Answer answer = fetch(m_site->release()[QLatin1String("url")].toString(), 1000, 1000);
        QCOMPARE(answer.status, 206);
        QCOMPARE(answer.error, QNetworkReply::OperationCanceledError);
        QCOMPARE(answer.body, m_installer.mid(1000, 65537));
    }

    void beyondTheEnd()
    {
        // The last valid offset is size - 1, so asking from size on is the smallest request that
        // cannot be met.
        const Answer answer = fetch(m_site->release()[QLatin1String("url")].toString(), m_installer.size());
        QCOMPARE(answer.status, 416);
        QVERIFY(answer.error != QNetworkReply::NoError);
    }

    void manifestStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("304") << 304;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }

    void manifestStatus()
    {
        QFETCH(int, code);
        m_site->fault(QStringLiteral("manifest"), QStringLiteral("status"), 1,
                      QUrlQuery{{QStringLiteral("code"), QString::number(code)}});
        QCOMPARE(fetch(m_site->manifestUrl(), 0).status, code);
        QCOMPARE(fetch(m_site->manifestUrl(), 0).status, 200);   // only the next answer
    }

    // The key the wrapper hands out verifies what the site publishes, under
    // the name a download saves it as.
    void testKeyVerifiesTheRelease()
    {
        // The name tests three things: the colon must be replaced on disk, the ampersand must not
        // split the control query, and %41 must stay as text and not turn into A.
        const QJsonObject published = m_site->publish(QStringLiteral("2.0.1"), 5000, QStringLiteral("a:b&c%41.RUN"));
        QCOMPARE(published[QLatin1String("version")].toString(), QStringLiteral("2.0.1"));
        QCOMPARE(published[QLatin1String("name")].toString(), QStringLiteral("a_b&c%41.RUN"));
        const Answer served = fetch(published[QLatin1String("url")].toString(), 0);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body, fileBytes(published[QLatin1String("path")].toString()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile signature(dir.filePath(QStringLiteral("installer.minisig")));
        QVERIFY(signature.open(QIODevice::WriteOnly));
        signature.write(published[QLatin1String("signature")].toString().toUtf8());
        // Closing flushes the buffered signature, which minisign reads from the file next.
        signature.close();

        QProcess minisign;
        minisign.start(QStringLiteral("minisign"),
                       {QStringLiteral("-V"), QStringLiteral("-P"), UpdateSite::testPublicKey(),
                        QStringLiteral("-m"), published[QLatin1String("path")].toString(),
                        QStringLiteral("-x"), signature.fileName()});
        // This also fails when minisign could not be started, for example because it is not on the
        // PATH.
        QVERIFY2(minisign.waitForFinished(10000), "minisign did not run");
        QCOMPARE(minisign.exitCode(), 0);
        // On success minisign prints the signature's trusted comment, so this shows that version
        // and file name are covered by the signature too.
        QVERIFY(minisign.readAllStandardOutput().contains(
            "version=2.0.1 file=" + published[QLatin1String("name")].toString().toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TestUpdateSite)
#include "tst_updatesite.moc"
