// The protected store and the saved sign-in, with the master key in the test
// desktop's Secret Service or (TODO_EXPECT_SECRET_SERVICE=0, no session bus)
// in the key file: round trip across restarts, the label, machine and user a
// value is bound to, tampering, the key file's mode, loading, rebinding and
// dropping the sign-in.

#include "account/identitysettings.h"
#include "account/masterkey.h"
#include "account/securestore.h"
#include "account/sessionrecord.h"
#include "app/settings.h"
#include "common/logcapture.h"
#include "storehome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>

#include <optional>

using authcore::MasterKeyPlace;
using authcore::Session;

namespace {
// Drives an encrypted value store and the sign-in record kept in it, through a StoreHome fixture
// that init() resets before each test. A test often writes through one m_home.open() and reads
// through another, which plays the restart, while storedText() and setStoredText() reach the raw
// value without going through the store. The expected place of the master key comes from
// StoreHome, so the same tests serve both setups. Captured log lines tell apart outcomes that
// return the same empty session.
const QString kSessionKey = QString::fromLatin1(authcore::settings::kSessionKey);
const QString kSessionLabel = QString::fromLatin1(authcore::settings::kSessionLabel);
const QString kDeviceKey = QString::fromLatin1(authcore::settings::kDeviceIdKey);
const QString kDeviceLabel = QString::fromLatin1(authcore::settings::kDeviceIdLabel);
const QString kFallbackLine = QStringLiteral("secrets are protected by file permissions only");
const QString kRebindLine = QStringLiteral("auth: session rebound to new device id");
const QString kMismatchLine = QStringLiteral("auth: session device mismatch, dropped");
// Has lower-case hex letters on purpose: the "case differs" row stores kDevice.toUpper() and needs
// that to be a different text.
const QString kDevice = QStringLiteral("0d7c42a5-3f1e-5b2a-9c44-6e1f0a9b7d21");
const QString kLegacy = QStringLiteral("legacy-7d1e9a");
// The nickname mixes ASCII and Chinese, so comparing it after a reload also checks that the record
// keeps its encoding.
const Session kAda{QStringLiteral("u1024"), QStringLiteral("Ada 林"), QStringLiteral("https://a.example/ada.png")};
} // namespace

class TestSecureStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { REQUIRE_TEST_KEYRING(); }
    // Qt Test calls this before each test function and each data row, so no row meets a value or
    // key left by the row before.
    void init() { m_home.reset(); }
    void masterKeyIsKeptWhereExpected();
    void keyFileIsTheUsersOnly();
    void keyLoadedWithoutWaitingIsTheSame();
    void nothingKeptAsksForNoKey();
    void writeWaitsForTheKeyOnItsWay_data();
    void writeWaitsForTheKeyOnItsWay();
    void roundTripAcrossRestart_data();
    void roundTripAcrossRestart();
    void readsOnlyWithItsLabel();
    void readsOnlyOnItsMachine();
    void readsOnlyForItsUser();
    void tamperedValueReadsEmpty_data();
    void tamperedValueReadsEmpty();
    void emptyTextRemovesTheKey();

    void sessionSurvivesRestart();
    void sessionRebindsFromLegacyIdOnce();
    void sessionOfAnotherDeviceIsDropped_data();
    void sessionOfAnotherDeviceIsDropped();
    void unreadableSessionIsSignedOutQuietly();
    void clearingKeepsTheDeviceId();

private:
    StoreHome m_home;
};

void TestSecureStore::masterKeyIsKeptWhereExpected()
{
    // Capturing has to begin before the store is opened, or a line logged while the key is being
    // found would be missed.
    LogCapture log;
    const authcore::SecureStore store = m_home.open();
    // A plain comparison would show only two enum values; the message says which part of the
    // environment is not as the run expects.
    QVERIFY2(store.masterKeyPlace() == StoreHome::expectedPlace(),
             StoreHome::expectedPlace() == MasterKeyPlace::SecretService
                 ? "no Secret Service answered: run under scripts/common.sh start_display desktop"
                 : "a Secret Service answered where none should be reachable");
    const bool file = StoreHome::expectedPlace() == MasterKeyPlace::File;
    // Nothing has been written yet, so the file is there only because masterKeyPlace() had to
    // settle on a key; nothingKeptAsksForNoKey() shows that opening a store alone makes none. With
    // the Secret Service in use the file must be absent.
    QCOMPARE(QFileInfo::exists(authcore::masterKeyFilePath()), file);
    QCOMPARE(log.lines().filter(kFallbackLine).size(), file ? 1 : 0);
}

