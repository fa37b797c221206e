#pragma once

#include <QJsonObject>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The floating card's geometry rules as pure functions over rectangles: form
// sizes, the choice of screen, clamping, placement and the stored window
// state. Screens are passed in, so every rule runs without a display.
// All sizes are logical pixels; the window is the card plus kShadowMargin on
// every side. A.right() and A.bottom() of an area are its last pixels inside.
namespace geometry {

inline constexpr char kExpanded[] = "expanded";
inline constexpr char kNarrow[] = "narrow";
inline constexpr char kCapsule[] = "capsule";

inline constexpr char kDockTop[] = "top";
inline constexpr char kDockDesktop[] = "desktop";
inline constexpr char kDockNormal[] = "normal";

constexpr int kShadowMargin = 10;   // transparent margin around the card
constexpr int kScreenInset = 8;     // a card moved back on screen ends this far inside
constexpr QSize kMinCardSize(320, 280);
constexpr QSize kDefaultCardSize(450, 600);
constexpr QSize kNarrowCardSize(236, 54);
constexpr QSize kCapsuleCardSize(56, 56);
constexpr QRect kNoScreenArea(0, 0, 1280, 720);   // assumed when there is no screen

// One screen as the rules see it: its whole geometry and its work area.
struct ScreenInfo
{
    QString name;
    QRect geometry;
    QRect available;
};

// A remembered point and whether it has been set.
struct Remembered
{
    QPoint point;
    bool known = false;
};

// The window values the controller keeps and stores in "_native.overlay".
struct WindowMemory
{
    QString form = QString::fromLatin1(kExpanded);
    bool capsuleEnabled = true;        // collapse target: capsule, else the narrow bar
    QString dockMode = QString::fromLatin1(kDockTop);
    Remembered saved{QPoint(-1, -1)};  // window top-left read at start
    Remembered anchor{QPoint(-1, -1)}; // the top-left last adopted as the card's place
    Remembered expandedPos;
    Remembered capsulePos;
    Remembered narrowPos;
    QSize expandedCardSize;            // empty: none set
};

bool isForm(const QString &form);
bool isDockMode(const QString &mode);

// Card size per form; an empty expandedCardSize means the default card.
// Any other text than the two small forms reads as "expanded".
QSize cardSizeFor(const QString &form, const QSize &expandedCardSize);
QSize windowSizeFor(const QString &form, const QSize &expandedCardSize);
int cardCornerRadius(const QString &form);

QRect cardRect(const QRect &windowRect);   // the window without its margin
QSize cardSizeOf(const QRect &windowRect); // likewise, each side at least 1

// Index of primary when it is valid, else 0, or -1 without screens.
int primaryIndex(const QList<ScreenInfo> &screens, int primary);

// The screen for a rectangle: primary for an empty one, else the one holding
// its centre, the largest overlap of work areas, the nearest work area centre.
// -1 only without screens.
int screenForRect(const QList<ScreenInfo> &screens, int primary, const QRect &rect);

// The work area under a point (the mouse), else the primary's, else kNoScreenArea.
QRect workAreaAt(const QList<ScreenInfo> &screens, int primary, const QPoint &point);

// An expanded card size limited to the work area (minus 20) of the screen under
// the card's centre, else the primary; never below kMinCardSize. An empty
// windowRect stands for no window.
QSize clampCardSize(const QList<ScreenInfo> &screens, int primary, const QRect &windowRect,
                    QSize size);

// The window top-left that brings the card back into its screen's work area,
// kScreenInset inside; nothing when the card is already inside (touching the
// edge counts) or there is no window (empty rect) or no screen.
std::optional<QPoint> clampOverlayToScreen(const QList<ScreenInfo> &screens, int primary,
                                           const QRect &windowRect);

// A form switch as the controller asks for it.
struct OverlayModeRequest
{
    QString form;                     // the form to switch to
    std::optional<QRect> windowRect;  // the window now; nothing when there is none
    WindowMemory memory;              // memory.form is the current form
    QList<ScreenInfo> screens;
    int primary = 0;
};

struct OverlayModePlan
{
    QRect target;         // the window geometry to set, before the on-screen clamp
    WindowMemory memory;  // form, anchor, expanded position and card size updated
};

// Where a form switch puts the window and what it remembers; nothing for an
// unknown form or the current one. The caller still clamps the window after
// setting it and records the new form's position when it saves.
std::optional<OverlayModePlan> planOverlayMode(const OverlayModeRequest &request);

// Records the window top-left as the position of memory.form.
void recordFormPosition(WindowMemory &memory, const QPoint &windowTopLeft);

// A card size the user dragged to: the clamped size, whether it differs from the
// expanded size held now (adopt), and whether the window must be resized to it.
struct UserCardSize
{
    QSize size;
    bool adopt = false;
    bool resize = false;
};
UserCardSize userCardSize(const QList<ScreenInfo> &screens, int primary, const QRect &windowRect,
                          const QSize &cardSize, const QSize &expandedCardSize);

// The default place of a new card: the top right of the area, 32 from the
// right edge and 96 from the top.
QPoint defaultOverlayCorner(const QRect &area, const QSize &windowSize);

// The card window when it is created: the form's size at the saved position,
// or at the default corner of the work area under the cursor, then clamped.
QRect overlayPlacement(const QList<ScreenInfo> &screens, int primary, const QPoint &cursor,
                       const WindowMemory &memory);

struct MainPlacement
{
    QRect geometry;
    QSize minimumSize;
};

// The main window at start: 960 x 640 bounded by the work area, centred in it.
MainPlacement mainWindowPlacement(const QRect &workArea);

struct MainClamp
{
    QRect geometry;  // the new main window geometry
    QRect area;      // the work area it was kept in
};

// The main window shrunk and moved into the work area of the screen under its
// centre, else the primary; nothing when no screen or when it already fits.
std::optional<MainClamp> clampMainWindow(const QList<ScreenInfo> &screens, int primary,
                                         const QRect &geometry);

// The "_native" object (its one member "overlay") for the memory; windowRect is
// the card window when it exists.
QJsonObject buildNativeState(const WindowMemory &memory, const std::optional<QRect> &windowRect);

// The window values of a stored document: the form from "win", positions and
// card size from "_native.overlay", the dock mode with its fallback on pinned
// (the pinned flag is then dockMode == "top").
WindowMemory restoreNativeState(const QJsonObject &document, bool pinned);

}  // namespace geometry
