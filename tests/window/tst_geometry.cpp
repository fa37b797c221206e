// The card's geometry rules on screen layouts given as rectangles: sizes per
// form, the choice of screen, clamping, form switches, placement, and the
// window state as stored in the document.

#include "common/testhome.h"
#include "window/geometry.h"

#include <QJsonDocument>
#include <QtTest>

using geometry::ScreenInfo;
using geometry::WindowMemory;
using Screens = QList<ScreenInfo>;

// Lets Qt Test carry WindowMemory as a table column type; the macro has to stand at global scope,
// before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(geometry::WindowMemory)

namespace {

// A null available rectangle means no taskbar: the work area is then the whole screen.
ScreenInfo screen(const char *name, const QRect &geometry, const QRect &available = QRect())
{
    return ScreenInfo{QString::fromLatin1(name), geometry,
                      available.isNull() ? geometry : available};
}

// The layouts the tables refer to by name.
Screens layout(const QString &name)
{
    const QRect fullHd(0, 0, 1920, 1080);
    if (name == QLatin1String("single"))   // taskbar at the bottom: work area 1920 x 1040
        return {screen("A", fullHd, QRect(0, 0, 1920, 1040))};
    if (name == QLatin1String("taskbarRight"))
        return {screen("A", fullHd, QRect(0, 0, 1860, 1080))};
    if (name == QLatin1String("sideBySide"))   // a smaller screen on the right
        return {screen("A", fullHd, QRect(0, 0, 1920, 1040)),
                screen("B", QRect(1920, 0, 1280, 1024))};
    if (name == QLatin1String("stacked"))   // the upper one has its taskbar at the bottom
        return {screen("Upper", QRect(0, -1080, 1920, 1080), QRect(0, -1080, 1920, 1040)),
                screen("Lower", fullHd)};
    if (name == QLatin1String("gap"))   // 80 pixels between two equal screens
        return {screen("A", fullHd), screen("B", QRect(2000, 0, 1920, 1080))};
    if (name == QLatin1String("gapSmall"))   // 80 pixels to a small screen
        return {screen("A", fullHd), screen("B", QRect(2000, 0, 800, 600))};
    if (name == QLatin1String("small"))
        return {screen("A", QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728))};
    if (name == QLatin1String("tiny"))
        return {screen("A", QRect(0, 0, 300, 250))};
    if (name == QLatin1String("none"))
        return {};
    qFatal("unknown layout");
    return {};
}

// Readable memory rows: Mem().form("narrow").anchor(300, 200).
struct Mem
{
    // Starts from WindowMemory's own defaults, so a row names just what differs. Going by the JSON
    // expected further down, these are form expanded, capsule enabled, dock top, no positions and
    // no card size.
    WindowMemory m;
    Mem &form(const char *f) { m.form = QString::fromLatin1(f); return *this; }
    Mem &capsuleEnabled(bool on) { m.capsuleEnabled = on; return *this; }
    Mem &dock(const char *d) { m.dockMode = QString::fromLatin1(d); return *this; }
    Mem &saved(int x, int y) { m.saved = {QPoint(x, y), true}; return *this; }
    Mem &anchor(int x, int y) { m.anchor = {QPoint(x, y), true}; return *this; }
    Mem &expanded(int x, int y) { m.expandedPos = {QPoint(x, y), true}; return *this; }
    Mem &capsule(int x, int y) { m.capsulePos = {QPoint(x, y), true}; return *this; }
    Mem &narrow(int x, int y) { m.narrowPos = {QPoint(x, y), true}; return *this; }
    Mem &card(int w, int h) { m.expandedCardSize = QSize(w, h); return *this; }
    // Rows still write WindowMemory(...) around a Mem, because the stream operator of a test row
    // takes the argument's own type, and a Mem would not match the column.
    operator WindowMemory() const { return m; }
};

// An unknown position prints as "-" whatever its point holds, so leftover coordinates without
// meaning cannot make two memories differ.
QString describe(const geometry::Remembered &r)
{
    return r.known ? QStringLiteral("%1,%2").arg(r.point.x()).arg(r.point.y()) : QStringLiteral("-");
}

// Memories are compared as text so that a mismatch prints the fields by name in the failure
// message. A field added to WindowMemory has to be added here too, or the tests will not notice
// differences in it.
QString describe(const WindowMemory &m)
{
    const QString card = m.expandedCardSize.isValid()
                             ? QStringLiteral("%1x%2").arg(m.expandedCardSize.width())
                                   .arg(m.expandedCardSize.height())
                             : QStringLiteral("-");
    return QStringLiteral("form=%1 capsuleEnabled=%2 dock=%3 saved=%4 anchor=%5 expanded=%6 "
                          "capsule=%7 narrow=%8 card=%9")
        .arg(m.form, m.capsuleEnabled ? QStringLiteral("1") : QStringLiteral("0"), m.dockMode,
             describe(m.saved), describe(m.anchor), describe(m.expandedPos),
             describe(m.capsulePos), describe(m.narrowPos), card);
}

// QJsonObject keeps its keys sorted, so equal objects give equal text no matter in which order a
// row lists its members, and a mismatch is readable.
QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject object(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad JSON in a test row: %s", json.constData());
    return doc.object();
}

std::optional<QRect> windowOrNone(const QRect &r)
{
    return r.isNull() ? std::nullopt : std::optional<QRect>(r);
}

// The controller's road for a card, as far as geometry goes: form switches,
// drags that come to rest, and the position recorded at every save.
struct Card
{
    Screens screens;
    int primary = 0;
    WindowMemory memory;
    QRect window;