void TestSecureStore::keyFileIsTheUsersOnly()
{
    if (StoreHome::expectedPlace() != MasterKeyPlace::File)
        QSKIP("the master key is in the Secret Service here");
    // On Unix Qt reports the owner bits twice when the caller owns the file, as Owner and as User.
    // The comparisons below are exact, so both pairs are listed for mode 0600.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    // This first write is what brings the key file into being. Its result is not checked here
    // because the read further down fails if nothing was kept.
    m_home.open().write(kSessionKey, QStringLiteral("kept"), kSessionLabel);
    const QString path = authcore::masterKeyFilePath();
    QCOMPARE(QFile::permissions(path), ownerOnly);
    // The file holds the 32 key bytes as they are, without any encoding, the same size that a
    // loaded key's bytes have.
    QCOMPARE(QFileInfo(path).size(), 32);

    // Opened up by someone: closed again on the next start, the key kept.
    QVERIFY(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    // Reading the old value back proves that the key was kept: a newly made key could not open
    // text sealed under the former one.
    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
    QCOMPARE(QFile::permissions(path), ownerOnly);
}

// The program loads the key without waiting for the Secret Service: made
// there on first use, found again by either way of loading.
void TestSecureStore::keyLoadedWithoutWaitingIsTheSame()
{
    QObject context;
    // An empty optional means that the callback has not run yet, which an ordinary MasterKey could
    // not express.
    std::optional<authcore::MasterKey> first, second;
    authcore::loadMasterKeyLater(appBrand(), &context, [&](const authcore::MasterKey &key) { first = key; });
    // The answer may come only through the event loop, which QTRY_VERIFY runs. A callback inside
    // the call would surprise callers that are still setting themselves up.
    QVERIFY(!first);   // never answered within the call
    QTRY_VERIFY(first.has_value());
    QCOMPARE(first->place, StoreHome::expectedPlace());
    QCOMPARE(first->bytes.size(), 32);
    authcore::loadMasterKeyLater(appBrand(), &context, [&](const authcore::MasterKey &key) { second = key; });
    QTRY_VERIFY(second.has_value());
    // Equal bytes show that the second load found the key made by the first. A fresh key would
    // leave everything sealed before it unreadable.
    QCOMPARE(second->bytes, first->bytes);

    const auto machine = [this] { return m_home.machine; };
    // Builds a store directly on the key loaded without waiting and reads its value through
    // m_home.open(), which finds the key by itself. The read works only if both ways end at the
    // same key.
    QVERIFY(authcore::SecureStore(m_home.context(), *first, machine)
                .write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
}

// Someone who never signs in is never asked for a keyring by the Secret Service.
void TestSecureStore::nothingKeptAsksForNoKey()
{
    const authcore::SecureStore store = m_home.open();
    // From here to the masterKeyKept() check each call meets an empty store: holding, reading,
    // loading, clearing and writing empty text. None of them needs a key, so none may create one.
    QVERIFY(!store.holds(kSessionKey));
    QCOMPARE(store.read(kSessionKey, kSessionLabel), QString());
    QVERIFY(authcore::loadSession(store, kDevice, kLegacy).isEmpty());
    authcore::clearSession(store);
    QVERIFY(!store.write(kSessionKey, QString(), kSessionLabel));
    QVERIFY(!m_home.masterKeyKept());

    // The same store object that has managed without a key so far must now get one, since there is
    // text to seal.
    QVERIFY(authcore::saveSession(store, kAda, kDevice));
    QVERIFY(store.holds(kSessionKey));
    QVERIFY(m_home.masterKeyKept());
    QCOMPARE(authcore::loadSession(m_home.open(), kDevice, QString()).userId, kAda.userId);
}

// A write while the key is on its way waits for that load rather than making
// a second key; a load whose context went first is no load to wait for.
void TestSecureStore::writeWaitsForTheKeyOnItsWay_data()
{
    // False leaves the load running when write() is called; true destroys its context first, so
    // that its answer has no receiver any more.
    QTest::addColumn<bool>("contextGoes");
    QTest::newRow("load under way") << false;
    QTest::newRow("its context gone") << true;
}

void TestSecureStore::writeWaitsForTheKeyOnItsWay()
{
    QFETCH(bool, contextGoes);
    const authcore::SecureStore store = m_home.open();
    auto context = std::make_unique<QObject>();
    store.loadKeyLater(context.get());
    store.loadKeyLater(context.get());   // one load only
    // No event has been processed since the load began, so it cannot have answered yet. A write
    // that still waited for the answer after the context is gone might never return.
    if (contextGoes)
        context.reset();
    QVERIFY(store.write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    // Runs the event loop after the write, so a late answer gets its chance to replace the key in
    // use. The next read fails if it did.
    QTest::qWait(100);   // anything still to come of the load
    QCOMPARE(store.read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
    // A fresh store finds the key that was really kept. Had the load and the write each made their
    // own, this read would come back empty even though the one above succeeded.
    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
}

void TestSecureStore::roundTripAcrossRestart_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("word") << QStringLiteral("kept-word");
    QTest::newRow("record") << QStringLiteral(R"({"userId":"u1","nickname":"Ada","avatar":"","deviceId":"d"})");
    QTest::newRow("chinese") << QStringLiteral("林小姐的待办");
    QTest::newRow("long") << QString(5000, QLatin1Char('x'));
}

void TestSecureStore::roundTripAcrossRestart()
{
    QFETCH(QString, text);
    QVERIFY(m_home.open().write(kSessionKey, text, kSessionLabel));

    const QString stored = m_home.storedText(kSessionKey);
    // The strict option makes the result false on any character outside base64; by default Qt
    // skips such characters and would accept a damaged value.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    // Looks inside the decoded bytes, because base64 alone would already hide the text from a
    // search of the settings file.
    QVERIFY(!decoded.decoded.contains(text.toUtf8()));
    QFile settings(m_home.settingsPath());
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(!settings.readAll().contains(text.toUtf8()));

    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), text);
}

void TestSecureStore::readsOnlyWithItsLabel()
{
    const authcore::SecureStore store = m_home.open();
    QVERIFY(store.write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    // The label is part of the seal: the right key and the right machine with another label give
    // an empty text, not the value.
    QCOMPARE(store.read(kSessionKey, kDeviceLabel), QString());
    // The same value moved under the other entry's key does not open there either.
    m_home.setStoredText(kDeviceKey, m_home.storedText(kSessionKey));
    QCOMPARE(store.read(kDeviceKey, kDeviceLabel), QString());
    // The failed reads above must not have removed or changed the entry.
    QCOMPARE(store.read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
}

void TestSecureStore::readsOnlyOnItsMachine()
{
    QVERIFY(m_home.open().write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    QCOMPARE(m_home.openOn(QStringLiteral("9e8f0c1d2b3a49587f6e5d4c3b2a1908")).read(kSessionKey, kSessionLabel),
             QString());
    // An unknown machine id counts as a different machine. It must not act as a wildcard that
    // opens values from anywhere.
    QCOMPARE(m_home.openOn(QString()).read(kSessionKey, kSessionLabel), QString());
    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), QStringLiteral("kept"));
}

void TestSecureStore::readsOnlyForItsUser()
{
    QVERIFY(m_home.open().write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    const QString stored = m_home.storedText(kSessionKey);
    // Takes the key away but leaves the settings, which is how the stored value looks to a user
    // with another master key. The stored text is copied first to compare it afterwards.
    m_home.forgetMasterKey();
    QCOMPARE(m_home.open().read(kSessionKey, kSessionLabel), QString());
    // Unreadable values stay until something replaces them.
    QCOMPARE(m_home.storedText(kSessionKey), stored);
}

void TestSecureStore::tamperedValueReadsEmpty_data()
{
    // The stored text instead of the real one, or the real one with a byte of
    // its blob (nonce 0-23, tag 24-39, text 40-51) flipped or the blob cut short.
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("replaceWith");
    // In this column and the next -1 means "leave alone"; 0 would be a real position or length.
    QTest::addColumn<int>("flipAt");
    QTest::addColumn<int>("keepBytes");
    QTest::newRow("not base64") << true << QStringLiteral("@@not*base64@@") << -1 << -1;
    QTest::newRow("empty") << true << QString() << -1 << -1;
    // Well-formed base64, so decoding succeeds and the refusal has to come from the check of the
    // blob itself.
    QTest::newRow("base64 of no blob") << true << QStringLiteral("aGVsbG8gd29ybGQ=") << -1 << -1;
    QTest::newRow("nonce flipped") << false << QString() << 3 << -1;
    QTest::newRow("tag flipped") << false << QString() << 30 << -1;
    QTest::newRow("text flipped") << false << QString() << 45 << -1;
    // Nonce and tag need 24 + 16 = 40 bytes. With 30 the tag is cut after 6, so there is not even
    // room for an empty text.
    QTest::newRow("cut to less than a box") << false << QString() << -1 << 30;
    // Keeps 51 of 52 bytes: nonce and tag are whole and the length is plausible, so only checking
    // the tag against the text can reveal the loss.
    QTest::newRow("last byte gone") << false << QString() << -1 << 51;
}

void TestSecureStore::tamperedValueReadsEmpty()
{
    QFETCH(bool, replace);
    QFETCH(QString, replaceWith);
    QFETCH(int, flipAt);
    QFETCH(int, keepBytes);
    const authcore::SecureStore store = m_home.open();
    QVERIFY(store.write(kSessionKey, QStringLiteral("a kept value"), kSessionLabel));
    QByteArray blob = QByteArray::fromBase64(m_home.storedText(kSessionKey).toLatin1());
    // The text is 12 bytes of ASCII and sealing adds no padding, which gives 52. The offsets in
    // the data rows rely on this layout; if it changes, this line fails before they hit the wrong
    // part.
    QCOMPARE(blob.size(), 24 + 16 + 12);
    if (flipAt >= 0)
        blob[flipAt] = char(blob[flipAt] ^ 0x01);
    if (keepBytes >= 0)
        blob.truncate(keepBytes);
    m_home.setStoredText(kSessionKey, replace ? replaceWith : QString::fromLatin1(blob.toBase64()));
    // Asks the same store that wrote the value, so it also fails if the store answers from a
    // remembered plain text instead of the stored one.
    QCOMPARE(store.read(kSessionKey, kSessionLabel), QString());
}

void TestSecureStore::emptyTextRemovesTheKey()
{
    const authcore::SecureStore store = m_home.open();
    QVERIFY(store.write(kSessionKey, QStringLiteral("kept"), kSessionLabel));
    // The result is false although the removal takes effect: it says that no value is kept, so
    // callers can't read it as a failed removal.
    QVERIFY(!store.write(kSessionKey, QString(), kSessionLabel));
    QCOMPARE(m_home.storedText(kSessionKey), QString());
    // An empty storedText() could also come from an entry that exists with an empty value; holds()
    // rules that out.
    QVERIFY(!m_home.holds(kSessionKey));
}

void TestSecureStore::sessionSurvivesRestart()
{
    QVERIFY(authcore::saveSession(m_home.open(), kAda, kDevice));
    // Created after the save, so that it captures only what loading logs.
    LogCapture log;
    const Session loaded = authcore::loadSession(m_home.open(), kDevice, QString());
    QCOMPARE(loaded.userId, kAda.userId);
    QCOMPARE(loaded.nickname, kAda.nickname);
    QCOMPARE(loaded.avatar, kAda.avatar);
    // The record already names this device, so loading has to be silent: neither rebound nor
    // dropped.
    QCOMPARE(log.indexOf(kRebindLine), -1);
    QCOMPARE(log.indexOf(kMismatchLine), -1);
}

void TestSecureStore::sessionRebindsFromLegacyIdOnce()
{
    QVERIFY(authcore::saveSession(m_home.open(), kAda, kLegacy));
    {
        LogCapture log;
        // The record carries the legacy id, which differs from the current one but equals the
        // third argument. That match lets the sign-in through and has the record rewritten.
        QCOMPARE(authcore::loadSession(m_home.open(), kDevice, kLegacy).userId, kAda.userId);
        QCOMPARE(log.lines().filter(kRebindLine).size(), 1);
    }
    const QJsonObject record =
        QJsonDocument::fromJson(m_home.open().read(kSessionKey, kSessionLabel).toUtf8()).object();
    // Checks the stored record and not just the returned session: accepting the old id without
    // writing the new one would lose the sign-in once the legacy id is gone.
    QCOMPARE(record.value(QLatin1String("deviceId")).toString(), kDevice);

    // The next start has no legacy id any more and loads it as it is.
    LogCapture log;
    // With no legacy id to fall back on, this load succeeds only because the earlier one saved the
    // record under kDevice.
    QCOMPARE(authcore::loadSession(m_home.open(), kDevice, QString()).nickname, kAda.nickname);
    QCOMPARE(log.indexOf(kRebindLine), -1);
}

void TestSecureStore::sessionOfAnotherDeviceIsDropped_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("legacy");
    // The fields common to all rows, without braces, so each row can add its own deviceId or leave
    // it out.
    const QString ada = QStringLiteral(R"("userId":"u1024","nickname":"Ada","avatar":"")");
    QTest::newRow("other device") << "{" + ada + R"(,"deviceId":"11111111-2222-5333-8444-555555555555"})" << kLegacy;
    QTest::newRow("no legacy id") << "{" + ada + R"(,"deviceId":"11111111-2222-5333-8444-555555555555"})" << QString();
    QTest::newRow("no deviceId") << "{" + ada + "}" << kLegacy;
    // Both sides are empty here. A bare comparison of the two ids would call that a match and
    // accept a record bound to no device.
    QTest::newRow("empty deviceId, no legacy id") << "{" + ada + R"(,"deviceId":""})" << QString();
    // QJsonValue::toString() turns a number into an empty text, so this has to end like a missing
    // id.
    QTest::newRow("deviceId not a text") << "{" + ada + R"(,"deviceId":7})" << kLegacy;
    QTest::newRow("case differs") << "{" + ada + R"(,"deviceId":")" + kDevice.toUpper() + "\"}" << kLegacy;
}

void TestSecureStore::sessionOfAnotherDeviceIsDropped()
{
    QFETCH(QString, record);
    QFETCH(QString, legacy);
    const authcore::SecureStore store = m_home.open();
    // Sealed by the store itself with the right label, so it opens without trouble and only the
    // device check can refuse it.
    QVERIFY(store.write(kSessionKey, record, kSessionLabel));
    LogCapture log;
    QVERIFY(authcore::loadSession(store, kDevice, legacy).isEmpty());
    QCOMPARE(log.lines().filter(kMismatchLine).size(), 1);
    // A mismatch removes the record, unlike an unreadable value, which stays stored.
    QVERIFY(!m_home.holds(kSessionKey));
}

void TestSecureStore::unreadableSessionIsSignedOutQuietly()
{
    QVERIFY(authcore::saveSession(m_home.open(), kAda, kDevice));
    const QString stored = m_home.storedText(kSessionKey);
    QByteArray blob = QByteArray::fromBase64(stored.toLatin1());
    // Flips a bit in the last byte, which belongs to the sealed text. The value is still valid
    // base64 of the right length and fails only when it is opened.
    blob[blob.size() - 1] = char(blob[blob.size() - 1] ^ 0x40);
    for (const QString &value : {QStringLiteral("%%%"), QString::fromLatin1(blob.toBase64())}) {
        m_home.setStoredText(kSessionKey, value);
        LogCapture log;
        QVERIFY(authcore::loadSession(m_home.open(), kDevice, kLegacy).isEmpty());
        QCOMPARE(log.indexOf(QStringLiteral("auth: session")), -1);
        // Loading leaves the unreadable value exactly as it was, so it can be read again if the
        // right key comes back.
        QCOMPARE(m_home.storedText(kSessionKey), value);
    }
    // Sealed text that is no JSON object is no sign-in either.
    QVERIFY(m_home.open().write(kSessionKey, QStringLiteral("[1,2]"), kSessionLabel));
    LogCapture log;
    QVERIFY(authcore::loadSession(m_home.open(), kDevice, kLegacy).isEmpty());
    QCOMPARE(log.indexOf(kMismatchLine), -1);
}

void TestSecureStore::clearingKeepsTheDeviceId()
{
    const authcore::SecureStore store = m_home.open();
    // The device id lives in the same store under its own key and label, so clearing the sign-in
    // must remove one entry and not the whole store.
    QVERIFY(store.write(kDeviceKey, kDevice, kDeviceLabel));
    QVERIFY(authcore::saveSession(store, kAda, kDevice));
    authcore::clearSession(store);
    QVERIFY(!m_home.holds(kSessionKey));
    QVERIFY(authcore::loadSession(store, kDevice, QString()).isEmpty());
    QCOMPARE(store.read(kDeviceKey, kDeviceLabel), kDevice);
}

// Needs no display, yet still creates the QCoreApplication whose event loop QTRY_VERIFY and
// qWait() depend on.
QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_securestore.moc"
