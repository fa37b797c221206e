#pragma once

#include "firstframereveal.h"
#include "window/geometry.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QQmlContext>
#include <QUrl>

#include <functional>
#include <memory>

class OverlayWindow;

// The floating card's window: made once at its remembered place and revealed
// after its first frame, switched between its forms, kept on its screen and
// remembered (geometry::WindowMemory), following the user's moves and
// resizes, taps, the screens, the compositing manager and the dock level.
// Every place and size comes from the geometry rules.
class CardSurface : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<double()> opacityPercent;   // the card's opacity, 30..100
        std::function<bool()> stopped;            // the program is shutting down
        std::function<void()> saveNativeState;    // the memory or the place changed: store them
        std::function<void(const QString &)> saveOverlayMode;   // a form the user chose
    };

    explicit CardSurface(Hooks hooks, QObject *parent = nullptr);
    ~CardSurface() override;

    const geometry::WindowMemory &memory() const { return m_memory; }
    // The memory read from the stored document; before create().
    void restore(const geometry::WindowMemory &memory) { m_memory = memory; }
    OverlayWindow *window() const { return m_window.get(); }
    const FirstFrameReveal &reveal() const { return m_reveal; }
    // The scene reported itself complete: form requests are taken from now on.
    void setReady() { m_reveal.setReady(); }

    // Makes the window at its remembered place (or the default corner),
    // shows it invisible until its reveal and loads the scene (an empty
    // address: the card's own) with these context properties.
    void create(const QUrl &scene, const QList<QQmlContext::PropertyPair> &context, bool compositing);
    void watchDisplayChanges();

    // Shows the card again, raised and active; a native window made anew is
    // placed and docked again first (placedAgain).
    void show();
    void hide();
    void beginDrag();
    // A form asked for by the scene or a page: taken once the scene is ready.
    void requestForm(const QString &form);
    // Switches the form, keeping the card's anchor (planOverlayMode).
    void applyForm(const QString &form);
    // Memory changes; true when the value changed. The dock level reaches the
    // window once it is revealed, every time.
    bool setCapsuleEnabled(bool enabled);
    bool setDockMode(const QString &mode);
    // The live opacity in percent, once the card is revealed.
    void applyOpacity(double percent);
    void setCompositing(bool composited);

    // Records the window's place as its form's place, before the memory is stored.
    void recordFormPosition();
    // The "_native" object for the memory and the window.
    QJsonObject nativeState() const;

    // The start-up fallback: revealed at once at this window rectangle, shown,
    // raised and docked; the place is adopted and stored.
    void forceOnScreen(const QRect &windowRect);

public slots:
    // Screens were added, removed or changed: the card is fitted and clamped again.
    void followDisplayChange();

signals:
    void formChanged();
    void cardSizeChanged();
    void revealed();
    // The scene failed to load after the window was made (revealed anyway).
    void sceneFailed();
    void placedAgain();
    // The card followed a display change; its memory is stored right after.
    void displayChanged();

private:
    void onRevealed();
    void clampToScreen();
    void applyUserCardSize(const QSize &cardSize);
    void onSettled();
    void onTapped();
    void holdSettleGuard(int ms);

    const Hooks m_hooks;
    geometry::WindowMemory m_memory;   // form, dock mode, collapse target, places, card size
    std::unique_ptr<OverlayWindow> m_window;
    FirstFrameReveal m_reveal;
    bool m_settleGuard = false;        // a form change or resize of our own is settling
    QPoint m_lastTopLeft{-100000, -100000};
};