    // Takes the plan's target, clamps it like a card that was moved, then takes the plan's memory
    // and records the position reached. When the plan is refused, the check fails before window
    // and memory are touched.
    void switchTo(const char *form)
    {
        const auto plan = geometry::planOverlayMode(
            {QString::fromLatin1(form), window, memory, screens, primary});
        QVERIFY(plan);
        window = plan->target;
        if (const auto moved = geometry::clampOverlayToScreen(screens, primary, window))
            window.moveTopLeft(*moved);
        // The plan's memory replaces the old one as a whole, so the position must be recorded
        // after it. recordFormPosition() gets no form argument and has to find it in the memory,
        // which by now names the new form.
        memory = plan->memory;
        geometry::recordFormPosition(memory, window.topLeft());
    }

    // The clamp comes first, so that the anchor and the form's position hold the place where the
    // window came to rest and not where it was dropped.
    void dragTo(const QPoint &topLeft)
    {
        window.moveTopLeft(topLeft);
        if (const auto moved = geometry::clampOverlayToScreen(screens, primary, window))
            window.moveTopLeft(*moved);
        memory.anchor = {window.topLeft(), true};
        geometry::recordFormPosition(memory, window.topLeft());
    }
};

}  // namespace

// The functions under test get screens, window and memory as arguments, so no display or real
// window is needed. Each _data slot fills the table for the test of the same name, which runs once
// per row. The two tests without a table, formSwitchesRemember() and storedStateRoundTrip(), chain
// several calls to see that the results of one fit the next.
class TestGeometry : public QObject
{
    Q_OBJECT
    TestHome m_home;

private slots:
    void cardSizes_data();
    void cardSizes();
    void screenForRect_data();
    void screenForRect();
    void clampCardSize_data();
    void clampCardSize();
    void clampOverlay_data();
    void clampOverlay();
    void planOverlayMode_data();
    void planOverlayMode();
    void formSwitchesRemember();
    void userCardSize_data();
    void userCardSize();
    void overlayPlacement_data();
    void overlayPlacement();
    void mainPlacement_data();
    void mainPlacement();
    void clampMain_data();
    void clampMain();
    void buildNativeState_data();
    void buildNativeState();
    void restoreNativeState_data();
    void restoreNativeState();
    void storedStateRoundTrip();
};

void TestGeometry::cardSizes_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QSize>("expanded");
    QTest::addColumn<QSize>("card");
    QTest::addColumn<int>("radius");

    QTest::newRow("expanded, none remembered") << "expanded" << QSize() << QSize(450, 600) << 20;
    QTest::newRow("expanded, remembered") << "expanded" << QSize(500, 700) << QSize(500, 700) << 20;
    QTest::newRow("expanded, empty size") << "expanded" << QSize(0, 0) << QSize(450, 600) << 20;
    QTest::newRow("narrow") << "narrow" << QSize(500, 700) << QSize(236, 54) << 20;
    // Radius 28 is half of 56, which makes the capsule a circle. As with the bar, the remembered
    // expanded size has no influence.
    QTest::newRow("capsule") << "capsule" << QSize(500, 700) << QSize(56, 56) << 28;
}

void TestGeometry::cardSizes()
{
    QFETCH(QString, form);
    QFETCH(QSize, expanded);
    QFETCH(QSize, card);
    QFETCH(int, radius);

    QCOMPARE(geometry::cardSizeFor(form, expanded), card);
    // The window is 10 pixels larger than the card on each side: 450x600 becomes 470x620, the size
    // many rows below use.
    QCOMPARE(geometry::windowSizeFor(form, expanded), card + QSize(20, 20));
    QCOMPARE(geometry::cardCornerRadius(form), radius);
}

void TestGeometry::screenForRect_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("expected");

    QTest::newRow("no screens") << "none" << 0 << QRect(0, 0, 10, 10) << -1;
    QTest::newRow("empty rect: primary") << "sideBySide" << 1 << QRect(100, 100, 0, 10) << 1;
    QTest::newRow("centre on the right screen") << "sideBySide" << 0 << QRect(2000, 100, 470, 620) << 1;
    QTest::newRow("stacked: centre above the primary") << "stacked" << 1 << QRect(100, -700, 450, 600) << 0;
    // Centre on the upper screen's taskbar strip, though most of it lies on the lower one.
    QTest::newRow("centre on a taskbar strip") << "stacked" << 1 << QRect(100, -60, 400, 90) << 0;
    QTest::newRow("off every screen: nearest") << "single" << 0 << QRect(2500, 100, 450, 600) << 0;
    // The centre x 1964 lies in the gap 1920..1999. A is covered by 30 x 200 = 6000 pixels; B,
    // which ends at y 599, by 40 x 100 = 4000. So A wins though B's centre is closer.
    QTest::newRow("in a gap: larger overlap beats nearer centre")
        << "gapSmall" << 0 << QRect(1890, 500, 150, 200) << 0;
    // 20 x 200 on A and 40 x 100 on B are both 4000 pixels, and a tie keeps the lower index.
    QTest::newRow("in a gap: equal overlaps give the first")
        << "gapSmall" << 0 << QRect(1900, 500, 140, 200) << 0;
    // The rectangle fits between the screens and touches neither. Its centre, 1959,729, is about
    // 615 from B's centre and about 1018 from A's, so B is taken.
    QTest::newRow("in a gap, no overlap: nearest centre")
        << "gapSmall" << 0 << QRect(1930, 700, 60, 60) << 1;
    // The centre x 1959 is 1000 from both 959 and 2959, with the same height difference, so the
    // first is taken and not the primary, which is B here.
    QTest::newRow("equally near: the first") << "gap" << 1 << QRect(1950, 2000, 20, 20) << 0;
}

