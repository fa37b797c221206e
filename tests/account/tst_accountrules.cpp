/*
 * Checks the account client's text and address functions without sending anything. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once for each row,
 * which fetches the columns and compares the function's result with the expected one. Only
 * request() has no table, as it looks at several properties of two requests. The slots share no
 * state, so a new row or slot can go in without regard to order.
 */
#include "account/envelope.h"
#include "account/logredaction.h"
#include "account/requests.h"
#include "app/settings.h"

#include <QJsonDocument>
#include <QtTest>

using namespace authcore;

// Lets QFETCH and the table columns carry these types through QVariant. The macro has to stand
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(authcore::QueryPairs)
Q_DECLARE_METATYPE(authcore::Envelope::Kind)

// The account client's pure rules: the service root, addresses, the reply
// envelope and the redaction of log lines.
class TestAccountRules : public QObject
{
    Q_OBJECT

private slots:
    void authBase_data()
    {
        QTest::addColumn<QString>("envOverride");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString international = QStringLiteral("https://account.plintock.com");
        const QString domestic = QStringLiteral("https://account.morvanta.com");
        // Only "en" selects the international service here; "zh", any other language tried and an
        // empty one all give the domestic one.
        QTest::newRow("unset, en") << QString() << "en" << international;
        QTest::newRow("unset, zh") << QString() << "zh" << domestic;
        QTest::newRow("unset, other language") << QString() << "fr" << domestic;
        QTest::newRow("unset, empty language") << QString() << QString() << domestic;
        QTest::newRow("spaces only is unset") << "  \t " << "en" << international;
        // Only the white space at the ends goes: the closing slash stays, and the language plays
        // no part once an override is left after trimming.
        QTest::newRow("override trimmed only")
            << "  http://127.0.0.1:8123/ \n" << "zh" << "http://127.0.0.1:8123/";
        QTest::newRow("override wins over en") << "http://127.0.0.1:9" << "en" << "http://127.0.0.1:9";
    }

    void authBase()
    {
        QFETCH(QString, envOverride);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(settingsrules::authBase(envOverride, language), expected);
    }

    void buildUrl_data()
    {
        QTest::addColumn<QueryPairs>("pairs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no pairs") << QueryPairs{} << "/wechat/getqrcode";
        // Without a single value to send there must not be a lone "?" at the end either.
        QTest::newRow("every value empty")
            << QueryPairs{{"pid", ""}, {"lang", ""}} << "/wechat/getqrcode";
        QTest::newRow("in order") << QueryPairs{{"userid", "u1"}, {"pid", "p2"}, {"did", "d3"}}
                                  << "/wechat/getqrcode?userid=u1&pid=p2&did=d3";
        // A skipped pair takes its separator with it: a=1, b empty, c=3 gives "a=1&c=3", not
        // "a=1&&c=3".
        QTest::newRow("empty values skipped, order kept")
            << QueryPairs{{"a", "1"}, {"b", ""}, {"c", "3"}} << "/wechat/getqrcode?a=1&c=3";
        // Each reserved character has to be escaped, or it would split the query or change the
        // value: a bare "&" would start a new item and a "#" would end the query. The space
        // becomes %20, not "+", and the Chinese character its three UTF-8 bytes, E4 B8 AD.
        QTest::newRow("fully encoded")
            << QueryPairs{{"state", "a+b&c=d e/#%"}, {"lang", "中"}}
            << "/wechat/getqrcode?state=a%2Bb%26c%3Dd%20e%2F%23%25&lang=%E4%B8%AD";
    }

    void buildUrl()
    {
        QFETCH(QueryPairs, pairs);
        QFETCH(QString, expected);
        QCOMPARE(authcore::buildUrl(QStringLiteral("/wechat/getqrcode"), pairs), expected);
    }

    void requestUrl_data()
    {
        QTest::addColumn<QString>("pathOrUrl");
        QTest::addColumn<QString>("expected");
        QTest::newRow("path under the base")
            << "/wechat/checklogin?pid=1" << "http://127.0.0.1:8123/wechat/checklogin?pid=1";
        QTest::newRow("complete https address as it is")
            << "https://other.example/wechat/oauthcallback?code=1"
            << "https://other.example/wechat/oauthcallback?code=1";
        // The %2B must survive: decoded to "+", it could be read as a space by the receiver.
        QTest::newRow("complete http address as it is")
            << "http://127.0.0.1:9/x?a=%2B" << "http://127.0.0.1:9/x?a=%2B";
    }

    void requestUrl()
    {
        QFETCH(QString, pathOrUrl);
        QFETCH(QString, expected);
        const QUrl url = authcore::requestUrl(QStringLiteral("http://127.0.0.1:8123"), pathOrUrl);
        // Compared in fully encoded form, so that an escape lost or added on the way shows up.
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
    }

