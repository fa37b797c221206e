/*
 * Works out language, brand and folders from the program's path, the install file, the environment
 * and the system locale, and derives names, paths and service roots from them. readSources gathers
 * the inputs, the settingsrules functions decide, and resolved() keeps the outcome for the plain
 * functions at the end. The program file should be stored before the first lookup, since its
 * folder can decide the brand and with it the data folder and instance key. The cache has no lock
 * of its own.
 */
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char kVersion[] = "1.0.2.1";
const char kBrandDomestic[] = "morvanta";
const char kBrandInternational[] = "plintock";
const char kInstanceKeyPrefix[] = "todo-single-instance-";
// Account service roots of the two markets; TESSARY_AUTH_BASE overrides both.
const char kAuthBaseInternational[] = "https://account.plintock.com";
const char kAuthBaseDomestic[] = "https://account.morvanta.com";
// Update sites of the two markets (each serves /update.json); TESSARY_UPDATE_BASE overrides both.
const char kUpdateBaseInternational[] = "https://update.plintock.com";
const char kUpdateBaseDomestic[] = "https://update.morvanta.com";
constexpr int kPageDiscardMs = 10 * 60 * 1000;

// Built on first use, so it is ready however early a caller asks.
QString &storedProgramFile()
{
    static QString file;
    return file;
}

QString envText(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name)).trimmed();
}

// Takes the Documents folder as an argument because it runs while resolved() is still filling its
// cache; calling documentsDir() here would enter resolved() again without end. A missing file and
// a missing key both give an empty text, which language() takes as no answer.
QString installParamFor(const QString &documents, const QString &brand)
{
    const QString path = documents + "/" + brand + "/todo/install_param.ini";
    if (!QFileInfo::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    return ini.value(QStringLiteral("system/lan")).toString().trimmed().toLower();
}

settingsrules::Sources readSources()
{
    settingsrules::Sources s;
    s.programDir = storedProgramFile().isEmpty()
        ? QString()
        : QDir::fromNativeSeparators(QFileInfo(storedProgramFile()).absolutePath());
    // Without a stored file the application's folder serves, but Qt knows it only once the
    // application object exists; before that the folder stays empty and names no brand.
    if (s.programDir.isEmpty())
        s.programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                    : QString();
    s.documentsDir = QDir::fromNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    s.envLanguage = QString::fromLocal8Bit(qgetenv("TESSARY_LANG"));
    s.systemLocaleEnglish = QLocale::system().language() == QLocale::English;
    return s;
}

// The sources do not change while the program runs, and texts are picked often,
// so the language and brand are worked out once (again after the program
// folder is stored).
struct Resolved
{
    bool valid = false;
    settingsrules::Sources sources;
    QString language;
    QString brand;
};

Resolved &resolved()
{
    static Resolved r;
    // valid is set last, so nothing called in this block may use appLanguage(), appBrand() or
    // another function that comes back here.
    if (!r.valid) {
        r.sources = readSources();
        r.language = settingsrules::language(r.sources);
        r.brand = settingsrules::brand(r.sources);
        r.valid = true;
    }
    return r;
}

} // namespace

void resetSettingsCache()
{
    resolved().valid = false;
}

namespace settingsrules {

QString brandFromPath(const QString &programDir)
{
    // Lower case and forward slashes let one test serve both path styles: "C:\Apps\Brand\Bin" is
    // compared as "c:/apps/brand/bin". If a path holds both brand folders, the international one
    // wins, being tested first.
    QString path = programDir.toLower();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An inner folder only: the path has no trailing separator, so the
    // executable's own folder name never matches.
    if (path.contains(QLatin1String("/plintock/")))
        return QString::fromLatin1(kBrandInternational);
    if (path.contains(QLatin1String("/morvanta/")))
        return QString::fromLatin1(kBrandDomestic);
    return {};
}

QString language(const Sources &s)
{
    // The first source that yields "en" or "zh" wins: install file, then environment, then locale.
    // A path that names a brand limits the search to that brand's file; otherwise the domestic
    // file is read before the international one. A value such as "de" normalizes to empty and
    // passes the choice on.
    const QString brand = brandFromPath(s.programDir);
    QString param;
    if (!brand.isEmpty()) {
        param = normalizeLanguage(installParamFor(s.documentsDir, brand));
    } else {
        param = normalizeLanguage(installParamFor(s.documentsDir, kBrandDomestic));
        if (param.isEmpty())
            param = normalizeLanguage(installParamFor(s.documentsDir, kBrandInternational));
    }
    if (!param.isEmpty())
        return param;
    // Trimmed and lowered first because normalizeLanguage compares case: " EN_us " becomes "en_us"
    // and then "en".
    const QString env = normalizeLanguage(s.envLanguage.trimmed().toLower());
    if (!env.isEmpty())
        return env;
    return s.systemLocaleEnglish ? QStringLiteral("en") : QStringLiteral("zh");
}

QString brand(const Sources &s)
{
    // The path outranks the language, so a program in the domestic brand's folder keeps that brand
    // even in English. When the path names none, brand follows language, and a changed language
    // then also moves the data folder.
    const QString fromPath = brandFromPath(s.programDir);
    if (!fromPath.isEmpty())
        return fromPath;
    return QString::fromLatin1(language(s) == QLatin1String("en") ? kBrandInternational
                                                                   : kBrandDomestic);
}

QString dataDir(const Sources &s)
{
    return s.documentsDir + "/" + brand(s) + "/todo";
}

QString authBase(const QString &envOverride, const QString &language)
{
    // An override of spaces alone counts as unset.
    const QString override = envOverride.trimmed();
    if (!override.isEmpty())
        return override;
    return QString::fromLatin1(language == QLatin1String("en") ? kAuthBaseInternational
                                                              : kAuthBaseDomestic);
}

QString updateBase(const QString &override, const QString &language)
{
    const QString trimmed = override.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return QString::fromLatin1(language == QLatin1String("en") ? kUpdateBaseInternational
                                                                : kUpdateBaseDomestic);
}

} // namespace settingsrules

void rememberProgramFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // Stored before the reset, so that whatever is worked out from here on uses the new folder.
    storedProgramFile() = path;
    resetSettingsCache();
}

QString programFilePath()
{
    if (!storedProgramFile().isEmpty())
        return storedProgramFile();
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString brandFromInstallPath()
{
    return settingsrules::brandFromPath(resolved().sources.programDir);
}

QString normalizeLanguage(const QString &text)
{
    // Only the start is compared, so "en_us" and "english" both give "en".
    if (text.startsWith(QLatin1String("en")))
        return QStringLiteral("en");
    if (text.startsWith(QLatin1String("zh")))
        return QStringLiteral("zh");
    return {};
}

QString installParamPath(const QString &brand)
{
    return documentsDir() + "/" + brand + "/todo/install_param.ini";
}

QString appLanguage() { return resolved().language; }
QString appBrand() { return resolved().brand; }

QString appDisplayName()
{
    return appLanguage() == QLatin1String("en") ? QStringLiteral("Plintock Todo")
                                                : QStringLiteral("Tessary待办");
}

QString appRegistryName()
{
    // Chosen by language, not brand, so it can differ from the brand in the data path; userAgent()
    // carries it too.
    return appLanguage() == QLatin1String("en") ? QStringLiteral("PlintockTodo")
                                                : QStringLiteral("MorvantaTodo");
}

QString appVersion() { return QString::fromLatin1(kVersion); }
QString appCommand() { return QStringLiteral(TODO_COMMAND); }
QString appDesktopId() { return QStringLiteral(TODO_DESKTOP_ID); }
QString userAgent() { return appRegistryName() + "/" + appVersion(); }

QString documentsDir() { return resolved().sources.documentsDir; }
// Builds the same path as settingsrules::dataDir; a change to one must be made in the other.
QString dataDir() { return documentsDir() + "/" + appBrand() + "/todo"; }
QString logDir() { return dataDir() + "/log"; }
QString softwareRenderFlagPath() { return dataDir() + "/render-software.flag"; }
// Contains the brand, so two starts that resolve to different brands do not see each other as the
// same instance.
QString singleInstanceKey() { return QString::fromLatin1(kInstanceKeyPrefix) + appBrand(); }

QString authBaseUrl()
{
    // The override is read from the environment on each call, while the language comes from the
    // cache.
    return settingsrules::authBase(QString::fromLocal8Bit(qgetenv("TESSARY_AUTH_BASE")),
                                   appLanguage());
}

QString updateBaseUrl()
{
    return settingsrules::updateBase(QString::fromLocal8Bit(qgetenv("TESSARY_UPDATE_BASE")),
                                     appLanguage());
}

QString pickText(const QString &chinese, const QString &english)
{
    return appLanguage() == QLatin1String("en") ? english : chinese;
}

bool isWindows11()
{
    // Only a Windows system can be Windows 11; this build runs elsewhere.
    return false;
}

bool demoSeedEnabled()
{
    const QString v = envText("TODO_DEMO_SEED").toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

int pageDiscardMs()
{
    bool ok = false;
    // toInt clears ok for empty, non-numeric or too large text, so "3000000000" gives the default,
    // as "-5" does through the range test; "0" is accepted.
    const int ms = envText("TESSARY_PAGE_DISCARD_MS").toInt(&ok);
    return ok && ms >= 0 ? ms : kPageDiscardMs;
}