void TestGeometry::screenForRect()
{
    QFETCH(QString, layout);
    QFETCH(int, primary);
    QFETCH(QRect, rect);
    QFETCH(int, expected);

    // The fetched variable layout hides the function of that name, so the function is called
    // through the global scope.
    QCOMPARE(geometry::screenForRect(::layout(layout), primary, rect), expected);
}

void TestGeometry::clampCardSize_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("expected");

    const QRect onA(100, 100, 470, 620);
    // The limit is the work area less the 20 pixels of window margin: 1920x1040 allows a card of
    // 1900x1020, so just the height is cut. Width and height are bounded separately.
    QTest::newRow("900x2000 on 1920x1040") << "single" << 0 << onA << QSize(900, 2000) << QSize(900, 1020);
    QTest::newRow("raised to the smallest card") << "single" << 0 << onA << QSize(100, 100) << QSize(320, 280);
    QTest::newRow("the screen under the card bounds it")
        << "sideBySide" << 0 << QRect(2000, 100, 470, 620) << QSize(3000, 3000) << QSize(1260, 1004);
    QTest::newRow("card off every screen: primary")
        << "sideBySide" << 1 << QRect(5000, 5000, 470, 620) << QSize(3000, 3000) << QSize(1260, 1004);
    QTest::newRow("no window: primary") << "sideBySide" << 0 << QRect() << QSize(3000, 3000) << QSize(1900, 1020);
    QTest::newRow("no screens: 1280x720") << "none" << 0 << onA << QSize(3000, 3000) << QSize(1260, 700);
    // The 300x250 screen would allow 280x230, less than the smallest card. The minimum wins, so
    // the card may stick out of such a screen.
    QTest::newRow("area below the smallest card") << "tiny" << 0 << QRect(0, 0, 100, 100)
                                                   << QSize(3000, 3000) << QSize(320, 280);
}

void TestGeometry::clampCardSize()
{
    QFETCH(QString, layout);
    QFETCH(int, primary);
    QFETCH(QRect, window);
    QFETCH(QSize, size);
    QFETCH(QSize, expected);

    QCOMPARE(geometry::clampCardSize(::layout(layout), primary, window, size), expected);
}

void TestGeometry::clampOverlay_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QPoint>("expected");

    // Work area of "single": x 0..1919, y 0..1039; the card is the window inset by 10.
    QTest::newRow("card 1 pixel over the right edge ends 8 inside")
        << "single" << QRect(1461, 100, 470, 620) << true << QPoint(1452, 100);
    // The card spans x 1466..1915. The 8 pixel inset is where a card is put back to, not a limit
    // it has to keep, so a card lying inside stays put.
    QTest::newRow("card inside but 4 from the edge is left alone")
        << "single" << QRect(1456, 100, 470, 620) << false << QPoint();
    // Window x 1460 puts the card at 1470..1919, exactly on the last column of the work area; one
    // more pixel would be outside, as in the first row.
    QTest::newRow("card touching the edge is inside")
        << "single" << QRect(1460, 100, 470, 620) << false << QPoint();
    QTest::newRow("card above the top") << "single" << QRect(100, -50, 470, 620) << true << QPoint(100, -2);
    QTest::newRow("taskbar moved right over the card")
        << "taskbarRight" << QRect(1417, 96, 470, 620) << true << QPoint(1392, 96);
    QTest::newRow("screen unplugged: 8 inside the nearest")
        << "single" << QRect(2500, 200, 470, 620) << true << QPoint(1452, 200);
    // The card is 1080 high in an area of 1040. Both edges cannot be kept, so the top is placed at
    // 8 and the bottom hangs over.
    QTest::newRow("card taller than the area: top edge wins")
        << "single" << QRect(100, 100, 470, 1100) << true << QPoint(100, -2);
    // The clamped place equals the present one, which counts as no move. Otherwise a card too tall
    // to fit would be moved again at every check.
    QTest::newRow("too tall but already at the inset")
        << "single" << QRect(100, -2, 470, 1100) << false << QPoint();
    // The upper work area ends at y -41. The card's last row goes to -49, its top, 599 higher, to
    // -648 and the window to -658.
    QTest::newRow("stacked: over the upper taskbar")
        << "stacked" << QRect(100, -600, 470, 620) << true << QPoint(100, -658);
    QTest::newRow("no screens") << "none" << QRect(5000, 5000, 470, 620) << false << QPoint();
    QTest::newRow("no window") << "single" << QRect() << false << QPoint();
}

void TestGeometry::clampOverlay()
{
    QFETCH(QString, layout);
    QFETCH(QRect, window);
    QFETCH(bool, moves);
    QFETCH(QPoint, expected);

    const auto moved = geometry::clampOverlayToScreen(::layout(layout), 0, window);
    // An empty result means leave the window alone; the expected point in such rows is a filler
    // that is not compared.
    QCOMPARE(moved.has_value(), moves);
    if (moves)
        QCOMPARE(*moved, expected);
}

