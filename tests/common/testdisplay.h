#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// The display a test runs on and the programs it runs there (xdotool, xprop,
// wmctrl, openbox).

// Whether a program is on PATH.
bool hasTool(const char *name);
// A program's standard output once it has exited with 0; nothing when it failed.
std::optional<QByteArray> toolOutput(const QString &program, const QStringList &args);

// TODO_EXPECT_NO_WM=1: the test runs on a private display where no window manager runs.
bool expectNoWm();
// TODO_EXPECT_NO_TRAY=1: the test runs on a display without a notification area.
bool expectNoTray();

// Without any display the test program starts on the offscreen platform (and
// skips); for Q_CONSTRUCTOR_FUNCTION.
void useOffscreenWithoutDisplay();

// TODO_EXPECT_WM=1: the test command promised a window manager on this
// display, so a test that needs one fails without it instead of skipping.
bool expectWm();

// Skips the calling test when no EWMH window manager runs on the display, or
// fails it where one was promised (needs platform/windowmanager.h).
#define REQUIRE_EWMH_MANAGER() \
    do { \
        if (platform::wm::desktopHost() == 0) { \
            if (expectWm()) \
                QFAIL("the window manager the test command started is not running"); \
            QSKIP("no EWMH window manager runs on this display"); \
        } \
    } while (false)

// A window manager (openbox) started by the test on its private display.
// openbox answers requests only once it has finished starting, which it
// reports by running its start-up command: isReady() from then on.
class OwnWindowManager
{
public:
    OwnWindowManager() = default;
    ~OwnWindowManager();
    OwnWindowManager(const OwnWindowManager &) = delete;
    OwnWindowManager &operator=(const OwnWindowManager &) = delete;

    bool start(const QStringList &args = {});
    bool isReady() const;
    void kill();

private:
    QTemporaryDir m_dir;
    QString m_ready;
    QProcess m_process;
};