    void request()
    {
        const QUrl url(QStringLiteral("http://127.0.0.1:8123/x"));
        const QNetworkRequest named = makeRequest(url, QStringLiteral("PlintockTodo/1.0.2.1"));
        QCOMPARE(named.url(), url);
        QCOMPARE(named.header(QNetworkRequest::UserAgentHeader).toString(),
                 QStringLiteral("PlintockTodo/1.0.2.1"));
        // In milliseconds, so 15 seconds; the limit must be there with and without a user agent.
        QCOMPARE(named.transferTimeout(), 15000);
        const QNetworkRequest anonymous = makeRequest(url, QString());
        // An empty agent text leaves the header unset, rather than set to an empty value.
        QVERIFY(!anonymous.hasRawHeader("User-Agent"));
        QCOMPARE(anonymous.transferTimeout(), 15000);
    }

    void isCallbackUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("the callback") << "https://account.plintock.com/wechat/oauthcallback?code=1"
                                      << true;
        // Letter case is ignored in the path as well as in the scheme and host.
        QTest::newRow("other letter case")
            << "HTTPS://Account.Plintock.COM/wechat/OAuthCallback?code=1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("another site") << "https://evil.example/wechat/oauthcallback?code=1"
                                      << false;
        // The text begins with the whole base, so a plain prefix test would accept it. The host
        // must end where the base ends.
        QTest::newRow("the base as a prefix of another host")
            << "https://account.plintock.com.evil.example/wechat/oauthcallback" << false;
        QTest::newRow("another path") << "https://account.plintock.com/wechat/getqrcode" << false;
    }

    void isCallbackUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(authcore::isCallbackUrl(QStringLiteral("https://account.plintock.com"), url),
                 expected);
    }

    void selfRedirectUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString page = QStringLiteral("https://open.example/connect/qrconnect");
        // The new item belongs to the query, so it goes in before the "#"; appended at the very
        // end it would become part of the fragment.
        QTest::newRow("query and fragment") << page + "?appid=a1&state=s#wechat_redirect"
                                            << page + "?appid=a1&state=s&self_redirect=true#wechat_redirect";
        QTest::newRow("query only") << page + "?appid=a1" << page + "?appid=a1&self_redirect=true";
        // With no query yet the item is introduced by "?", with one by "&".
        QTest::newRow("fragment only") << page + "#wechat_redirect"
                                       << page + "?self_redirect=true#wechat_redirect";
        QTest::newRow("neither") << page << page + "?self_redirect=true";
        // The search for an existing query has to stop at the "#". Otherwise the "?" in "#a?b"
        // would be taken for one, and the item would be joined with "&".
        QTest::newRow("a \"?\" inside the fragment is not a query")
            << page + "#a?b" << page + "?self_redirect=true#a?b";
    }

    void selfRedirectUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(authcore::selfRedirectUrl(url), expected);
    }

    void callbackExchangeUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        const QString cb = QStringLiteral("http://127.0.0.1:8123/wechat/oauthcallback");
        // The device id passed in is "dev+1", so its plus sign must come out as %2B in each row.
        QTest::newRow("no query") << cb << cb + "?did=dev%2B1";
        QTest::newRow("did added last")
            << cb + "?code=c1&state=s1" << cb + "?code=c1&state=s1&did=dev%2B1";
        // Both old values go, whatever their position, and one new item is put last. The code
        // keeps its %2F, which shows that the remaining items are not decoded and encoded again.
        QTest::newRow("two dids become one, order and encoding kept")
            << cb + "?did=a&code=c%2F1&did=b&state=s1"
            << cb + "?code=c%2F1&state=s1&did=dev%2B1";
        // %64 is the letter d, so item names are compared after decoding.
        QTest::newRow("encoded did name removed too")
            << cb + "?%64id=a&code=c1" << cb + "?code=c1&did=dev%2B1";
        // The whole name has to match, not just its beginning.
        QTest::newRow("didx is another item")
            << cb + "?didx=1&code=c1" << cb + "?didx=1&code=c1&did=dev%2B1";
        // Scheme and host ignore case and may be normalised, but a path can be case-sensitive, so
        // its capitals stay.
        QTest::newRow("scheme and host in lower case, path as it came")
            << "HTTP://LocalHost:8123/wechat/OAuthCallback?code=c1"
            << "http://localhost:8123/wechat/OAuthCallback?code=c1&did=dev%2B1";
        QTest::newRow("fragment stays at the end")
            << cb + "?code=c1#frag" << cb + "?code=c1&did=dev%2B1#frag";
    }

    void callbackExchangeUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(authcore::callbackExchangeUrl(url, QStringLiteral("dev+1")), expected);
    }

    void envelope_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Envelope::Kind>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");   // messageOr("fallback")
        QTest::addColumn<QString>("url");     // field("url")
        using K = Envelope::Kind;
        // A failed transport outranks the body, and the code is then -1.
        QTest::newRow("transport failed") << false << "{}" << K::NetworkFailure << -1
                                          << "fallback" << "";
        QTest::newRow("success") << true << R"({"code":0,"data":{"url":"https://q/1"}})"
                                 << K::Success << 0 << "fallback" << "https://q/1";
        QTest::newRow("success without data") << true << R"({"code":0})" << K::Success << 0
                                              << "fallback" << "";
        // Data of the wrong type counts as absent: the reply is still a success, and field() gives
        // an empty text.
        QTest::newRow("data not an object") << true << R"({"code":0,"data":"x"})" << K::Success
                                            << 0 << "fallback" << "";
        QTest::newRow("field not a text") << true << R"({"code":0,"data":{"url":5}})"
                                          << K::Success << 0 << "fallback" << "";
        // This code has a kind of its own, apart from the other refusals, while its message is
        // still passed on.
        QTest::newRow("1004") << true << R"({"code":1004,"message":"elsewhere"})" << K::KickedOut
                              << 1004 << "elsewhere" << "";
        QTest::newRow("refused, message trimmed")
            << true << R"({"code":1001,"message":"  No such product \n"})" << K::Refused << 1001
            << "No such product" << "";
        QTest::newRow("refused, blank message")
            << true << R"({"code":7,"message":"   "})" << K::Refused << 7 << "fallback" << "";
        // Only a JSON number counts as a code, so the text "0" is not success. It reads as -1, yet
        // the data can still be fetched from the refused reply.
        QTest::newRow("string 0 is a refusal")
            << true << R"({"code":"0","data":{"url":"https://q/1"}})" << K::Refused << -1
            << "fallback" << "https://q/1";
        QTest::newRow("missing code") << true << R"({"data":{}})" << K::Refused << -1
                                      << "fallback" << "";
        QTest::newRow("null code") << true << R"({"code":null})" << K::Refused << -1 << "fallback"
                                   << "";
        // Cutting 0.5 down to 0 would turn a refusal into a success, so a fraction counts as no
        // code at all.
        QTest::newRow("fractional code") << true << R"({"code":0.5})" << K::Refused << -1
                                         << "fallback" << "";
        // A negative whole number is kept as it came. A code of -1 therefore does not by itself
        // tell a missing code from one that was sent.
        QTest::newRow("negative code") << true << R"({"code":-3})" << K::Refused << -3
                                       << "fallback" << "";
    }

    void envelope()
    {
        QFETCH(bool, ok);
        QFETCH(QString, body);
        QFETCH(Envelope::Kind, kind);
        QFETCH(int, code);
        QFETCH(QString, shown);
        QFETCH(QString, url);
        const Envelope e = readEnvelope(ok, QJsonDocument::fromJson(body.toUtf8()).object());
        QCOMPARE(e.kind, kind);
        QCOMPARE(e.code, code);
        QCOMPARE(e.messageOr(QStringLiteral("fallback")), shown);
        QCOMPARE(e.field("url"), url);
    }

    void redaction_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("poll token and device id")
            << "auth: GET https://a.example/oauth/google/checklogin?state=t0k3n&did=1234-abcd"
            << "auth: GET https://a.example/oauth/google/checklogin?state=redacted&did=redacted";
        // A hidden value ends at the next "&" or at "#", so the language and the fragment remain
        // readable.
        QTest::newRow("callback code and state, other items stay")
            << "auth: GET https://a.example/wechat/oauthcallback?code=c0de&lang=en&state=st4te#f"
            << "auth: GET https://a.example/wechat/oauthcallback?code=redacted&lang=en&state=redacted#f";
        QTest::newRow("user id and product id stay")
            << "auth: GET https://a.example/wechat/checklogin?userid=u1&pid=p1&did=d1"
            << "auth: GET https://a.example/wechat/checklogin?userid=u1&pid=p1&did=redacted";
        // Names match in any case but are written back as they came: "Did=def" becomes
        // "Did=redacted".
        QTest::newRow("any letter case")
            << "GET /x?STATE=abc&Did=def" << "GET /x?STATE=redacted&Did=redacted";
        // The escaped %26 does not end the value: all of "a%2Bb%26" is replaced, up to the real
        // "&".
        QTest::newRow("encoded value up to the next item")
            << "/x?state=a%2Bb%26&pid=1" << "/x?state=redacted&pid=1";
        // A space ends the value too, so the rest of the error text is kept for whoever reads the
        // log.
        QTest::newRow("inside an error text")
            << "error=\"Error transferring http://h/x?did=d1&state=s1 - server replied: Internal\""
            << "error=\"Error transferring http://h/x?did=redacted&state=redacted - server replied: Internal\"";
        // An item need not follow "?" or "&"; after a space it is hidden as well.
        QTest::newRow("a log value after a space")
            << "auth: lang=en did=1234 pid=p" << "auth: lang=en did=redacted pid=p";
        // The match needs a boundary before the name: "userstate" ends in "state" and "zipcode" in
        // "code", yet both keep their values.
        QTest::newRow("names that only end alike stay")
            << "/x?userstate=1&zipcode=2&avoid=3" << "/x?userstate=1&zipcode=2&avoid=3";
        // An empty value is replaced like a full one, so the line does not tell whether there was
        // one.
        QTest::newRow("empty value") << "/x?state=&a=1" << "/x?state=redacted&a=1";
        QTest::newRow("nothing to hide") << "auth: response is not a JSON object"
                                         << "auth: response is not a JSON object";
    }

    void redaction()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(redactForLog(line), expected);
    }
};

// Runs the tests under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "tst_accountrules.moc"