void TestGeometry::planOverlayMode_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<WindowMemory>("memory");
    QTest::addColumn<QRect>("window");   // null: no window
    QTest::addColumn<QString>("form");
    QTest::addColumn<QRect>("target");   // null: no switch
    QTest::addColumn<WindowMemory>("after");

    const Mem expanded = Mem();
    // A refused switch gives no plan, so the test returns before comparing the memory; the after
    // column of this row and the next is a filler.
    QTest::newRow("unknown form") << "single" << WindowMemory(expanded) << QRect(100, 100, 470, 620)
                                  << "tiny" << QRect() << WindowMemory(expanded);
    QTest::newRow("same form") << "single" << WindowMemory(expanded) << QRect(100, 100, 470, 620)
                               << "expanded" << QRect() << WindowMemory(expanded);

    // The small form takes the corner of the card it came from. That corner also becomes the
    // anchor, and the card's place is stored as the expanded position for the way back.
    QTest::newRow("capsule without memory shrinks to the corner")
        << "single" << WindowMemory(Mem()) << QRect(100, 100, 470, 620) << "capsule"
        << QRect(100, 100, 76, 76)
        << WindowMemory(Mem().form("capsule").anchor(100, 100).expanded(100, 100));
    QTest::newRow("narrow returns to its memory")
        << "single" << WindowMemory(Mem().anchor(100, 100).narrow(500, 300))
        << QRect(100, 100, 470, 620) << "narrow" << QRect(500, 300, 256, 74)
        << WindowMemory(Mem().form("narrow").anchor(500, 300).narrow(500, 300).expanded(100, 100));
    // Small forms are kept flush with the edge as whole windows: 1920 - 256 = 1664, without the 8
    // pixel inset of a card. The anchor takes the clamped place, while the stored narrow position
    // stays at 5000 in the plan.
    QTest::newRow("narrow memory off screen, back without inset")
        << "single" << WindowMemory(Mem().anchor(100, 100).narrow(5000, 300))
        << QRect(100, 100, 470, 620) << "narrow" << QRect(1664, 300, 256, 74)
        << WindowMemory(Mem().form("narrow").anchor(1664, 300).narrow(5000, 300).expanded(100, 100));
    QTest::newRow("capsule at the corner kept above the taskbar")
        << "single" << WindowMemory(Mem()) << QRect(1880, 1000, 470, 620) << "capsule"
        << QRect(1844, 964, 76, 76)
        << WindowMemory(Mem().form("capsule").anchor(1844, 964).expanded(1880, 1000));
    // The window of 920x1120 holds a card of 900x1100. It is stored with the height cut to 1020,
    // so that it fits when it is opened again.
    QTest::newRow("resized card remembered, clamped to the area")
        << "single" << WindowMemory(Mem().anchor(100, 10)) << QRect(100, 10, 920, 1120) << "capsule"
        << QRect(100, 10, 76, 76)
        << WindowMemory(Mem().form("capsule").anchor(100, 10).expanded(100, 10).card(900, 1020));

    // At 1844,964 the large card would leave the work area. Its right edge goes to 1911 and its
    // bottom to 1031, which puts the window at 1911 - 449 - 10 = 1452 and 1031 - 599 - 10 = 422.
    // The anchor records where the capsule was.
    QTest::newRow("expand without memory grows from the capsule, 8 inside")
        << "single" << WindowMemory(Mem().form("capsule").anchor(500, 500))
        << QRect(1844, 964, 76, 76) << "expanded" << QRect(1452, 422, 470, 620)
        << WindowMemory(Mem().anchor(1844, 964));
    // The anchor moves from 100,100 to the capsule's place 700,300; the card ignores it and
    // returns to its own position. 500x700 plus the margin gives 520x720.
    QTest::newRow("expand returns to its memory with its size")
        << "single" << WindowMemory(Mem().form("capsule").anchor(100, 100).expanded(100, 100).card(500, 700))
        << QRect(700, 300, 76, 76) << "expanded" << QRect(100, 100, 520, 720)
        << WindowMemory(Mem().anchor(700, 300).expanded(100, 100).card(500, 700));
    // At -5,-5 the card begins at 5,5, inside the area, yet the plan moves it to 8,8. This is
    // stricter than clampOverlayToScreen(), which leaves a card 4 pixels from the edge alone.
    QTest::newRow("expanded memory within 8 of the edge is pushed to 8")
        << "single" << WindowMemory(Mem().form("narrow").anchor(0, 0).expanded(-5, -5))
        << QRect(0, 0, 256, 74) << "expanded" << QRect(-2, -2, 470, 620)
        << WindowMemory(Mem().anchor(0, 0).expanded(-5, -5));
    // Leaving the capsule updates the anchor, leaving the bar for the card does not: it stays
    // 200,200 although the bar stood at 300,300.
    QTest::newRow("expand from the bar keeps the anchor")
        << "single" << WindowMemory(Mem().form("narrow").anchor(200, 200).expanded(400, 400))
        << QRect(300, 300, 256, 74) << "expanded" << QRect(400, 400, 470, 620)
        << WindowMemory(Mem().anchor(200, 200).expanded(400, 400));
    QTest::newRow("bar to capsule directly")
        << "single" << WindowMemory(Mem().form("narrow").anchor(10, 10)) << QRect(700, 50, 256, 74)
        << "capsule" << QRect(700, 50, 76, 76)
        << WindowMemory(Mem().form("capsule").anchor(700, 50));
    // The capsule's centre picks B, x 1920..3199. The card's right edge goes to 3191 and the
    // window to 3191 - 449 - 10 = 2732; the bottom edge at 1015 gives y as 1015 - 599 - 10 = 406.
    QTest::newRow("side by side: expanded into the right screen")
        << "sideBySide" << WindowMemory(Mem().form("capsule").anchor(3150, 500))
        << QRect(3150, 500, 76, 76) << "expanded" << QRect(2732, 406, 470, 620)
        << WindowMemory(Mem().anchor(3150, 500));
    QTest::newRow("no window: the small form goes to the anchor")
        << "single" << WindowMemory(Mem().anchor(300, 200)) << QRect() << "capsule"
        << QRect(300, 200, 76, 76) << WindowMemory(Mem().form("capsule").anchor(300, 200));
    QTest::newRow("no window, no anchor: the initial anchor, clamped")
        << "single" << WindowMemory(Mem()) << QRect() << "capsule" << QRect(0, 0, 76, 76)
        << WindowMemory(Mem().form("capsule").anchor(0, 0));
    QTest::newRow("no screens: no clamp")
        << "none" << WindowMemory(Mem().form("capsule").anchor(-500, -500))
        << QRect(-500, -500, 76, 76) << "expanded" << QRect(-500, -500, 470, 620)
        << WindowMemory(Mem().anchor(-500, -500));
}

