/*
 * Checks how language, brand, folders and service addresses are worked out from the program path,
 * install_param.ini, environment variables and the system locale. The table tests pass their
 * inputs straight to the rule functions, while the others set real variables and files and call
 * the helpers the program uses. Language and brand depend on each other: a brand in the program
 * path decides which parameter file is read, and without one the language decides the brand.
 * Language is cached, so a test that changes one of its sources midway has to call
 * resetSettingsCache() before asking again.
 */
#include "app/settings.h"
#include "common/testfiles.h"
#include "common/testhome.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Private but not a slot, so Qt Test does not run it as a test. It needs the home made by
    // init(), and the path it builds is the one installParamPath() gives for that brand.
    void writeInstallParam(const QString &brand, const QString &value)
    {
        writeFile(m_home->documents() + "/" + brand + "/todo/install_param.ini",
                  "[system]\nlan=" + value.toUtf8() + "\n");
    }

    // Held by pointer so that init() can make a new home for each test and each data row. A
    // parameter file written for one row is therefore gone before the next.
    std::unique_ptr<TestHome> m_home;

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    // Destroys the old home before init() makes the next; assigning over it would build the new
    // one while the old still existed.
    void cleanup() { m_home.reset(); }

    // The language comes from the first source with a known value: install parameter,
    // TESSARY_LANG, then locale. A brand in the program path is used as it is; otherwise "en"
    // gives plintock and "zh" gives morvanta.
    void rules_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("paramBrand");   // brand folder holding install_param.ini
        QTest::addColumn<QString>("paramValue");
        QTest::addColumn<QString>("envLang");
        QTest::addColumn<bool>("localeEnglish");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("brand");

        QTest::newRow("brand folder, chinese locale")
            << "C:\\Program Files\\plintock\\todo" << "" << "" << "" << false << "zh" << "plintock";
        QTest::newRow("elsewhere, english locale")
            << "/opt/apps/todo" << "" << "" << "" << true << "en" << "plintock";
        QTest::newRow("elsewhere, other locale gives zh")
            << "/opt/apps/todo" << "" << "" << "" << false << "zh" << "morvanta";
        // normalizeLanguage() does not accept upper case, so "EN-us" has to be lowered to "en-us"
        // before it can give "en".
        QTest::newRow("parameter EN-us is lower-cased")
            << "/opt/plintock/todo" << "plintock" << "EN-us" << "" << false << "en" << "plintock";
        QTest::newRow("TESSARY_LANG zh_CN on english system")
            << "/opt/apps/todo" << "" << "" << "zh_CN" << true << "zh" << "morvanta";
        QTest::newRow("TESSARY_LANG trimmed and lower-cased")
            << "/opt/apps/todo" << "" << "" << "  EN  " << false << "en" << "plintock";
        QTest::newRow("unknown TESSARY_LANG falls to locale")
            << "/opt/apps/todo" << "" << "" << "fr" << true << "en" << "plintock";
        QTest::newRow("upper-case brand folder")
            << "/opt/PlinTock/Todo" << "" << "" << "" << false << "zh" << "plintock";
        // The brand has to be a folder above the program's own. Here it is the last one, so it is
        // ignored and the brand follows from "zh".
        QTest::newRow("brand as the last folder does not count")
            << "/opt/plintock" << "" << "" << "" << false << "zh" << "morvanta";
        QTest::newRow("both brand words: plintock first")
            << "/morvanta/plintock/todo" << "" << "" << "" << false << "zh" << "plintock";
        // The file lies in morvanta's folder, yet the resulting brand is plintock: the parameter
        // supplies only the language, "en", and that picks the brand.
        QTest::newRow("no brand: morvanta parameter")
            << "/opt/apps/todo" << "morvanta" << "en" << "" << false << "en" << "plintock";
        QTest::newRow("no brand: plintock parameter when morvanta has none")
            << "/opt/apps/todo" << "plintock" << "zh" << "" << true << "zh" << "morvanta";
        // The "en" in morvanta's file is not looked at, because the path already says plintock.
        // With no parameter of its own and no variable, the locale gives "zh".
        QTest::newRow("brand install reads only its own parameter")
            << "/opt/plintock/todo" << "morvanta" << "en" << "" << false << "zh" << "plintock";
        QTest::newRow("parameter wins over TESSARY_LANG")
            << "/opt/apps/todo" << "morvanta" << "zh" << "en" << true << "zh" << "morvanta";
        // "de" counts as no value rather than as an error, so the search goes on to the variable.
        QTest::newRow("unknown parameter falls to TESSARY_LANG")
            << "/opt/apps/todo" << "morvanta" << "de" << "en" << false << "en" << "plintock";
        QTest::newRow("no program folder")
            << "" << "" << "" << "" << true << "en" << "plintock";
    }

    void rules()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, paramBrand);
        QFETCH(QString, paramValue);
        QFETCH(QString, envLang);
        QFETCH(bool, localeEnglish);
        QFETCH(QString, language);
        QFETCH(QString, brand);

        if (!paramBrand.isEmpty())
            writeInstallParam(paramBrand, paramValue);

        // The rules see just these four inputs, so a row gives the same result whatever the
        // machine's real locale and environment are.
        settingsrules::Sources s;
        s.programDir = programDir;
        s.documentsDir = m_home->documents();
        s.envLanguage = envLang;
        s.systemLocaleEnglish = localeEnglish;

        QCOMPARE(settingsrules::language(s), language);
        QCOMPARE(settingsrules::brand(s), brand);
        QCOMPARE(settingsrules::dataDir(s), m_home->documents() + "/" + brand + "/todo");
    }

    void normalizeLanguage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en-us") << "en-us" << "en";
        QTest::newRow("zh_tw") << "zh_tw" << "zh";
        // Lowering the case is left to the caller, which is why the rules table has upper-case
        // rows that do succeed.
        QTest::newRow("case-sensitive") << "EN" << "";
        QTest::newRow("other") << "ja" << "";
        QTest::newRow("empty") << "" << "";
    }

    void normalizeLanguage()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: is needed because the plain name would find this test method instead of
        // the function under test.
        QCOMPARE(::normalizeLanguage(text), expected);
    }

    // The functions the program calls, fed from the real environment and files.
    void helpersFollowLanguageAndBrand()
    {
        qputenv("TESSARY_LANG", "en");
        rememberProgramFile("/opt/morvanta/todo/todo");

        QCOMPARE(appBrand(), QStringLiteral("morvanta"));
        QCOMPARE(appLanguage(), QStringLiteral("en"));
        // The path says morvanta but the language is English, so the two part ways: display name,
        // registry name and user agent follow the language, while folders and the instance key
        // follow the brand.
        QCOMPARE(appDisplayName(), QStringLiteral("Plintock Todo"));
        QCOMPARE(appRegistryName(), QStringLiteral("PlintockTodo"));
        QCOMPARE(userAgent(), QStringLiteral("PlintockTodo/1.0.2.1"));
        QCOMPARE(documentsDir(), m_home->documents());
        QCOMPARE(dataDir(), m_home->dataDir("morvanta"));
        QCOMPARE(logDir(), m_home->dataDir("morvanta") + "/log");
        QCOMPARE(softwareRenderFlagPath(), m_home->dataDir("morvanta") + "/render-software.flag");
        QCOMPARE(installParamPath("plintock"), m_home->dataDir("plintock") + "/install_param.ini");
        QCOMPARE(singleInstanceKey(), QStringLiteral("todo-single-instance-morvanta"));
        QCOMPARE(pickText("中文", "English"), QStringLiteral("English"));
        QVERIFY(!isWindows11());

        qputenv("TESSARY_LANG", "zh");
        // Without this the cached "en" would still be used after the variable changed.
        resetSettingsCache();
        QCOMPARE(appDisplayName(), QStringLiteral("Tessary待办"));
        QCOMPARE(appRegistryName(), QStringLiteral("MorvantaTodo"));
        QCOMPARE(pickText("中文", "English"), QStringLiteral("中文"));

        // An install parameter written later is read once the sources are read again.
        writeInstallParam("morvanta", "en-GB");
        resetSettingsCache();
        // TESSARY_LANG is still "zh" here, so "en" can only come from the new file, which wins
        // over the variable.
        QCOMPARE(appLanguage(), QStringLiteral("en"));
        // The environment belongs to the whole process, so the variable is taken out before the
        // next test.
        qunsetenv("TESSARY_LANG");
    }

    void authBaseOverride()
    {
        qputenv("TESSARY_AUTH_BASE", "  http://127.0.0.1:8123/  ");
        // Only the surrounding spaces go and the final slash stays, unlike the update address,
        // which loses it.
        QCOMPARE(authBaseUrl(), QStringLiteral("http://127.0.0.1:8123/"));
        qunsetenv("TESSARY_AUTH_BASE");
        QVERIFY(authBaseUrl().startsWith(QLatin1String("https://")));
    }

    void updateBase_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("base");
        QTest::newRow("international") << "" << "en" << "https://update.plintock.com";
        QTest::newRow("domestic") << "" << "zh" << "https://update.morvanta.com";
        QTest::newRow("override trimmed") << "  http://127.0.0.1:8124/ \n" << "zh" << "http://127.0.0.1:8124/";
        // An override of nothing but spaces is empty once trimmed, so the language picks the
        // address.
        QTest::newRow("blank override ignored") << "   " << "en" << "https://update.plintock.com";
    }

    void updateBase()
    {
        QFETCH(QString, override);
        QFETCH(QString, language);
        QFETCH(QString, base);
        QCOMPARE(settingsrules::updateBase(override, language), base);
    }

    void updateBaseOverride()
    {
        qputenv("TESSARY_LANG", "en");
        resetSettingsCache();
        qputenv("TESSARY_UPDATE_BASE", "  http://127.0.0.1:8124  ");
        QCOMPARE(updateBaseUrl(), QStringLiteral("http://127.0.0.1:8124"));
        qunsetenv("TESSARY_UPDATE_BASE");
        // The override is gone without a cache reset in between, so it is read on each call. The
        // language must still be "en" here, which is why TESSARY_LANG is removed last.
        QCOMPARE(updateBaseUrl(), QStringLiteral("https://update.plintock.com"));
        qunsetenv("TESSARY_LANG");
    }

    // The value is trimmed and compared without regard to case, and a number other than 1, such as
    // "2", does not switch the seed on.
    void demoSeed_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("Yes with spaces") << QByteArray("  Yes ") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void demoSeed()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, enabled);
        qputenv("TODO_DEMO_SEED", value);
        QCOMPARE(demoSeedEnabled(), enabled);
        qunsetenv("TODO_DEMO_SEED");
    }

    // The stored program file is what the auto-start entry and the render
    // restart start, and its folder gives the brand; an empty one is not stored.
    void programFile()
    {
        rememberProgramFile("/opt/plintock/todo/todo");
        rememberProgramFile(QString());
        QCOMPARE(programFilePath(), QStringLiteral("/opt/plintock/todo/todo"));
        QCOMPARE(brandFromInstallPath(), QStringLiteral("plintock"));
        QCOMPARE(appBrand(), QStringLiteral("plintock"));
    }
};

// These tests need no windows, so the variant without a GUI application is enough.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
