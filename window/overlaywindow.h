#pragma once

#include <QPoint>
#include <QQuickView>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <memory>

class QMouseEvent;
class QPointingDevice;
class QQuickItem;

namespace desktopzorder { class DesktopLayer; }

// The floating card's frameless, translucent top-level window. It knows no
// tasks and no places: the controller decides forms, sizes and positions and
// drives it; the window owns drag, resize, taps, click-through, window levels
// and docking on the desktop layer.
class OverlayWindow : public QQuickView
{
    Q_OBJECT
public:
    explicit OverlayWindow(QWindow *parent = nullptr);
    ~OverlayWindow() override;

    void setShadowMargin(int margin);
    int shadowMargin() const { return m_shadowMargin; }
    void setAlwaysOnTop(bool onTop);
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    // "desktop", "normal", anything else "top"; re-applies the level every time.
    void setDockMode(const QString &mode);
    QString dockMode() const { return m_dockMode; }
    bool isDesktopMounted() const { return m_desktopMounted; }
    void setInputTransparent(bool transparent);
    // Whether a compositing manager draws the see-through shadow margin;
    // without one the window takes the card's shape over an opaque background.
    void setCompositing(bool composited);
    bool compositing() const { return m_composited; }
    void setOverlayMode(const QString &form);
    QString overlayMode() const { return m_overlayMode; }

    void moveTo(const QPoint &topLeft);
    void setWindowGeometry(const QRect &rect);
    void resizeTo(const QSize &size);
    QRect windowRect() const;
    QSize cardSize() const;

    void beginNativeDrag();
    // Shows the window; false when its native window had to be made anew (or
    // its docking was lost) and the caller must place it again.
    bool showOverlayWindow();
    void reassertZOrder();

    // Edge mask of a window-local point on the expanded card: 1 left, 2 right,
    // 4 top, 8 bottom (corners are sums); 0 elsewhere and on the small forms.
    int hitTestEdges(const QPoint &point) const;

    bool isManualResizing() const { return m_resizing; }
    bool isInSizeMove() const { return m_inSizeMove; }

    static constexpr int kSettleMs = 350;
    static constexpr int kTapDistance = 4;
    static constexpr int kTapMs = 800;
    static constexpr int kDragMoveThrottleMs = 250;

signals:
    void alwaysOnTopChanged();
    void dockModeChanged(const QString &mode);
    void settled();
    void tapped();
    void nativeDragStarted();
    void nativeDragMoved();
    void resizeStarted();
    void userResized(const QSize &cardSize);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

    // The window manager's interactive move and resize; false when it offers
    // none, and the manual paths take over.
    virtual bool systemMove();
    virtual bool systemResize(Qt::Edges edges);

private:
    bool handleMousePress(QMouseEvent *event);
    bool handleMouseMove(QMouseEvent *event);
    bool handleMouseRelease(QMouseEvent *event);
    void applyDockLayer();
    void applyPassiveStyle();
    void applyNativeOpacity();
    void reassertWindowLevel();
    void applyWorkspaces();
    void applyCardShape();
    void updateSizeConstraints();
    void restartSettleTimer();
    void beginSystemSizeMove();
    void finishSystemSizeMove();
    void releaseSceneGrab(const QPointingDevice *device, const QPointF &local,
                          const QPointF &global);
    void startManualDrag(const QPoint &cursor);
    void startManualResize(int edges, const QPoint &cursor);
    void updateManualResize(const QPoint &cursor);
    void endManualResize();
    void restoreCursor();
    void updateEdgeCursor(const QPoint &point);
    QQuickItem *focusedTextItem() const;
    void onActiveFocusItemChanged();
    void onActiveChanged();
    void onHostLost();

    bool m_alwaysOnTop = false;
    QTimer m_settleTimer;
    QString m_overlayMode = QStringLiteral("expanded");
    QPoint m_pressPos;
    qint64 m_pressTimeMs = 0;
    qint64 m_lastDragMoveMs = 0;
    bool m_tapCandidate = false;
    bool m_dragging = false;
    QString m_dockMode = QStringLiteral("top");
    bool m_desktopMounted = false;
    bool m_desktopPassive = true;
    std::unique_ptr<desktopzorder::DesktopLayer> m_desktopLayer;
    bool m_manualDrag = false;
    QPoint m_manualDragCursor;
    QRect m_manualDragStartRect;
    bool m_resizing = false;
    int m_resizeEdges = 0;
    bool m_cursorOverridden = false;
    int m_shadowMargin = 10;
    QPoint m_resizeCursorStart;
    QRect m_resizeStartRect;
    QSize m_sizeMoveStartSize;
    bool m_inSizeMove = false;   // a system move or resize runs
    bool m_composited = true;
    // Ends a system move or resize whose release never comes back: 350 ms
    // after the window last moved or changed size (2 s before the first report).
    QTimer m_sizeMoveQuietTimer;
};