void TestGeometry::planOverlayMode()
{
    QFETCH(QString, layout);
    QFETCH(WindowMemory, memory);
    QFETCH(QRect, window);
    QFETCH(QString, form);
    QFETCH(QRect, target);
    QFETCH(WindowMemory, after);

    const auto plan =
        geometry::planOverlayMode({form, windowOrNone(window), memory, ::layout(layout), 0});
    QCOMPARE(plan.has_value(), !target.isNull());
    if (!plan)
        return;
    QCOMPARE(plan->target, target);
    QCOMPARE(describe(plan->memory), describe(after));
}

void TestGeometry::formSwitchesRemember()
{
    Card card{layout(QStringLiteral("single")), 0, Mem().anchor(100, 100).card(500, 700),
              QRect(100, 100, 520, 720)};

    // Collapse and expand again without any small-form memory.
    card.switchTo("capsule");
    QCOMPARE(card.window, QRect(100, 100, 76, 76));
    card.switchTo("expanded");
    QCOMPARE(card.window, QRect(100, 100, 520, 720));

    // A dragged capsule comes back where it was left.
    card.switchTo("capsule");
    card.dragTo(QPoint(1200, 700));
    card.switchTo("expanded");
    // Dragging the capsule changed the anchor and the capsule's own position but not the expanded
    // one, so the card goes back to 100,100.
    QCOMPARE(card.window, QRect(100, 100, 520, 720));
    card.switchTo("capsule");
    QCOMPARE(card.window, QRect(1200, 700, 76, 76));

    // The bar has its own memory, independent of the capsule's.
    card.switchTo("expanded");
    card.switchTo("narrow");
    QCOMPARE(card.window, QRect(100, 100, 256, 74));   // from the expanded card's corner
    card.dragTo(QPoint(40, 900));
    card.switchTo("expanded");
    card.switchTo("capsule");
    QCOMPARE(card.window, QRect(1200, 700, 76, 76));
    // This switch goes straight from the capsule to the bar; the bar's own memory still beats the
    // capsule's corner.
    card.switchTo("narrow");
    QCOMPARE(card.window, QRect(40, 900, 256, 74));
}

void TestGeometry::userCardSize_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("cardSize");
    QTest::addColumn<QSize>("held");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("adopt");
    QTest::addColumn<bool>("resize");

    // adopt and resize answer two questions: is the size new to the memory, and does the window
    // differ from it. Here nothing was held, and the clamped 900x1020 needs a window of 920x1040
    // instead of 920x2020, so both are true.
    QTest::newRow("900x2000 on 1920x1040") << QRect(100, 10, 920, 2020) << QSize(900, 2000) << QSize()
                                           << QSize(900, 1020) << true << true;
    QTest::newRow("same as held: nothing") << QRect(100, 100, 520, 720) << QSize(500, 700)
                                           << QSize(500, 700) << QSize(500, 700) << false << false;
    // 500x700 differs from the held 450x600, so it is adopted, but the window is already 520x720
    // and needs no resize.
    QTest::newRow("window already that size") << QRect(100, 100, 520, 720) << QSize(500, 700)
                                              << QSize(450, 600) << QSize(500, 700) << true << false;
    QTest::newRow("too small is raised") << QRect(100, 100, 120, 120) << QSize(100, 100) << QSize()
                                         << QSize(320, 280) << true << true;
}

void TestGeometry::userCardSize()
{
    QFETCH(QRect, window);
    QFETCH(QSize, cardSize);
    QFETCH(QSize, held);
    QFETCH(QSize, size);
    QFETCH(bool, adopt);
    QFETCH(bool, resize);

    const auto result = geometry::userCardSize(layout(QStringLiteral("single")), 0, window, cardSize, held);
    QCOMPARE(result.size, size);
    QCOMPARE(result.adopt, adopt);
    QCOMPARE(result.resize, resize);
}

