#pragma once

#include <QString>

// The window and application commands the card forwards to the controller;
// their behaviour belongs to the controller, not to the task model.
class CardCommands
{
public:
    virtual ~CardCommands();

    // Shows a tray notice (title, text).
    virtual void showTrayNotice(const QString &title, const QString &text) = 0;

    // Applies the card opacity (clamped) and returns the resulting percent.
    virtual double applyOverlayOpacity(double percent) = 0;
    virtual bool capsuleEnabled() const = 0;

    virtual void beginOverlayDrag() = 0;
    virtual void collapseOverlay() = 0;
    virtual void collapseOverlayToNarrow() = 0;
    virtual void expandOverlay() = 0;
    virtual void setCapsuleEnabled(bool enabled) = 0;
    virtual void setDockMode(const QString &mode) = 0;
    virtual void closeOverlay() = 0;
    virtual void openMain() = 0;
    virtual void openSettings() = 0;
    virtual void quitApp() = 0;
    virtual void openAuth() = 0;
};
