/*
 * Runs HttpClient against a local AccountService that is started afresh for each data row, and
 * checks the Envelope a call ends in, the request the service saw and the lines logged on the way.
 * Calls are asynchronous: answerOf() passes in a callback from Answers, runs the event loop until
 * it is called and returns the envelope, so most tests read as plain sequences. Replies are bent
 * with the service's fault(), and its /_control/ addresses stand for what the user does on the
 * phone or in the browser. A LogCapture has to exist before the call whose lines are checked.
 */
#include "account/httpclient.h"
#include "accountservice.h"
#include "common/logcapture.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace authcore;

// Needed to use the enum as a test data column and in QFETCH; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(authcore::Envelope::Kind)

namespace {

const QString kProduct = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kDevice = QStringLiteral("5a3c1f0e-9b7d-5e21-8c4f-0d6e2a1b7c93");
const QString kUserAgent = QStringLiteral("PlintockTodo/1.0.2.1");

// Calls of one callback, and the envelope of the first.
struct Answers
{
    // Counting goes on after the first call, so that a callback called twice is noticed.
    int calls = 0;
    Envelope first;

    // The lambda holds a pointer to this object, so the object must stay alive and in place until
    // the call has answered.
    HttpClient::EnvelopeCallback callback()
    {
        return [this](const Envelope &e) {
            if (calls++ == 0)
                first = e;
        };
    }
};

// Waits for the answer of one call made by make(answers).
template<typename Make>
Envelope answerOf(Make make)
{
    // The wait runs the event loop, without which no reply would arrive. Its 30 s lie far above
    // the client's transfer limit, so a stalled transfer still ends in an envelope. If nothing
    // comes, qFail records the failure but does not leave the function, and the caller gets a
    // default envelope.
    Answers answers;
    make(answers.callback());
    if (!QTest::qWaitFor([&] { return answers.calls > 0; }, 30000))
        QTest::qFail("the client did not answer", __FILE__, __LINE__);
    return answers.first;
}

// Full decoding matters for tokens with reserved characters: t%2Bk comes back as t+k. A missing
// item gives an empty string.
QString queryValue(const QString &url, const QString &name)
{
    return QUrlQuery(QUrl(url)).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

// The account client against the local account service: every endpoint,
// every kind of reply, and what its log lines show.
class TestHttpClient : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AccountService> m_service;
    std::unique_ptr<HttpClient> m_client;

    HttpClient &client() { return *m_client; }

private slots:
    void init()
    {
        m_service = std::make_unique<AccountService>();
        QVERIFY2(m_service->isRunning(), "the local account service did not start");
        // Stalled transfers are given up after 1.5 s here instead of 15 s.
        m_client = std::make_unique<HttpClient>(m_service->base(), kUserAgent, nullptr, 1500);
    }

    void cleanup()
    {
        // The client goes first, so that none of its transfers is left open when the service
        // stops.
        m_client.reset();
        m_service.reset();
    }

    void replyKinds_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Envelope::Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        // The expected text stops at the opening quote of error= because what follows is Qt's own
        // wording.
        QTest::addColumn<QString>("warning");   // the one warning line's start, or empty
        using K = Envelope::Kind;
        QTest::newRow("success") << "" << "" << K::Success << 0 << "" << "";
        // The blanks around the message are part of the test: they must be gone from the text
        // shown.
        QTest::newRow("refusal with message") << "refuse" << "  No such product " << K::Refused
                                              << 1001 << "No such product" << "";
        QTest::newRow("refusal without message") << "refuse" << "" << K::Refused << 1001
                                                 << "fallback" << "";
        // Code 1004 has a kind of its own, apart from the other refusals, so that callers can end
        // the session on it.
        QTest::newRow("1004") << "kicked" << "elsewhere" << K::KickedOut << 1004 << "elsewhere"
                              << "";
        // Success takes the number 0. The string "0" is not a valid code, so the reply becomes a
        // refusal with code -1.
        QTest::newRow("code as string 0") << "stringzero" << "" << K::Refused << -1 << "fallback"
                                          << "";
        // The HTTP status decides before the body: valid JSON does not rescue a 500.
        QTest::newRow("HTTP 500 with a JSON body")
            << "http500" << "" << K::NetworkFailure << -1 << "fallback"
            << "auth: request failed status=500 error=\"";
        QTest::newRow("not JSON") << "nonjson" << "" << K::NetworkFailure << -1 << "fallback"
                                  << "auth: response is not a JSON object";
        QTest::newRow("JSON array") << "array" << "" << K::NetworkFailure << -1 << "fallback"
                                    << "auth: response is not a JSON object";
        QTest::newRow("empty body") << "empty" << "" << K::NetworkFailure << -1 << "fallback"
                                    << "auth: response is not a JSON object";
        // Five pieces 600 ms apart: longer in all than the 1.5 s limit, never stalled that long.
        QTest::newRow("slow") << "slow" << "" << K::Success << 0 << "" << "";
        // The status is 200 because the headers had arrived before the transfer stalled; a dropped
        // connection has no status and logs 0.
        QTest::newRow("stalled") << "stall" << "" << K::NetworkFailure << -1 << "fallback"
                                 << "auth: request failed status=200 error=\"";
        QTest::newRow("dropped") << "drop" << "" << K::NetworkFailure << -1 << "fallback"
                                 << "auth: request failed status=0 error=\"";
    }