void TestGeometry::overlayPlacement_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<WindowMemory>("memory");
    QTest::addColumn<QRect>("expected");

    // First start: x = A.right - 470 - 32, y = A.top + 96.
    QTest::newRow("first start") << "single" << 0 << QPoint(500, 500) << WindowMemory(Mem())
                                 << QRect(1417, 96, 470, 620);
    QTest::newRow("first start, taskbar on the right")
        << "taskbarRight" << 0 << QPoint(500, 500) << WindowMemory(Mem()) << QRect(1357, 96, 470, 620);
    // The screen under the cursor is used and not the primary: B's last column 3199 gives 3199 -
    // 470 - 32 = 2697.
    QTest::newRow("cursor on the right screen")
        << "sideBySide" << 0 << QPoint(2500, 300) << WindowMemory(Mem()) << QRect(2697, 96, 470, 620);
    // A cursor at -5000,0 is nearest to A, but distance does not count here: the primary, B, is
    // taken.
    QTest::newRow("cursor off every screen: primary")
        << "sideBySide" << 1 << QPoint(-5000, 0) << WindowMemory(Mem()) << QRect(2697, 96, 470, 620);
    QTest::newRow("cursor on the upper screen")
        << "stacked" << 1 << QPoint(100, -500) << WindowMemory(Mem()) << QRect(1417, -984, 470, 620);
    QTest::newRow("starting as a bar") << "single" << 0 << QPoint(500, 500)
                                       << WindowMemory(Mem().form("narrow")) << QRect(1631, 96, 256, 74);
    QTest::newRow("remembered card size") << "single" << 0 << QPoint(500, 500)
                                          << WindowMemory(Mem().card(500, 700)) << QRect(1367, 96, 520, 720);
    QTest::newRow("saved position") << "single" << 0 << QPoint(500, 500)
                                    << WindowMemory(Mem().saved(300, 200)) << QRect(300, 200, 470, 620);
    // The card is put back 8 inside the edge, as clampOverlayToScreen() does it: 1911 - 449 - 10 =
    // 1452.
    QTest::newRow("saved position off screen is clamped")
        << "single" << 0 << QPoint(500, 500) << WindowMemory(Mem().saved(2500, 200))
        << QRect(1452, 200, 470, 620);
    QTest::newRow("no screens: a 1280x720 area")
        << "none" << 0 << QPoint(0, 0) << WindowMemory(Mem()) << QRect(777, 96, 470, 620);
}

void TestGeometry::overlayPlacement()
{
    QFETCH(QString, layout);
    QFETCH(int, primary);
    QFETCH(QPoint, cursor);
    QFETCH(WindowMemory, memory);
    QFETCH(QRect, expected);

    QCOMPARE(geometry::overlayPlacement(::layout(layout), primary, cursor, memory), expected);
}

void TestGeometry::mainPlacement_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QSize>("minimum");

    // The 960x640 window is centred: (1920 - 960) / 2 = 480 and (1040 - 640) / 2 = 200.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1040) << QRect(480, 200, 960, 640) << QSize(760, 520);
    // The area's origin is added: 1920 + 160 = 2080 and 40 + 172 = 212. Without it the window
    // would be centred for an area starting at 0,0.
    QTest::newRow("offset area") << QRect(1920, 40, 1280, 984) << QRect(2080, 212, 960, 640) << QSize(760, 520);
    QTest::newRow("smaller than the window") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600) << QSize(760, 520);
    // Here the minimum has to come down with the area, or the window could not be made as small as
    // the geometry asks.
    QTest::newRow("smaller than the minimum") << QRect(10, 20, 700, 500) << QRect(10, 20, 700, 500)
                                              << QSize(700, 500);
}

void TestGeometry::mainPlacement()
{
    QFETCH(QRect, area);
    QFETCH(QRect, geometry);
    QFETCH(QSize, minimum);

    const auto placement = geometry::mainWindowPlacement(area);
    QCOMPARE(placement.geometry, geometry);
    QCOMPARE(placement.minimumSize, minimum);
}

void TestGeometry::clampMain_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("expected");   // null: left alone
    QTest::addColumn<QRect>("area");

    QTest::newRow("1200x800 on 1024x728") << "small" << 0 << QRect(100, 100, 1200, 800)
                                          << QRect(0, 0, 1024, 728) << QRect(0, 0, 1024, 728);
    QTest::newRow("inside") << "single" << 0 << QRect(480, 200, 960, 640) << QRect() << QRect();
    QTest::newRow("touching the edges") << "single" << 0 << QRect(960, 400, 960, 640) << QRect() << QRect();
    // The main window is put flush with the edge, 1920 - 960 = 960, without the inset that a card
    // gets. Its y and its size stay.
    QTest::newRow("over the right edge") << "single" << 0 << QRect(1500, 200, 960, 640)
                                         << QRect(960, 200, 960, 640) << QRect(0, 0, 1920, 1040);
    QTest::newRow("larger than the right screen") << "sideBySide" << 0 << QRect(2000, 100, 1500, 1100)
                                                  << QRect(1920, 0, 1280, 1024) << QRect(1920, 0, 1280, 1024);
    // The primary, B, is used although A is nearer, which differs from the nearest-screen rule for
    // cards. x goes to B's left edge, while y 100 already fits and is kept.
    QTest::newRow("centre off every screen: primary")
        << "sideBySide" << 1 << QRect(-3000, 100, 960, 640) << QRect(1920, 100, 960, 640)
        << QRect(1920, 0, 1280, 1024);
    QTest::newRow("no screens") << "none" << 0 << QRect(100, 100, 960, 640) << QRect() << QRect();
}

void TestGeometry::clampMain()
{
    QFETCH(QString, layout);
    QFETCH(int, primary);
    QFETCH(QRect, geometry);
    QFETCH(QRect, expected);
    QFETCH(QRect, area);

    const auto clamped = geometry::clampMainWindow(::layout(layout), primary, geometry);
    QCOMPARE(clamped.has_value(), !expected.isNull());
    if (!clamped)
        return;
    QCOMPARE(clamped->geometry, expected);
    QCOMPARE(clamped->area, area);
}

