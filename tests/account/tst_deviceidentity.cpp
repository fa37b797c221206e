// The device id: derived from the machine identity (its shape, stability,
// trimming), the random id kept for the user when the machine has no
// identity, and the legacy id taken out of settings.ini once.

#include "account/deviceidentity.h"
#include "account/identitysettings.h"
#include "common/logcapture.h"
#include "storehome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>

namespace {
const QString kDeviceKey = QString::fromLatin1(authcore::settings::kDeviceIdKey);
const QString kDeviceLabel = QString::fromLatin1(authcore::settings::kDeviceIdLabel);
const QString kLegacyLine = QStringLiteral("legacy device id taken from settings.ini and removed");
} // namespace

class TestDeviceIdentity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { REQUIRE_TEST_KEYRING(); }
    // Qt Test calls this before each data row as well as before each test function, so no row
    // starts with the store or settings.ini of the one before it.
    void init() { m_home.reset(); }
    void derivedId_data();
    void derivedId();
    void derivedIdIsNotStored();
    void randomIdIsKeptWithoutMachineIdentity();
    void unreadableKeptIdIsReplaced();
    void legacyIdTakenOnce_data();
    void legacyIdTakenOnce();
    void noLegacyFileStaysSo();

private:
    QString settingsIni() const { return m_home.dataDir() + QStringLiteral("/settings.ini"); }
    void writeIni(const QString &content) const;

    StoreHome m_home;
};

void TestDeviceIdentity::derivedId_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("id");   // worked out apart from the program, or empty
    // The rows that give an id pin the derivation itself: blanks around the guid are trimmed but
    // letter case is not folded, so the upper-case spelling leads to a different id. The last two
    // rows leave the id empty and get just the shape and repeat checks.
    const QString guid = QStringLiteral("4c4c4544-004d-3510-804b-b4c04f563232");
    QTest::newRow("machine id") << guid << QStringLiteral("5e49fe03-471a-5aa1-b881-106789a09ff4");
    QTest::newRow("spaces around") << "  " + guid + "\t\n" << QStringLiteral("5e49fe03-471a-5aa1-b881-106789a09ff4");
    QTest::newRow("case kept") << guid.toUpper() << QStringLiteral("969e2acb-4ff0-5d91-acf0-a083269a0fd5");
    QTest::newRow("no dashes") << QStringLiteral("4c4c4544004d3510804bb4c04f563232") << QString();
    QTest::newRow("not hexadecimal") << QStringLiteral("machine #7 ü") << QString();
}

void TestDeviceIdentity::derivedId()
{
    QFETCH(QString, guid);
    QFETCH(QString, id);
    const QString derived = authcore::deviceIdFromMachineGuid(guid);
    // This is the form of a name-based UUID: the third group starts with the version digit 5 and
    // the fourth with 8, 9, a or b. In 5e49fe03-471a-5aa1-b881-106789a09ff4 those are the 5 of
    // 5aa1 and the b of b881.
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(shape.match(derived).hasMatch(), qPrintable(derived));
    QCOMPARE(authcore::deviceIdFromMachineGuid(guid), derived);
    if (!id.isEmpty())
        QCOMPARE(derived, id);
}

void TestDeviceIdentity::derivedIdIsNotStored()
{
    const QString id = authcore::resolveDeviceId(m_home.open());
    QCOMPARE(id, authcore::deviceIdFromMachineGuid(m_home.machine));
    // The store is opened anew, so the same id has to come from the machine identity again; the
    // next check shows that nothing was kept under the key.
    QCOMPARE(authcore::resolveDeviceId(m_home.open()), id);
    QVERIFY(!m_home.holds(kDeviceKey));
}

void TestDeviceIdentity::randomIdIsKeptWithoutMachineIdentity()
{
    // An empty machine identity leads to the random id, which has to be kept because nothing could
    // derive it again.
    m_home.machine.clear();
    const QString first = authcore::resolveDeviceId(m_home.open());
    // 36 characters are 32 hexadecimal digits and 4 dashes, so no braces are left around the UUID.
    QCOMPARE(first.size(), 36);
    QCOMPARE(first, first.toLower());
    QVERIFY(m_home.holds(kDeviceKey));
    // The kept text must not show the id in plain form.
    QVERIFY(!m_home.storedText(kDeviceKey).contains(first));
    // The next start finds the same id; another user of the machine gets another.
    QCOMPARE(authcore::resolveDeviceId(m_home.open()), first);
    // Losing the master key plays the part of another user: the id kept before must not come back.
    m_home.forgetMasterKey();
    QVERIFY(authcore::resolveDeviceId(m_home.open()) != first);
}

void TestDeviceIdentity::unreadableKeptIdIsReplaced()
{
    m_home.machine.clear();
    // The key exists, but its text does not read back as an id. It must count as missing, and the
    // read at the end shows that the new id replaced the old text, so later starts agree on it.
    m_home.setStoredText(kDeviceKey, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
    const QString id = authcore::resolveDeviceId(m_home.open());
    QCOMPARE(id.size(), 36);
    QCOMPARE(m_home.open().read(kDeviceKey, kDeviceLabel), id);
}

void TestDeviceIdentity::writeIni(const QString &content) const
{
    // After a reset the data directory does not exist, and QFile does not create directories.
    QDir().mkpath(m_home.dataDir());
    QFile file(settingsIni());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope, which flushes the text before the code under
    // test reads it.
    file.write(content.toUtf8());
}

void TestDeviceIdentity::legacyIdTakenOnce_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("fileStays");
    QTest::newRow("only the device group") << "[device]\nid=  3f2b-old-id \n" << "3f2b-old-id" << false;
    QTest::newRow("other groups too") << "[device]\nid=3f2b\n\n[window]\nx=10\n" << "3f2b" << true;
    QTest::newRow("empty id") << "[device]\nid=\n\n[window]\nx=10\n" << "" << true;
    // The device group is the only one here too, yet the file stays, because no id was taken from
    // it.
    QTest::newRow("blank id") << "[device]\nid=   \n" << "" << true;
    QTest::newRow("no device group") << "[window]\nx=10\n" << "" << true;
}

void TestDeviceIdentity::legacyIdTakenOnce()
{
    QFETCH(QString, ini);
    QFETCH(QString, id);
    QFETCH(bool, fileStays);
    writeIni(ini);
    LogCapture log;
    QCOMPARE(authcore::takeLegacyDeviceId(m_home.dataDir()), id);
    QCOMPARE(QFileInfo::exists(settingsIni()), fileStays);
    QCOMPARE(log.lines().filter(kLegacyLine).size(), id.isEmpty() ? 0 : 1);
    // With nothing to take, the file must keep its exact text; with other groups beside a taken
    // id, just the device group goes.
    if (id.isEmpty()) {
        QFile file(settingsIni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), ini);
    } else if (fileStays) {
        QSettings left(settingsIni(), QSettings::IniFormat);
        QVERIFY(left.childGroups().contains(QStringLiteral("window")));
        QVERIFY(!left.childGroups().contains(QStringLiteral("device")));
    }
    // Taken once: the next start finds none.
    QCOMPARE(authcore::takeLegacyDeviceId(m_home.dataDir()), QString());
}

void TestDeviceIdentity::noLegacyFileStaysSo()
{
    // Looking for a legacy id must create neither the file nor its directory.
    QCOMPARE(authcore::takeLegacyDeviceId(m_home.dataDir()), QString());
    QVERIFY(!QFileInfo::exists(settingsIni()));
    QVERIFY(!QFileInfo::exists(m_home.dataDir()));
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
