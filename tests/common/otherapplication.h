#pragma once

#include <QProcess>
#include <QRect>
#include <QtGlobal>

// The window the keyboard goes to on the test display, as the X server has
// it (xdotool); 0 when it cannot be read.
quint64 focusedWindow();

// Another program's ordinary window that the user works in (a terminal, an
// editor), focused by a real click.
class OtherApplication
{
public:
    OtherApplication() = default;
    ~OtherApplication();
    OtherApplication(const OtherApplication &) = delete;
    OtherApplication &operator=(const OtherApplication &) = delete;

    static bool installed();   // xdotool, which finds and clicks it
    // Started at that place and clicked; true once it has the focus.
    bool startFocused(const QRect &geometry);
    // A real click on it again.
    bool click();
    quint64 window() const { return m_window; }

private:
    QProcess m_process;
    QRect m_geometry;
    quint64 m_window = 0;
};