void TestGeometry::buildNativeState_data()
{
    QTest::addColumn<WindowMemory>("memory");
    QTest::addColumn<QRect>("window");   // null: no window
    QTest::addColumn<QByteArray>("overlay");

    // Mode, capsule and dockMode are present even when nothing is known. Unknown positions are
    // left out instead of being written as zero, which would read back as a real position.
    QTest::newRow("nothing known") << WindowMemory(Mem()) << QRect()
                                   << QByteArray(R"({"mode":"expanded","capsule":true,"dockMode":"top"})");
    QTest::newRow("narrow window open: 256 x 74")
        << WindowMemory(Mem().form("narrow").anchor(300, 200).narrow(310, 210)) << QRect(310, 210, 256, 74)
        << QByteArray(R"({"mode":"narrow","capsule":true,"dockMode":"top","x":310,"y":210,"w":256,"h":74,
                          "anchorLeft":300,"anchorTop":200,"narrowX":310,"narrowY":210})");
    // The size is computed from the form: 56 + 20 = 76 for the capsule. With no anchor known, the
    // saved position also serves as the anchor.
    QTest::newRow("no window: saved position, form size, anchor from it")
        << WindowMemory(Mem().form("capsule").saved(50, 60).card(500, 700)) << QRect()
        << QByteArray(R"({"mode":"capsule","capsule":true,"dockMode":"top","x":50,"y":60,"w":76,"h":76,
                          "anchorLeft":50,"anchorTop":60,"cardW":500,"cardH":700})");
    QTest::newRow("no window: saved position, remembered card")
        << WindowMemory(Mem().saved(50, 60).card(500, 700)) << QRect()
        << QByteArray(R"({"mode":"expanded","capsule":true,"dockMode":"top","x":50,"y":60,"w":520,"h":720,
                          "anchorLeft":50,"anchorTop":60,"cardW":500,"cardH":700})");
    QTest::newRow("no window, no saved position: the anchor alone")
        << WindowMemory(Mem().anchor(7, 8)) << QRect()
        << QByteArray(R"({"mode":"expanded","capsule":true,"dockMode":"top","anchorLeft":7,"anchorTop":8})");
    // The open window at 3,4 wins over the saved 90,90, which is not written anywhere.
    QTest::newRow("everything known")
        << WindowMemory(Mem().capsuleEnabled(false).dock("desktop").saved(90, 90).anchor(1, 2)
                            .expanded(3, 4).capsule(5, 6).narrow(7, 8).card(600, 500))
        << QRect(3, 4, 620, 520)
        << QByteArray(R"({"mode":"expanded","capsule":false,"dockMode":"desktop","x":3,"y":4,"w":620,"h":520,
                          "anchorLeft":1,"anchorTop":2,"cardW":600,"cardH":500,"expandedX":3,"expandedY":4,
                          "capsuleX":5,"capsuleY":6,"narrowX":7,"narrowY":8})");
}

void TestGeometry::buildNativeState()
{
    QFETCH(WindowMemory, memory);
    QFETCH(QRect, window);
    QFETCH(QByteArray, overlay);

    const QJsonObject expected{{QStringLiteral("overlay"), object(overlay)}};
    QCOMPARE(compact(geometry::buildNativeState(memory, windowOrNone(window))), compact(expected));
}

