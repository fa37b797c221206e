// The pure rules of updates: versions, installer addresses, the installer's
// file name on disk and the manifest address.

#include "update/updaterules.h"

#include <QtTest>

using updatecore::parseVersion;

// QtTest pairs the slots: one ending in _data fills a table, and the slot of the same name without
// that ending runs once for each row. QFETCH looks a column up by name and type at run time, so
// renaming or retyping one means changing both slots.
class TestUpdateRules : public QObject
{
    Q_OBJECT

private slots:
    void parsesVersions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<quint64>>("numbers");
        QTest::newRow("plain") << "1.0.2.1" << QList<quint64>{1, 0, 2, 1};
        QTest::newRow("leading v, spaces") << "  v1.0.3 " << QList<quint64>{1, 0, 3};
        QTest::newRow("leading V") << "V2.1" << QList<quint64>{2, 1};
        QTest::newRow("suffix ends the list") << "2.0-beta" << QList<quint64>{2, 0};
        // The list stops at the first character that belongs to neither a number nor a dot, here
        // the r, so the 3 and 4 after it must not turn up as further parts.
        QTest::newRow("suffix in the middle") << "1.2rc3.4" << QList<quint64>{1, 2};
        QTest::newRow("empty parts dropped") << "1..3" << QList<quint64>{1, 3};
        // Dropping one v leaves "v1.2", which does not start with a digit and so counts as having
        // no number at all.
        QTest::newRow("only one v dropped") << "vv1.2" << QList<quint64>{0};
        // Text without a number still gives one part, 0, while the empty text of the next row
        // gives an empty list. QCOMPARE on the lists tells the two apart.
        QTest::newRow("no digits") << "beta" << QList<quint64>{0};
        QTest::newRow("empty") << "" << QList<quint64>{};
        // The second part does not fit in 64 bits. It has to stick at the largest value, since
        // wrapping round or falling to 0 could make a huge version look old.
        QTest::newRow("too long a number stays largest")
            << "1.99999999999999999999999" << QList<quint64>{1, std::numeric_limits<quint64>::max()};
    }

    void parsesVersions()
    {
        QFETCH(QString, text);
        QFETCH(QList<quint64>, numbers);
        QCOMPARE(parseVersion(text), numbers);
    }

    void comparesVersions_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // The third part decides, 3 against 2; having fewer parts does not make a version older.
        QTest::newRow("1.0.3 over 1.0.2.1") << "1.0.3" << "1.0.2.1" << true;
        QTest::newRow("same version") << "1.0.2.1" << "1.0.2.1" << false;
        // The missing fourth part is read as 0, and 0 is below the 1 of the running version.
        QTest::newRow("v1.0.2 is 1.0.2.0, older") << "v1.0.2" << "1.0.2.1" << false;
        QTest::newRow("missing part counts as 0") << "1.0.2.0" << "1.0.2" << false;
        QTest::newRow("one more part") << "1.0.2.1" << "1.0.2" << true;
        // Compared as text, "1.0.10" would sort before "1.0.9" because 1 comes before 9.
        QTest::newRow("numeric, not text") << "1.0.10" << "1.0.9" << true;
        QTest::newRow("text order would say newer") << "1.0.9" << "1.0.10" << false;
        QTest::newRow("beta of 2.0 over 1.9.9") << "2.0-beta" << "1.9.9" << true;
        // The suffix leaves no trace in the parsed list, so both sides are {2, 0}, and equal is
        // not newer.
        QTest::newRow("beta of 2.0 is 2.0") << "2.0-beta" << "2.0" << false;
        // Parsed as {1, 3}, this beats {1, 2, 9} at the second part. Reading the empty part as 0
        // would give {1, 0, 3} and turn the result round.
        QTest::newRow("empty parts") << "1..3" << "1.2.9" << true;
        QTest::newRow("older major") << "0.9.9" << "1.0.2.1" << false;
        // "latest" parses to {0}, which is below the current version, so a manifest with an
        // unreadable version offers nothing.
        QTest::newRow("nothing readable") << "latest" << "1.0.2.1" << false;
    }

    void comparesVersions()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(updatecore::isNewerVersion(manifest, current), newer);
    }

    void installerAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("https") << "https://update.example.com/Todo_Setup_1.0.3.run" << true;
        QTest::newRow("http with port") << "http://127.0.0.1:8080/dl/setup.run" << true;
        // Schemes are case-insensitive, and QUrl turns them to lower case when it parses.
        QTest::newRow("scheme in capitals") << "HTTPS://update.example.com/a.run" << true;
        QTest::newRow("ftp") << "ftp://update.example.com/a.run" << false;
        QTest::newRow("file") << "file:///tmp/a.run" << false;
        // With three slashes the host is empty, so a right scheme alone is not enough.
        QTest::newRow("no host") << "https:///a.run" << false;
        QTest::newRow("relative") << "/dl/a.run" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void installerAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(updatecore::isInstallerAddress(QUrl(address)), valid);
    }

    void installerFileNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("name");
        QTest::newRow("named installer") << "https://h/dl/Todo_Setup_1.0.3.run" << "Todo_Setup.run"
                                         << "Todo_Setup_1.0.3.run";
        QTest::newRow("download gets .run") << "https://h/dl/download" << "Todo_Setup.run"
                                            << "download.run";
        // The colon becomes an underscore, while .RUN already counts as the extension: it keeps
        // its capitals and gets no second .run.
        QTest::newRow("extension case ignored") << "https://h/dl/a:b.RUN" << "Todo_Setup.run"
                                                << "a_b.RUN";
        // A foreign extension is kept and .run is added after it, not put in its place.
        QTest::newRow("other extension") << "https://h/dl/Setup.exe" << "Todo_Setup.run"
                                         << "Setup.exe.run";
        // A path ending in a slash has an empty last component, so the fallback names the file.
        QTest::newRow("path ends in slash") << "https://h/dl/" << "Todo_Setup.run" << "Todo_Setup.run";
        // With neither a name in the address nor a fallback, a fixed name remains, so the result
        // is never empty here.
        QTest::newRow("no path, no fallback") << "https://h" << "" << "Setup.run";
        QTest::newRow("fallback gets .run") << "https://h/" << "Todo_Setup" << "Todo_Setup.run";
        QTest::newRow("query not part of the name") << "https://h/dl/setup.run?token=1#x"
                                                    << "Todo_Setup.run" << "setup.run";
        // The percent codes are decoded before characters are replaced: %5C is a backslash, %3A a
        // colon, %7C a bar. Each of them, like the plain asterisk, becomes one underscore.
        QTest::newRow("all nine characters") << "https://h/dl/a%5Cb%3Ac*d%3Fe%22f%3Cg%3Eh%7Ci.run"
                                             << "Todo_Setup.run" << "a_b_c_d_e_f_g_h_i.run";
        // Decoded, the last component reads "../../x.run". Only what follows its last slash may
        // stay, or the name would lead out of the download folder.
        QTest::newRow("encoded slash cannot climb") << "https://h/dl/..%2F..%2Fx.run"
                                                    << "Todo_Setup.run" << "x.run";
    }

    void installerFileNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, fallback);
        QFETCH(QString, name);
        QCOMPARE(updatecore::installerFileName(QUrl(address), fallback), name);
    }

    void manifestAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("manifest");
        QTest::newRow("host") << "https://update.example.com" << "https://update.example.com/update.json";
        QTest::newRow("trailing slash") << "http://127.0.0.1:8123/" << "http://127.0.0.1:8123/update.json";
        // Spaces around the base are trimmed and the folder is kept. Resolving "update.json" as a
        // relative address would replace "site" instead.
        QTest::newRow("folder") << " http://127.0.0.1:8123/site " << "http://127.0.0.1:8123/site/update.json";
    }

    void manifestAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, manifest);
        QCOMPARE(updatecore::manifestAddress(base).toString(), manifest);
    }

    void contentRanges_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("total");
        // Both ends are inclusive: the last byte is 2097151, one below the total, and the part
        // holds 2097151 - 786432 + 1 = 1310720 bytes.
        QTest::newRow("part") << QByteArray("bytes 786432-2097151/2097152") << true << 786432LL << 2097151LL << 2097152LL;
        QTest::newRow("unknown total") << QByteArray(" bytes 0-9/* ") << true << 0LL << 9LL << -1LL;
        QTest::newRow("last before first") << QByteArray("bytes 10-9/20") << false << 0LL << 0LL << -1LL;
        // Twenty bytes have offsets 0 to 19, so a last byte of 20 lies outside.
        QTest::newRow("past the total") << QByteArray("bytes 0-20/20") << false << 0LL << 0LL << -1LL;
        // This form goes with status 416: it gives the size but no range.
        QTest::newRow("unsatisfied") << QByteArray("bytes */20") << false << 0LL << 0LL << -1LL;
        QTest::newRow("other unit") << QByteArray("items 0-9/20") << false << 0LL << 0LL << -1LL;
        QTest::newRow("negative") << QByteArray("bytes -5-9/20") << false << 0LL << 0LL << -1LL;
        QTest::newRow("empty") << QByteArray() << false << 0LL << 0LL << -1LL;
    }

    void contentRanges()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, valid);
        const updatecore::ContentRange range = updatecore::parseContentRange(header);
        QCOMPARE(range.valid, valid);
        // For a refused header only the valid flag is checked; the numbers in those rows merely
        // fill the columns.
        if (valid) {
            QFETCH(qint64, first);
            QFETCH(qint64, last);
            QFETCH(qint64, total);
            QCOMPARE(range.first, first);
            QCOMPARE(range.last, last);
            QCOMPARE(range.total, total);
        }
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include below it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_updaterules.moc"
