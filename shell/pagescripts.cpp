/*
 * Holds and builds the JavaScript that the native side hands to its pages. Fixed scripts are
 * constants; the ones that depend on a native value are filled in through a single placeholder.
 * Scripts leave their marks on the page's window object: the drag marker stores a time there that
 * the click fallback reads, and guard flags keep a repeated run from installing the same thing
 * twice.
 */
#include "pagescripts.h"

#include <QtGlobal>

namespace pagescripts {

// The click fallback ignores a release less than 3000 ms after this time, so a native drag does
// not end by expanding the card: with a mark at 10000, a release at 12999 is skipped and one at
// 13000 is not.
const char kNativeDragMarker[] = "window.__nativeDragAt=Date.now();";

// A release on the narrow bar or the capsule that is no drag end expands the
// card, also when the page's own click handling missed it.
const char kCapsuleClickFallback[] =
    "(function(){if(window.__capsuleClickFallback)return;window.__capsuleClickFallback=true;"
    "document.addEventListener('pointerup',function(ev){try{"
    "if(ev.button!==0)return;var t=ev.target;if(!t||typeof t.closest!=='function')return;"
    "if(t.closest('button,input,select,textarea,[data-no-drag]'))return;"
    "var bar=t.closest('.narrow-bar, .capsule');if(!bar)return;"
    "var fl=bar.closest('.float');if(!fl||typeof winById!=='function')return;"
    "var w=winById(fl.dataset?fl.dataset.win:fl.getAttribute('data-win'));"
    "if(!w||(w.mode!=='narrow'&&w.mode!=='capsule'))return;var now=Date.now();"
    "if(typeof lastDragAt==='number'&&now-lastDragAt<250)return;"
    "if(typeof window.__nativeDragAt==='number'&&now-window.__nativeDragAt<3000)return;"
    "if(typeof setMode==='function')setMode(w,'expanded');"
    "}catch(err){}},true);})();";

// Both rules are !important to win over the page's own shadows; the capsule's selector is the more
// specific one, so it loses the inner highlight as well.
const char kNativeShadowPatch[] =
    "(function(){if(window.__nativeShadowOff)return;window.__nativeShadowOff=true;try{"
    "var s=document.createElement('style');"
    "s.textContent='.float{box-shadow:inset 0 1px 0 rgba(255,255,255,.75)!important}"
    ".float.is-capsule{box-shadow:none!important}';"
    "(document.head||document.documentElement).appendChild(s);}catch(err){}})();";

// A value the page lacks or holds in another type goes out as null, which keeps "unknown" apart
// from false; ShellSwitches::followPage acts on booleans only.
const char kSnapshot[] =
    "(function(){try{"
    "var b=(typeof nativeBridge==='function')?nativeBridge():window.brisklet;"
    "if(!b||typeof b.reportSnapshot!=='function')return;"
    "if(typeof state==='undefined'||!state)return;var w=state.win||{};"
    "b.reportSnapshot(JSON.stringify({"
    "autoStart:typeof state.autoStart==='boolean'?state.autoStart:null,"
    "trayIcon:typeof state.trayIcon==='boolean'?state.trayIcon:null,"
    "mode:w.mode?w.mode:null,dock:w.dock?w.dock:null,"
    "capsule:typeof w.capsule==='boolean'?w.capsule:null,"
    "unsent:typeof holdsUnsent==='function'?holdsUnsent()===true:null}));"
    "}catch(e){}})();";

// Anything but exactly "en" gives "zh", also "EN" or "en-US", so the argument itself never reaches
// the script text.
QString languageScript(const QString &language)
{
    return QStringLiteral("window.__TESSARY_LANG__ = '%1';")
        .arg(language == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh"));
}

// The version goes between the single quotes as it stands, so it must hold no quote, backslash or
// line break.
QString versionScript(const QString &version)
{
    return QStringLiteral("window.__TODO_APP_VERSION__ = '%1';").arg(version);
}

QString renderModeScript(bool software)
{
    // The placeholder becomes a bare true or false. With false, a page that gets no WebGL context
    // is still marked "software-probe" and takes the same class as "software"; only "gpu" goes
    // without it.
    return QStringLiteral(
               "(function(){var e=document.documentElement;if(!e)return;var sw=%1;var probe=false;"
               "try{var c=document.createElement('canvas');probe=!(c.getContext('webgl')||"
               "c.getContext('experimental-webgl'));}catch(err){probe=true;}var mode=sw?'software':"
               "(probe?'software-probe':'gpu');if(mode!=='gpu')e.classList.add('is-software-render');"
               "e.setAttribute('data-render',mode);})();")
        .arg(software ? QStringLiteral("true") : QStringLiteral("false"));
}

bool gpuOffByEnvironment()
{
    // An unset variable reads as an empty string and gives false.
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
        .contains(QLatin1String("--disable-gpu"), Qt::CaseInsensitive);
}

} // namespace pagescripts
