// The card's window on its own, on the test display under its window manager:
// where it is made, what its reveal applies, its forms keeping their anchor, a
// tap on a small form, the dock level, a screen change.

#include "shell/cardsurface.h"

#include "common/logcapture.h"
#include "common/screenprobe.h"
#include "platform/windowmanager.h"
#include "common/testdisplay.h"
#include "surfacetest.h"
#include "window/overlaywindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const char kScene[] = TODO_FIXTURES_DIR "/PlainScene.qml";

geometry::WindowMemory savedAt(const QPoint &place, const char *form = geometry::kExpanded)
{
    geometry::WindowMemory memory;
    memory.form = QString::fromLatin1(form);
    memory.saved = {place, true};
    return memory;
}

// A card surface over a plain scene; the program around it is played by the
// test, which counts what the card asks of it.
struct CardRig
{
    explicit CardRig(const geometry::WindowMemory &memory = {})
    {
        card.restore(memory);
        card.create(QUrl::fromLocalFile(QString::fromLatin1(kScene)), {},
                    platform::wm::compositingManagerRunning());
    }

    OverlayWindow *window() const { return card.window(); }
    // As at start: its first frame, its scene's ready report, the delay.
    bool reveal()
    {
        card.setReady();
        return surfacetest::revealNow(card);
    }
    bool hasState(const char *name) const
    {
        return platform::wm::stateNames(window()->winId()).contains(QLatin1String(name));
    }

    double opacity = 96;
    int saves = 0;
    QStringList chosenForms;
    CardSurface card{{[this] { return opacity; }, [] { return false; }, [this] { ++saves; },
                      [this](const QString &form) { chosenForms << form; }}};
};

} // namespace

Q_DECLARE_METATYPE(geometry::WindowMemory)

class TestCardSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_EWMH_MANAGER();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    }

    // Made at its saved place, or the default corner of the 1920 x 1080 work
    // area, kept inside it; invisible and click-through until its reveal.
    void madeAtItsPlace_data()
    {
        QTest::addColumn<geometry::WindowMemory>("memory");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("first start: the default corner") << geometry::WindowMemory{} << QRect(1417, 96, 470, 620);
        QTest::newRow("saved place") << savedAt({100, 100}) << QRect(100, 100, 470, 620);
        QTest::newRow("saved partly off the screen") << savedAt({1800, 900}) << QRect(1452, 462, 470, 620);
        QTest::newRow("narrow bar") << savedAt({300, 200}, geometry::kNarrow) << QRect(300, 200, 256, 74);
        QTest::newRow("capsule") << savedAt({300, 200}, geometry::kCapsule) << QRect(300, 200, 76, 76);
    }

    void madeAtItsPlace()
    {
        QFETCH(geometry::WindowMemory, memory);
        QFETCH(QRect, expected);
        LogCapture log;
        CardRig rig(memory);
        OverlayWindow *w = rig.window();
        QCOMPARE(w->windowRect(), expected);
        QCOMPARE(w->overlayMode(), memory.form);
        QCOMPARE(rig.card.memory().anchor.point, expected.topLeft());
        QVERIFY(w->isVisible());
        QCOMPARE(w->opacity(), 0.0);
        QVERIFY(w->flags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(log.contains("first-frame reveal armed: \"overlay\""));
        QTRY_COMPARE(serverGeometry(w->winId()), expected);
    }

    // The reveal brings the card's opacity and its dock level; before it the
    // card is docked nowhere.
    void revealAppliesOpacityAndDock_data()
    {
        QTest::addColumn<QString>("dock");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("below");
        QTest::newRow("top") << "top" << true << false;
        QTest::newRow("desktop") << "desktop" << false << true;
        QTest::newRow("normal") << "normal" << false << false;
    }

    void revealAppliesOpacityAndDock()
    {
        QFETCH(QString, dock);
        QFETCH(bool, above);
        QFETCH(bool, below);
        geometry::WindowMemory memory = savedAt({200, 150});
        memory.dockMode = dock;
        LogCapture log;
        CardRig rig(memory);
        rig.opacity = 72;
        OverlayWindow *w = rig.window();
        QSignalSpy revealed(&rig.card, &CardSurface::revealed);
        QVERIFY(!w->isDesktopMounted());

        QVERIFY(rig.reveal());
        QCOMPARE(revealed.count(), 1);
        QCOMPARE(w->opacity(), 0.72);
        QVERIFY(!w->flags().testFlag(Qt::WindowTransparentForInput));
        QCOMPARE(w->isDesktopMounted(), below);
        QTRY_COMPARE(rig.hasState("_NET_WM_STATE_ABOVE"), above);
        QTRY_COMPARE(rig.hasState("_NET_WM_STATE_BELOW"), below);
        QVERIFY(log.contains(QStringLiteral("first frame revealed: \"overlay\" opacity: 72 topmost: %1 dock: \"%2\"")
                                 .arg(above ? "true" : "false", dock)));
    }

    // Collapsed and expanded again, every form opens where the card is
    // anchored, and each one the user reached is passed on to be kept.
    void formsKeepTheAnchor()
    {
        CardRig rig(savedAt({100, 100}));
        OverlayWindow *w = rig.window();
        QSignalSpy changed(&rig.card, &CardSurface::formChanged);
        rig.card.requestForm(QStringLiteral("capsule"));   // the scene is not ready yet
        QCOMPARE(rig.card.memory().form, QString("expanded"));
        QVERIFY(rig.reveal());

        rig.card.requestForm(QStringLiteral("capsule"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 76, 76));
        QCOMPARE(w->overlayMode(), QString("capsule"));
        rig.card.requestForm(QStringLiteral("expanded"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 470, 620));
        rig.card.requestForm(QStringLiteral("narrow"));
        QCOMPARE(w->windowRect(), QRect(100, 100, 256, 74));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(100, 100, 256, 74));
        rig.card.requestForm(QStringLiteral("narrow"));     // the current form: nothing
        rig.card.requestForm(QStringLiteral("sideways"));   // no form: nothing

        QCOMPARE(changed.count(), 3);
        QCOMPARE(rig.chosenForms, (QStringList{"capsule", "expanded", "narrow"}));
        QCOMPARE(rig.card.memory().anchor.point, QPoint(100, 100));
        QVERIFY(rig.saves >= 3);
        const QJsonObject stored = rig.card.nativeState().value("overlay").toObject();
        QCOMPARE(stored.value("mode").toString(), QString("narrow"));
        QCOMPARE(QRect(stored.value("x").toInt(), stored.value("y").toInt(), stored.value("w").toInt(),
                       stored.value("h").toInt()),
                 QRect(100, 100, 256, 74));
    }

    // A click on the capsule or the bar expands the card in place.
    void tapExpandsASmallForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QPoint>("tap");
        QTest::newRow("capsule") << "capsule" << QPoint(38, 38);
        QTest::newRow("narrow bar") << "narrow" << QPoint(60, 37);
    }

    void tapExpandsASmallForm()
    {
        QFETCH(QString, form);
        QFETCH(QPoint, tap);
        CardRig rig(savedAt({300, 200}, form == QLatin1String("capsule") ? geometry::kCapsule
                                                                         : geometry::kNarrow));
        QVERIFY(rig.reveal());
        QTest::mouseClick(rig.window(), Qt::LeftButton, {}, tap);
        QCOMPARE(rig.card.memory().form, QString("expanded"));
        // The window manager may first answer the small form's size limits.
        QTRY_COMPARE(rig.window()->windowRect(), QRect(300, 200, 470, 620));
        QTRY_COMPARE(serverGeometry(rig.window()->winId()), QRect(300, 200, 470, 620));
        QVERIFY(rig.chosenForms.contains("expanded"));
    }

    // A dock mode set after the reveal reaches the window at once; any other
    // name is the top level.
    void dockModeChanges()
    {
        CardRig rig(savedAt({200, 150}));
        QVERIFY(rig.reveal());
        QVERIFY(rig.card.setDockMode(QStringLiteral("normal")));
        QVERIFY(!rig.card.setDockMode(QStringLiteral("normal")));
        QTRY_VERIFY(!rig.hasState("_NET_WM_STATE_ABOVE"));
        QVERIFY(rig.card.setDockMode(QStringLiteral("sideways")));
        QCOMPARE(rig.card.memory().dockMode, QString("top"));
        QTRY_VERIFY(rig.hasState("_NET_WM_STATE_ABOVE"));
    }

    // A screen change brings a card that sticks out back inside the work
    // area, 8 pixels from the edge, and takes that as its place.
    void screenChangeClampsTheCard()
    {
        CardRig rig(savedAt({200, 150}));
        QVERIFY(rig.reveal());
        rig.card.watchDisplayChanges();
        OverlayWindow *w = rig.window();
        QSignalSpy followed(&rig.card, &CardSurface::displayChanged);
        w->moveTo(QPoint(1820, 50));
        QTRY_COMPARE(w->windowRect().topLeft(), QPoint(1820, 50));
        const int saves = rig.saves;

        LogCapture log;
        QScreen *screen = QGuiApplication::primaryScreen();
        emit screen->availableGeometryChanged(screen->availableGeometry());
        QCOMPARE(w->windowRect(), QRect(1452, 50, 470, 620));
        QCOMPARE(rig.card.memory().anchor.point, QPoint(1452, 50));
        QCOMPARE(followed.count(), 1);
        QVERIFY(rig.saves > saves);
        QVERIFY(log.contains("overlay clamped to QPoint(1462,60) on screen"));
        QTRY_COMPARE(serverGeometry(w->winId()), QRect(1452, 50, 470, 620));
    }
};

QTEST_MAIN(TestCardSurface)
#include "tst_cardsurface.moc"