void TestGeometry::restoreNativeState_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<WindowMemory>("expected");

    const auto overlay = [](const char *members) {
        return QByteArray(R"({"_native":{"overlay":)") + members + "}}";
    };

    // pinned decides the dock mode when the document names none that is known: top if pinned,
    // normal if not.
    QTest::newRow("empty, pinned") << QByteArray("{}") << true << WindowMemory(Mem());
    QTest::newRow("empty, not pinned: normal") << QByteArray("{}") << false << WindowMemory(Mem().dock("normal"));
    QTest::newRow("_native not an object") << QByteArray(R"({"_native":[1,2]})") << true << WindowMemory(Mem());
    QTest::newRow("form from win.mode") << QByteArray(R"({"win":{"mode":"narrow"}})") << true
                                        << WindowMemory(Mem().form("narrow"));
    QTest::newRow("unknown win.mode") << QByteArray(R"({"win":{"mode":"big"}})") << true << WindowMemory(Mem());
    // The form comes from win.mode; the mode that buildNativeState() writes is ignored on reading,
    // so the form stays expanded.
    QTest::newRow("stored mode is not read") << overlay(R"({"mode":"capsule"})") << true << WindowMemory(Mem());
    QTest::newRow("win.capsule") << QByteArray(R"({"win":{"capsule":false}})") << true
                                 << WindowMemory(Mem().capsuleEnabled(false));
    QTest::newRow("stored capsule overrides win.capsule")
        << QByteArray(R"({"win":{"capsule":false},"_native":{"overlay":{"capsule":true}}})") << true
        << WindowMemory(Mem());
    QTest::newRow("non-boolean capsule ignored") << QByteArray(R"({"win":{"capsule":"no"}})") << true
                                                 << WindowMemory(Mem());
    // Without anchor keys the saved position doubles as the anchor, just as buildNativeState()
    // does when it writes.
    QTest::newRow("saved position is the anchor") << overlay(R"({"x":300,"y":200})") << true
                                                  << WindowMemory(Mem().saved(300, 200).anchor(300, 200));
    QTest::newRow("anchor keys") << overlay(R"({"x":300,"y":200,"anchorLeft":10,"anchorTop":20})") << true
                                 << WindowMemory(Mem().saved(300, 200).anchor(10, 20));
    // One coordinate alone says nothing about a place, so a pair is taken when both of its keys
    // are there. The same holds for the card size.
    QTest::newRow("partial pairs ignored")
        << overlay(R"({"x":300,"anchorLeft":5,"expandedX":1,"capsuleY":2,"narrowX":3,"cardW":500})") << true
        << WindowMemory(Mem());
    // For a pair the presence of the keys counts, not their type: "abc" becomes 0 and the position
    // is known. That differs from the capsule switch, where a value of the wrong type is ignored.
    QTest::newRow("non-numeric member reads as 0") << overlay(R"({"x":"abc","y":200})") << true
                                                   << WindowMemory(Mem().saved(0, 200).anchor(0, 200));
    QTest::newRow("lastExpanded stands in") << overlay(R"({"lastExpandedX":40,"lastExpandedY":50})") << true
                                            << WindowMemory(Mem().expanded(40, 50));
    QTest::newRow("expanded keys win over lastExpanded")
        << overlay(R"({"expandedX":1,"expandedY":2,"lastExpandedX":40,"lastExpandedY":50})") << true
        << WindowMemory(Mem().expanded(1, 2));
    // The half pair is not mixed with the older keys: expandedX 1 is dropped, and both coordinates
    // come from lastExpanded.
    QTest::newRow("half an expanded pair: lastExpanded")
        << overlay(R"({"expandedX":1,"lastExpandedX":40,"lastExpandedY":50})") << true
        << WindowMemory(Mem().expanded(40, 50));
    QTest::newRow("capsule and narrow positions")
        << overlay(R"({"capsuleX":5,"capsuleY":6,"narrowX":7,"narrowY":8})") << true
        << WindowMemory(Mem().capsule(5, 6).narrow(7, 8));
    // A width under 320 discards the whole size instead of being raised to the minimum, though the
    // height 600 would do.
    QTest::newRow("cardW 300 ignored") << overlay(R"({"cardW":300,"cardH":600})") << true << WindowMemory(Mem());
    QTest::newRow("cardH 279 ignored") << overlay(R"({"cardW":500,"cardH":279})") << true << WindowMemory(Mem());
    QTest::newRow("smallest card taken") << overlay(R"({"cardW":320,"cardH":280})") << true
                                         << WindowMemory(Mem().card(320, 280));
    QTest::newRow("dockMode over win.dock")
        << QByteArray(R"({"win":{"dock":"normal"},"_native":{"overlay":{"dockMode":"desktop"}}})") << true
        << WindowMemory(Mem().dock("desktop"));
    QTest::newRow("empty dockMode: win.dock")
        << QByteArray(R"({"win":{"dock":"normal"},"_native":{"overlay":{"dockMode":""}}})") << true
        << WindowMemory(Mem().dock("normal"));
    QTest::newRow("unknown dock, pinned: top") << QByteArray(R"({"win":{"dock":"floating"}})") << true
                                               << WindowMemory(Mem());
    // A dockMode that is present but unknown does not fall back to win.dock: the result is normal,
    // from pinned being false, and not desktop.
    QTest::newRow("unknown dockMode, not pinned: normal")
        << QByteArray(R"({"win":{"dock":"desktop"},"_native":{"overlay":{"dockMode":"floating"}}})") << false
        << WindowMemory(Mem().dock("normal"));
}

void TestGeometry::restoreNativeState()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, pinned);
    QFETCH(WindowMemory, expected);

    QCOMPARE(describe(geometry::restoreNativeState(object(document), pinned)), describe(expected));
}

void TestGeometry::storedStateRoundTrip()
{
    // The older expanded keys are read once and replaced by the current ones.
    const WindowMemory legacy = geometry::restoreNativeState(
        object(R"({"_native":{"overlay":{"lastExpandedX":40,"lastExpandedY":50}}})"), true);
    const QJsonObject written =
        geometry::buildNativeState(legacy, std::nullopt).value(QLatin1String("overlay")).toObject();
    QCOMPARE(written.value(QLatin1String("expandedX")).toInt(-1), 40);
    QCOMPARE(written.value(QLatin1String("expandedY")).toInt(-1), 50);
    QVERIFY(!written.contains(QLatin1String("lastExpandedX")));
    QVERIFY(!written.contains(QLatin1String("lastExpandedY")));

    // What is written reads back as the same memory, the window becoming the saved position.
    const WindowMemory full = Mem().form("capsule").capsuleEnabled(false).dock("normal").anchor(1, 2)
                                  .expanded(3, 4).capsule(5, 6).narrow(7, 8).card(600, 500);
    const QRect window(5, 6, 76, 76);
    // The form has to go into win.mode by hand, because restoreNativeState() does not read the
    // mode stored in the overlay; without it the capsule form would come back as expanded.
    QJsonObject document{{QStringLiteral("win"), QJsonObject{{QStringLiteral("mode"), full.form}}},
                         {QStringLiteral("_native"), geometry::buildNativeState(full, window)}};
    // full has no saved position, and the open window's 5,6 is written as x and y, so it comes
    // back as saved. The anchor stays 1,2, as it was known before.
    WindowMemory expected = full;
    expected.saved = {window.topLeft(), true};
    QCOMPARE(describe(geometry::restoreNativeState(document, true)), describe(expected));
}

// The guiless main creates a QCoreApplication, so this test runs without a display.
QTEST_GUILESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
