#pragma once

#include <QJsonObject>
#include <QString>

// What the task model needs from the application controller: the current
// document, the road back for the card's edits, and the window and application
// commands the card forwards.
class DocumentHost
{
public:
    virtual ~DocumentHost();

    // The current state document without "_native"; an empty object when none.
    virtual QJsonObject currentDocument() const = 0;
    // Accepts an edited whole document from the card (normalise, compare, store,
    // hand it on); the model reloads from currentDocument() afterwards.
    virtual void acceptFromCard(const QJsonObject &document) = 0;

    // Shows a tray notice (title, text).
    virtual void showTrayNotice(const QString &title, const QString &text) = 0;

    // Applies the card opacity (clamped) and returns the resulting percent.
    virtual double applyOverlayOpacity(double percent) = 0;
    virtual bool capsuleEnabled() const = 0;

    // Forwarded commands; their behaviour belongs to the controller.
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
