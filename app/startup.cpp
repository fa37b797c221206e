#include "startup.h"

#include "singleinstance.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

#include <unistd.h>

namespace startup {

const char kSoftwareMarker[] = "--disable-gpu";
const char kSoftwareFlags[] =
    "--disable-gpu --disable-gpu-compositing --disable-gpu-rasterization "
    "--renderer-process-limit=1";
const char kBaseMarker[] = "--disable-background-networking";
const char kBaseFlags[] =
    "--disable-background-networking --disable-component-update --disable-default-apps "
    "--disable-sync --disable-breakpad --disable-domain-reliability "
    "--disable-client-side-phishing-detection --no-pings --renderer-process-limit=1 "
    "--disable-features=Translate,MediaRouter,OptimizationHints,"
    "InterestFeedContentSuggestions,AutofillServerCommunication,BackForwardCache,"
    "SpareRendererForSitePerProcess";

QByteArray extendFlags(const QByteArray &current, const char *marker, const char *flags)
{
    if (current.contains(marker))
        return current;
    QByteArray out = current;
    if (!out.isEmpty())
        out += ' ';
    out += flags;
    return out;
}

bool platformChosen(const QStringList &args)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    return args.contains(QLatin1String("-platform")) || args.contains(QLatin1String("--platform"));
}

void prepareEnvironment(bool softwareRender, const QStringList &args)
{
    const char *var = "QTWEBENGINE_CHROMIUM_FLAGS";
    QByteArray flags = qgetenv(var);
    if (softwareRender)
        flags = extendFlags(flags, kSoftwareMarker, kSoftwareFlags);
    flags = extendFlags(flags, kBaseMarker, kBaseFlags);
    qputenv(var, flags);

    // The web engine refuses to start as root with its sandbox on; an ordinary
    // user always keeps it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    // The card places and docks itself, which a Wayland compositor does not
    // allow; XWayland does.
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland && !platformChosen(args))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

std::vector<char *> withInstanceName(int argc, char *argv[], char *name)
{
    std::vector<char *> out(argv, argv + argc);
    const bool chosen = std::any_of(out.begin(), out.end(), [](const char *a) {
        return std::strcmp(a, "-name") == 0 || std::strcmp(a, "--name") == 0;
    });
    // Qt reads options after the program's path only, so without one there is no place.
    if (!chosen && argc > 0) {
        static char option[] = "-name";
        out.insert(out.begin() + 1, {option, name});
    }
    out.push_back(nullptr);
    return out;
}

Acquisition acquireInstance(int maxAttempts, const GuardFactory &makeGuard, const Sleeper &sleep)
{
    Acquisition result;
    while (!result.primary && result.attempts < maxAttempts) {
        if (result.attempts > 0)
            sleep(kRetryDelayMs);
        std::unique_ptr<SingleInstance> next = makeGuard();
        result.guard = std::move(next);   // the previous guard goes after the new one exists
        ++result.attempts;
        result.primary = result.guard && result.guard->tryBecomePrimary();
    }
    return result;
}

} // namespace startup
