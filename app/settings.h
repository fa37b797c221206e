#pragma once

#include <QString>

// Build and environment settings. Plain functions without state of their own
// (except the remembered program file); several run before the application
// object exists, so none of them needs it.

// The program's own file (links resolved, as the system reports it), stored
// before the application object exists: its folder decides the brand, and the
// auto-start entry and the render restart start this same file.
void rememberProgramFile(const QString &path);     // an empty path is not stored
QString programFilePath();                         // the stored file, else the application's
QString brandFromInstallPath();                    // "plintock", "morvanta" or empty
QString normalizeLanguage(const QString &text);    // "en", "zh" or empty (case-sensitive)
QString installParamPath(const QString &brand);    // Documents/<brand>/todo/install_param.ini
QString appLanguage();                             // "en" or "zh"
QString appBrand();                                // "morvanta" or "plintock"
QString appDisplayName();
QString appRegistryName();
QString appVersion();                              // "1.0.2.1"
QString appCommand();                              // the installed command, "plintock-todo"
// The launcher entry's id (<id>.desktop), also the windows' WM_CLASS instance
// and their icon's name, so that docks match windows to the launcher.
QString appDesktopId();
QString userAgent();                               // <registry name>/<version>
QString documentsDir();                            // the user's Documents folder
QString dataDir();                                 // Documents/<brand>/todo
QString logDir();                                  // dataDir()/log
QString softwareRenderFlagPath();                  // dataDir()/render-software.flag
QString singleInstanceKey();                       // "todo-single-instance-" + brand
QString authBaseUrl();
// The update site the manifest is read from: TESSARY_UPDATE_BASE (trimmed)
// when set, else the market's own site of the interface language.
QString updateBaseUrl();
QString pickText(const QString &chinese, const QString &english);
bool isWindows11();
bool demoSeedEnabled();
// How long the main window stays hidden before its page is let go: 600000 ms,
// or TESSARY_PAGE_DISCARD_MS when that holds a whole number of zero or more.
int pageDiscardMs();

// The language, brand and folders are worked out once; this makes the next
// call read their sources again (the program folder, files, environment).
void resetSettingsCache();

// The pure rules behind the functions above, with every source given; the
// functions above fill these from the real folder, files, environment and locale.
namespace settingsrules {

struct Sources
{
    QString programDir;        // the stored program folder (or the application's)
    QString documentsDir;      // the Documents folder
    QString envLanguage;       // TESSARY_LANG as decoded, not yet trimmed
    bool systemLocaleEnglish = false;
};

QString brandFromPath(const QString &programDir);
QString language(const Sources &s);   // reads install_param.ini under s.documentsDir
QString brand(const Sources &s);
QString dataDir(const Sources &s);
// The account service root: the override trimmed when not empty, else the
// international root for "en" and the domestic one for every other language.
QString authBase(const QString &envOverride, const QString &language);
// The override (TESSARY_UPDATE_BASE as decoded) trimmed when it is not empty,
// else the international update site for "en" and the domestic one otherwise.
QString updateBase(const QString &override, const QString &language);

} // namespace settingsrules