    void replyKinds()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(Envelope::Kind, kind);
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(QString, warning);
        // A dropped connection is sent again once by Qt: every answer is dropped.
        if (!fault.isEmpty())
            m_service->fault(QStringLiteral("/wechat/getqrcode"), fault, fault == "drop" ? 0 : 1,
                             message, 600);
        LogCapture log;
        Answers answers;
        client().requestQrCode(kProduct, QStringLiteral("en"), answers.callback());
        QVERIFY(QTest::qWaitFor([&] { return answers.calls > 0; }, 30000));
        const Envelope &e = answers.first;
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.code, code);
        // The url field shows that the payload came through. In the other kinds messageOr gives
        // the service's trimmed message, or the given fallback when there was none.
        if (kind == Envelope::Kind::Success)
            QVERIFY(e.field("url").startsWith(m_service->base() + "/qrconnect?ticket="));
        else
            QCOMPARE(e.messageOr(QStringLiteral("fallback")), shown);
        QCOMPARE(log.lines().first(),
                 "auth: GET " + m_service->base() + "/wechat/getqrcode?pid=" + kProduct + "&lang=en");
        // The first line is the request itself, so what follows may hold the one expected warning
        // and nothing else.
        const QStringList warnings = log.lines().mid(1);
        QVERIFY2(warnings.size() == (warning.isEmpty() ? 0 : 1), qPrintable(warnings.join('\n')));
        if (!warning.isEmpty())
            QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
        // One more turn of the event loop gives a wrong second callback the chance to show up
        // before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(answers.calls, 1);
    }

    void serviceNotListening()
    {
        // A port that nothing listens on: taken, then given back.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        // Closing frees the port while its number stays in base, so the connection is refused at
        // once instead of timing out.
        probe.close();
        HttpClient closed(base, kUserAgent);
        LogCapture log;
        const Envelope e = answerOf(
            [&](auto done) { closed.checkLogin("u1", kProduct, kDevice, std::move(done)); });
        QCOMPARE(e.kind, Envelope::Kind::NetworkFailure);
        QVERIFY(log.contains(QStringLiteral("auth: request failed status=0 error=\"Connection refused")));
    }

    void endpointRequests_data()
    {
        QTest::addColumn<int>("endpoint");
        QTest::addColumn<QString>("request");   // as the service saw it
        QTest::newRow("QR page, en") << 0 << "/wechat/getqrcode?pid=" + kProduct + "&lang=en";
        QTest::newRow("QR page, zh has no lang") << 1 << "/wechat/getqrcode?pid=" + kProduct;
        // The values are percent-encoded: the blank in "u 1" becomes %20 here, and the plus in
        // "t+k" becomes %2B below, since a bare plus could be read as a blank.
        QTest::newRow("session check")
            << 2 << "/wechat/checklogin?userid=u%201&pid=" + kProduct + "&did=" + kDevice;
        QTest::newRow("browser start")
            << 3 << "/oauth/microsoft/authorize?pid=" + kProduct + "&did=" + kDevice;
        QTest::newRow("browser poll")
            << 4 << "/oauth/google/checklogin?state=t%2Bk&did=" + kDevice;
    }

    void endpointRequests()
    {
        QFETCH(int, endpoint);
        QFETCH(QString, request);
        // The envelope is ignored on purpose: this test is about the address sent, and answerOf
        // merely makes sure the request is over.
        answerOf([&](auto done) {
            switch (endpoint) {
            case 0: return client().requestQrCode(kProduct, "en", std::move(done));
            case 1: return client().requestQrCode(kProduct, "zh", std::move(done));
            case 2: return client().checkLogin("u 1", kProduct, kDevice, std::move(done));
            case 3: return client().startBrowserLogin("microsoft", kProduct, kDevice, std::move(done));
            default: return client().pollBrowserLogin("google", "t+k", kDevice, std::move(done));
            }
        });
        // Comparing the whole list also shows that the call sent exactly one request.
        QCOMPARE(m_service->requests(), QStringList{request});
        QCOMPARE(m_service->lastUserAgent(), kUserAgent);
    }

    void qrSignInToSessionCheck()
    {
        LogCapture log;
        const Envelope qr = answerOf(
            [&](auto done) { client().requestQrCode(kProduct, "zh", std::move(done)); });
        QCOMPARE(qr.kind, Envelope::Kind::Success);
        const QString ticket = queryValue(qr.field("url"), "ticket");
        QVERIFY(!ticket.isEmpty());

        // The phone confirms; the QR page then goes on to this callback address.
        const QJsonObject confirmed =
            m_service->control("/_control/confirm", QUrlQuery{{"ticket", ticket}, {"user", "alice"}})
                .object();
        const QString callback = confirmed.value("callback").toString();
        // The address has to pass the same check that tells the callback from the other pages a
        // sign-in dialog may load.
        QVERIFY(isCallbackUrl(client().baseUrl(), callback));
        const QString code = queryValue(callback, "code");
        const QString state = queryValue(callback, "state");
        QVERIFY(!code.isEmpty() && !state.isEmpty());

        // A did the page put there is replaced by this device's.
        const Envelope account = answerOf([&](auto done) {
            // Both planted did items must go, and a single one with this device's id is put at the
            // end, as the request recorded by the service shows.
            client().exchangeQrCallback(callback + "&did=planted&did=again", kDevice, std::move(done));
        });
        QCOMPARE(account.kind, Envelope::Kind::Success);
        QCOMPARE(account.field("id"), QStringLiteral("alice"));
        QCOMPARE(account.field("nickname"), QStringLiteral("Tester alice"));
        QVERIFY(!account.field("avatarUrl").isEmpty());
        QCOMPARE(m_service->requests().last(),
                 "/wechat/oauthcallback?code=" + code + "&state=" + state + "&did=" + kDevice);

        const Envelope checked = answerOf(
            [&](auto done) { client().checkLogin("alice", kProduct, kDevice, std::move(done)); });
        QCOMPARE(checked.kind, Envelope::Kind::Success);
        QCOMPARE(checked.field("id"), QStringLiteral("alice"));

        // The service now counts alice as signed in on another device, so the check that succeeded
        // a moment ago must answer KickedOut.
        m_service->control("/_control/elsewhere", QUrlQuery{{"userid", "alice"}});
        const Envelope kicked = answerOf(
            [&](auto done) { client().checkLogin("alice", kProduct, kDevice, std::move(done)); });
        QCOMPARE(kicked.kind, Envelope::Kind::KickedOut);

        // The code is used up: a second exchange is refused.
        const Envelope again = answerOf(
            [&](auto done) { client().exchangeQrCallback(callback, kDevice, std::move(done)); });
        QCOMPARE(again.kind, Envelope::Kind::Refused);

        // Index 0 is the QR code request, so the exchange is the second line. Item names stay
        // readable and just the values are redacted.
        QCOMPARE(log.indexOf("auth: GET " + m_service->base()
                             + "/wechat/oauthcallback?code=redacted&state=redacted&did=redacted"),
                 1);
        QVERIFY(log.contains("auth: GET " + m_service->base()
                             + "/wechat/checklogin?userid=alice&pid=" + kProduct + "&did=redacted"));
        // This goes over the whole log, so a secret is also found in lines that the checks above
        // do not name.
        for (const QString &line : log.lines()) {
            for (const QString &secret : {code, state, kDevice})
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void browserSignInPolls()
    {
        LogCapture log;
        const Envelope started = answerOf([&](auto done) {
            client().startBrowserLogin("google", kProduct, kDevice, std::move(done));
        });
        QCOMPARE(started.kind, Envelope::Kind::Success);
        const QString token = started.field("state");
        QVERIFY(!token.isEmpty());
        // The page and the polling must carry the same token, or the service could not match the
        // browser's sign-in to the polls.
        QCOMPARE(queryValue(started.field("url"), "state"), token);

        const auto poll = [&] {
            return answerOf([&](auto done) {
                client().pollBrowserLogin("google", token, kDevice, std::move(done));
            });
        };
        const Envelope waiting = poll();
        // Success with an empty id means that the user has not finished yet; it is not a failure.
        QCOMPARE(waiting.kind, Envelope::Kind::Success);
        QCOMPARE(waiting.field("id"), QString());

        // A failed poll says why without the token in its error text.
        m_service->fault("/oauth/google/checklogin", "http500");
        QCOMPARE(poll().kind, Envelope::Kind::NetworkFailure);

        m_service->control("/_control/confirm", QUrlQuery{{"state", token}, {"user", "bob"}});
        const Envelope done = poll();
        QCOMPARE(done.kind, Envelope::Kind::Success);
        QCOMPARE(done.field("id"), QStringLiteral("bob"));

        QVERIFY(log.contains("auth: GET " + m_service->base()
                             + "/oauth/google/checklogin?state=redacted&did=redacted"));
        QVERIFY(log.contains("auth: request failed status=500"));
        // Qt's error text for a failed request quotes its address, so the warning line could bring
        // back the token that the request line left out.
        for (const QString &line : log.lines()) {
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(kDevice), qPrintable(line));
        }
    }

    void completeAddressNotUnderBase()
    {
        // A complete address is fetched as it is, not under the client's base.
        HttpClient elsewhere(QStringLiteral("http://127.0.0.1:1"), kUserAgent);
        const Envelope e = answerOf([&](auto done) {
            elsewhere.exchangeQrCallback(m_service->base() + "/wechat/oauthcallback?code=x&state=y",
                                         kDevice, std::move(done));
        });
        // A refusal can come only from a service that was reached. Had the client used its own
        // base, the result would have been a network failure.
        QCOMPARE(e.kind, Envelope::Kind::Refused);
        QCOMPARE(m_service->requests(),
                 QStringList{"/wechat/oauthcallback?code=x&state=y&did=" + kDevice});
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
