#pragma once

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class SingleInstance;

// The steps of the program's start that run before the application object or
// decide whether a controller is created at all.
namespace startup {

extern const char kSoftwareMarker[];
extern const char kSoftwareFlags[];
extern const char kBaseMarker[];
extern const char kBaseFlags[];

// current with flags appended (after one space when current is not empty),
// unless current already contains marker.
QByteArray extendFlags(const QByteArray &current, const char *marker, const char *flags);

// Puts the web engine's flags into QTWEBENGINE_CHROMIUM_FLAGS (the software
// rendering set only when softwareRender), turns the engine's sandbox off when
// running as root, and asks for xcb in a Wayland session unless a platform was
// chosen (args are the raw command-line arguments).
void prepareEnvironment(bool softwareRender, const QStringList &args);

// Whether a platform plugin was chosen by the user (QT_QPA_PLATFORM or -platform).
bool platformChosen(const QStringList &args);

// The arguments for the application object with "-name <name>" after the
// program's path (unless a -name is given or there is no path), null-terminated: the windows'
// WM_CLASS instance is then the launcher entry's id, its StartupWMClass, so
// docks group them under the launcher. Unlike RESOURCE_NAME, nothing the
// program starts inherits it. The application object takes the option out.
std::vector<char *> withInstanceName(int argc, char *argv[], char *name);

using GuardFactory = std::function<std::unique_ptr<SingleInstance>()>;
using Sleeper = std::function<void(int ms)>;

struct Acquisition
{
    std::unique_ptr<SingleInstance> guard;   // the last attempt's guard
    bool primary = false;
    int attempts = 0;
};

// Up to maxAttempts tries, sleeping 100 ms before every try but the first; each
// try makes a new guard and then drops the previous one.
Acquisition acquireInstance(int maxAttempts, const GuardFactory &makeGuard, const Sleeper &sleep);

constexpr int kRestartAttempts = 40;
constexpr int kRetryDelayMs = 100;

} // namespace startup
