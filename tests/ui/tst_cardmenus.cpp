// The card's menus through the real card window and model: the more menu
// (opacity, collapsed form, leftovers, window level, font size, window
// actions), the all-lists menu, a tab's menu and the window context menu;
// where they sit and how tall they may be; Escape, the menus mask and the keys.

#include "common/cardfixture.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QAccessible>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The numbers are an agreement with the card's scene: a test hands one to the root's openMenu
// function and reads it back from the root's menuKind property. They start at 1 because menuKind
// is 0 when no menu is open, which is how the tests see that a menu has closed.
enum MenuKind { MoreMenu = 1, ListsMenu = 2, TabMenu = 3, WindowMenu = 4 };

// Each list gets the same lastUsed and no tasks, so the lists differ only in key, name and color
// and no test can lean on their use or content.
QJsonObject listObject(const QString &key, const QString &name, const QString &color)
{
    return {{"key", key}, {"name", name}, {"color", color}, {"lastUsed", 1}, {"tasks", QJsonArray()}};
}

// Work, Home and Reading, with extra keys on "win", the card's size remembered
// in "_native" (0: the default size) and the dock mode remembered there.
QByteArray document(const QJsonObject &winExtra = {}, QSize card = {},
                    const QString &dockMode = QStringLiteral("top"))
{
    // QJsonObject keeps its keys sorted, here l1, l2, work, so the order of these entries says
    // nothing. The listOrder array below is what gives Work, Home, Reading.
    QJsonObject lists{{"work", listObject("work", "Work", "#FF7156")},
                      {"l1", listObject("l1", "Home", "#7C9BE8")},
                      {"l2", listObject("l2", "Reading", "#67BFA0")}};
    QJsonObject win{{"id", "w1"}, {"listKey", "work"}, {"dock", dockMode}};
    // The extras go in after the defaults, and insert replaces a key that is already there. So
    // {"opacity", 96} adds a value, while an extra "dock" or "listKey" would override the default
    // one.
    for (auto it = winExtra.constBegin(); it != winExtra.constEnd(); ++it)
        win.insert(it.key(), it.value());
    // The dock mode is written both here and as "dock" in win, from one argument, so the two
    // places cannot disagree when the card starts.
    QJsonObject overlay{{"x", 200}, {"y", 100}, {"dockMode", dockMode}};
    // A default QSize is -1 by -1 and therefore not valid. The two keys are then left out
    // altogether rather than written as a size.
    if (card.isValid()) {
        overlay.insert("cardW", card.width());
        overlay.insert("cardH", card.height());
    }
    const QJsonObject doc{{"lists", lists},
                          {"listOrder", QJsonArray{"work", "l1", "l2"}},
                          {"defaultList", "work"},
                          {"mainList", "work"},
                          {"win", win},
                          {"_native", QJsonObject{{"overlay", overlay}}}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// Returns a copy taken from the document at the time of the call, so a test must call it again
// after each action. A missing "win" gives an empty object, and the comparison then fails without
// a crash.
QJsonObject win(const CardFixture &f)
{
    return f.doc().value("win").toObject();
}

// Turns a kind into the object name under which the menu is looked up. Any value that is not one
// of the first three, 0 included, ends up as the window menu.
const char *menuName(int kind)
{
    switch (kind) {
    case MoreMenu: return "moreMenu";
    case ListsMenu: return "listsMenu";
    case TabMenu: return "tabMenu";
    default: return "windowMenu";
    }
}

// Opens a menu through the root's function and returns its item, or null if none is found after
// settling. The key names the list a tab menu is for. After a close, a test must use the item
// returned by the next opening, not the old pointer.
QQuickItem *openMenu(CardFixture &f, int kind, qreal x, qreal y, const QString &key = QString())
{
    f.call("openMenu", {kind, x, y, key});
    f.settle();
    return f.find(menuName(kind));
}

// The more menu where the header's button opens it, the context menu through
// the header's right press.
QQuickItem *openMoreMenu(CardFixture &f)
{
    // 252 is the menu's width of 244 plus a gap of 8 to the card's right edge, so on a 320-wide
    // card the menu starts at x = 68. moreMenuHeight checks the same sum.
    return openMenu(f, MoreMenu, f.rootValue("cardW").toReal() - 252, 33);
}
QQuickItem *openWindowMenu(CardFixture &f)
{
    // No position is passed: the root works it out itself, unlike with openMenu, where the test
    // chooses the point.
    f.call("openContextAt");
    f.settle();
    return f.find(menuName(WindowMenu));
}
QQuickItem *openMoreOrWindowMenu(CardFixture &f, int kind)
{
    return kind == MoreMenu ? openMoreMenu(f) : openWindowMenu(f);
}

QQuickItem *row(const CardFixture &f, QQuickItem *menu, const QString &value)
{
    // Rows share one object name, so a row is told apart by its value and by lying inside the
    // given menu. The two switches of the more menu are not among these rows and must be found by
    // their own names. Null means no row matched.
    for (QQuickItem *r : f.findAll("menuRow"))
        if (menu->isAncestorOf(r) && r->property("value").toString() == value)
            return r;
    return nullptr;
}

// The values of the checked rows of a menu, in order; with among, only those.
QStringList checkedRows(const CardFixture &f, QQuickItem *menu, const QStringList &among = {})
{
    // The more menu has several groups with a check in each. With the font size "lg" and the mode
    // "top" an unfiltered call gives both values, so tests of one group pass that group's values
    // in among. An empty among means no filter.
    QStringList out;
    for (QQuickItem *r : f.findAll("menuRow")) {
        const QString value = r->property("value").toString();
        if (menu->isAncestorOf(r) && r->property("checked").toBool()
            && (among.isEmpty() || among.contains(value)))
            out << value;
    }
    return out;
}

// These strings serve as row values in the menu, as the stored "dock" value and as the bridge's
// dockMode, so one list can be compared against all three. The font sizes below work the same way
// with "fontSize".
const QStringList kDockModes{"top", "desktop", "normal"};
const QStringList kFontSizes{"std", "lg", "xl"};

QString headerText(const CardFixture &f, QQuickItem *menu)
{
    // The search is limited to the given menu. A missing header gives an empty string, so
    // comparing it with the expected text fails cleanly instead of reading through a null pointer.
    QQuickItem *header = f.find("menuHeader", menu);
    return header ? header->property("text").toString() : QString();
}

QRectF inCard(const CardFixture &f, QQuickItem *item)
{
    // Only the corner is mapped; the size is the item's own. The rectangle is therefore right only
    // as long as nothing between the item and the card scales or rotates it.
    QQuickItem *card = f.find("card");
    return QRectF(item->mapToItem(card, QPointF(0, 0)), item->size());
}

// Turns the wheel over the middle of an item. Negative notches move towards the end of the
// content, and 0 sends no event.
void wheel(CardFixture &f, QQuickItem *over, int notches)
{
    const QPointF p = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
    for (int i = 0; i < std::abs(notches); ++i) {
        // 120 is the angle Qt reports for one notch of an ordinary wheel. The pixel delta stays
        // null so that the angle counts. The event carries the point twice, in window and in
        // global coordinates, and both must mean the same place.
        QWheelEvent e(p, f.window()->mapToGlobal(p), QPoint(), QPoint(0, notches < 0 ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(f.window(), &e);
        // A short pause after each notch lets the scene handle them one at a time, as with a real
        // wheel; the longer settle after the loop lets the movement come to rest.
        f.settle(10);
    }
    f.settle();
}

QPoint scenePoint(QQuickItem *item, qreal x, qreal y)
{
    // Mouse events here take whole pixels, so the point is rounded and can lie up to half a pixel
    // from the one asked for. A test that needs the exact place must map the rounded point back.
    return item->mapToScene(QPointF(x, y)).toPoint();
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, so the two names must change together. Every test builds its own CardFixture from a
// fresh document, and no card state is carried from one test or data row to the next.
class TestCardMenus : public QObject
{
    Q_OBJECT
private slots:
    void opacitySliderPreviewsAndSavesOnRelease();
    void switches_data();
    void switches();
    void windowLevelRows_data();
    void windowLevelRows();
    void fontSizeRows_data();
    void fontSizeRows();
    void windowActions_data();
    void windowActions();
    void allListsSwitchList();
    void tabMenuOpensListDialog_data();
    void tabMenuOpensListDialog();
    void positionedMenusStayInside_data();
    void positionedMenusStayInside();
    void moreMenuHeight_data();
    void moreMenuHeight();
    void escapeClosesOnlyTheMenu_data();
    void escapeClosesOnlyTheMenu();
    void maskClosesMenus_data();
    void maskClosesMenus();
    void menuControlsAreAccessible();
    void keysWalkAndActOnRows_data();
    void keysWalkAndActOnRows();
    void tabStaysInTheOpenMenu();
    void moreMenuOpensFromTheKeysAndGivesThemBack();
    void opacityLabelKeepsClearOfItsTrack_data();
    void opacityLabelKeepsClearOfItsTrack();
    void headersQuoteTheListName_data();
    void headersQuoteTheListName();
};

// Dragging previews through the controller; only the release stores.
void TestCardMenus::opacitySliderPreviewsAndSavesOnRelease()
{
    // The stored 96 differs from every value set before the release, so the check during the drag
    // can tell a preview from a save.
    CardFixture f(document({{"opacity", 96}}));
    QQuickWindow *w = f.window();
    f.bridge().setOverlayOpacity(55.4);   // as the page may set it, unsaved
    QQuickItem *menu = openMoreMenu(f);
    QVERIFY(menu);
    // The menu shows the controller's current opacity, not the stored 96, and rounds it: 55.4
    // becomes 55.
    QCOMPARE(f.rootValue("opacityValue").toReal(), 55.0);
    QCOMPARE(f.find("opacityValue", menu)->property("text").toString(), QString("55%"));

    QQuickItem *track = f.find("opacityTrack", menu);
    QVERIFY(track);
    const QPoint start = scenePoint(track, 0, 11);
    // 30 pixels past the end of the track, to show that the value stops at 100 instead of growing
    // with the pointer.
    const QPoint beyond = scenePoint(track, track->width() + 30, 11);
    const QPoint middle = scenePoint(track, track->width() / 2, 11);
    // The middle was rounded to a whole pixel, so the fraction is measured from that pixel and not
    // assumed to be 0.5. The track runs from 30 to 100 percent: a fraction of 0.5 gives 30 + 35 =
    // 65.
    const qreal fraction = track->mapFromScene(QPointF(middle)).x() / track->width();
    const double expected = std::round(30 + 70 * fraction);

    // The press alone must move the value to the track's start, before any mouse move.
    QTest::mousePress(w, Qt::LeftButton, {}, start);
    f.settle();
    QCOMPARE(f.bridge().overlayOpacity(), 30.0);
    // The window's opacity is a fraction from 0 to 1, while the controller and the document use
    // percent.
    QCOMPARE(w->opacity(), 0.30);
    QTest::mouseMove(w, beyond);
    f.settle();
    QCOMPARE(f.bridge().overlayOpacity(), 100.0);
    QTest::mouseMove(w, middle);
    f.settle();
    QCOMPARE(f.bridge().overlayOpacity(), expected);
    QCOMPARE(f.rootValue("opacityValue").toReal(), expected);
    // A tolerance of one percentage point, since the window need not give back exactly the
    // fraction it was set to.
    QVERIFY(qAbs(w->opacity() - expected / 100) < 0.01);
    QCOMPARE(win(f).value("opacity").toDouble(), 96.0);   // nothing stored while dragging

    // The release is at the same point as the last move, so the value does not change here; the
    // only new thing is that it is stored.
    QTest::mouseRelease(w, Qt::LeftButton, {}, middle);
    f.settle();
    QCOMPARE(win(f).value("opacity").toDouble(), expected);
    QCOMPARE(f.bridge().overlayOpacity(), expected);
    QCOMPARE(f.rootValue("menuKind").toInt(), int(MoreMenu));   // the menu stays for more
    QCOMPARE(f.find("opacityValue", menu)->property("text").toString(),
             QString::number(int(expected)) + "%");
}

void TestCardMenus::switches_data()
{
    // The initial values are what the model gives for a document that holds neither key, since the
    // test passes no extras. They must follow the model's defaults.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("modelProperty");
    QTest::addColumn<QString>("docKey");      // a key of "win" or, with no dot, of the document
    QTest::addColumn<bool>("initial");
    QTest::addColumn<QString>("titleOn");
    QTest::addColumn<QString>("titleOff");
    QTest::newRow("collapsed form") << "capsuleSwitch" << "capsuleEnabled" << "win.capsule" << true
                                    << "Collapsed form: Dot" << "Collapsed form: Bar";
    QTest::newRow("leftovers") << "carrySwitch" << "carryEnabled" << "carryEnabled" << false
                               << "Collect leftovers" << "Collect leftovers";
}

// A click anywhere on the row flips the model's value; the switch follows it.
void TestCardMenus::switches()
{
    QFETCH(QString, name);
    QFETCH(QString, modelProperty);
    QFETCH(QString, docKey);
    QFETCH(bool, initial);
    QFETCH(QString, titleOn);
    QFETCH(QString, titleOff);
    const auto stored = [&](const CardFixture &f) {
        // mid(4) drops the "win." prefix, so "win.capsule" reads "capsule" from the win object.
        // The document is read on every call, which lets one helper serve before and after each
        // click.
        return docKey.startsWith("win.") ? win(f).value(docKey.mid(4)) : f.doc().value(docKey);
    };

    CardFixture f(document());
    const QByteArray prop = modelProperty.toLatin1();
    QCOMPARE(f.model().property(prop).toBool(), initial);
    QQuickItem *menu = openMoreMenu(f);
    QQuickItem *sw = f.find(name, menu);
    QVERIFY(sw);
    QCOMPARE(sw->property("checked").toBool(), initial);
    QCOMPARE(sw->property("title").toString(), initial ? titleOn : titleOff);

    f.click(sw, Qt::LeftButton, QPointF(20, sw->height() / 2));   // on the title, not the switch
    QCOMPARE(f.model().property(prop).toBool(), !initial);
    // Comparing as a QJsonValue checks the type as well: an absent key gives an undefined value,
    // which is not equal to false.
    QCOMPARE(stored(f), QJsonValue(!initial));
    QCOMPARE(sw->property("checked").toBool(), !initial);
    QCOMPARE(sw->property("title").toString(), !initial ? titleOn : titleOff);
    QCOMPARE(f.rootValue("menuKind").toInt(), int(MoreMenu));

    f.click(sw);
    QCOMPARE(f.model().property(prop).toBool(), initial);
    // Going back to the initial state must write the value out; removing the key would fail here
    // even though the model would look the same.
    QCOMPARE(stored(f), QJsonValue(initial));
    QCOMPARE(sw->property("checked").toBool(), initial);
}

// The more menu goes round the three levels one way and the context menu the other way, so
// together the rows cover all six changes from one level to another. An empty header means there
// is none to check.
void TestCardMenus::windowLevelRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("header");   // the context menu's header after the choice
    QTest::newRow("more: top to desktop") << int(MoreMenu) << "top" << "desktop" << "";
    QTest::newRow("more: desktop to normal") << int(MoreMenu) << "desktop" << "normal" << "";
    QTest::newRow("more: normal to top") << int(MoreMenu) << "normal" << "top" << "";
    QTest::newRow("context: top to normal") << int(WindowMenu) << "top" << "normal"
                                            << "“Work” · Normal level";
    QTest::newRow("context: normal to desktop") << int(WindowMenu) << "normal" << "desktop"
                                                << "“Work” · Pinned to desktop";
    QTest::newRow("context: desktop to top") << int(WindowMenu) << "desktop" << "top"
                                             << "“Work” · Pinned on top";
}

// The level rows set the dock mode, move their check and leave the menu open.
void TestCardMenus::windowLevelRows()
{
    QFETCH(int, kind);
    QFETCH(QString, start);
    QFETCH(QString, chosen);
    QFETCH(QString, header);

    CardFixture f(document({}, {}, start));
    // Confirms that the mode from the document has reached the bridge; otherwise the change
    // checked below could start from the wrong level.
    QCOMPARE(f.bridge().dockMode(), start);
    QQuickItem *menu = openMoreOrWindowMenu(f, kind);
    QVERIFY(menu);
    QCOMPARE(checkedRows(f, menu, kDockModes), QStringList{start});

    f.click(row(f, menu, chosen));
    QCOMPARE(f.bridge().dockMode(), chosen);
    QCOMPARE(win(f).value("dock").toString(), chosen);
    QCOMPARE(f.rootValue("menuKind").toInt(), kind);
    // The same menu item is asked again without reopening, which shows that the check moves while
    // the menu is open. Exactly one level may be checked.
    QCOMPARE(checkedRows(f, menu, kDockModes), QStringList{chosen});
    if (!header.isEmpty())
        QCOMPARE(headerText(f, menu), header);
}

void TestCardMenus::fontSizeRows_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("standard to large") << "std" << "lg";
    QTest::newRow("large to extra large") << "lg" << "xl";
    QTest::newRow("extra large to standard") << "xl" << "std";
}

void TestCardMenus::fontSizeRows()
{
    QFETCH(QString, start);
    QFETCH(QString, chosen);

    CardFixture f(document({{"fontSize", start}}));
    QCOMPARE(f.model().fontSize(), start);
    // Taken before the click because only a change in pixel size is checked, not the size itself.
    // The exact sizes can be altered without touching this test.
    const int startPx = f.model().taskFontPx();
    QQuickItem *menu = openMoreMenu(f);
    QCOMPARE(checkedRows(f, menu, kFontSizes), QStringList{start});

    f.click(row(f, menu, chosen));
    QCOMPARE(f.model().fontSize(), chosen);
    QCOMPARE(win(f).value("fontSize").toString(), chosen);
    QVERIFY(f.model().taskFontPx() != startPx);
    QCOMPARE(checkedRows(f, menu, kFontSizes), QStringList{chosen});
    QCOMPARE(f.rootValue("menuKind").toInt(), int(MoreMenu));
}

void TestCardMenus::windowActions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("cardShown");
    QTest::newRow("more: open main window") << int(MoreMenu) << "openMain" << true;
    QTest::newRow("more: close window") << int(MoreMenu) << "closeWindow" << false;
    QTest::newRow("context: open main window") << int(WindowMenu) << "openMain" << true;
    QTest::newRow("context: close window") << int(WindowMenu) << "closeWindow" << false;
}

// Both close the menu first; closing the window hides the card.
void TestCardMenus::windowActions()
{
    QFETCH(int, kind);
    QFETCH(QString, action);
    QFETCH(bool, cardShown);

    CardFixture f(document());
    QQuickItem *menu = openMoreOrWindowMenu(f, kind);
    QVERIFY(menu);
    QQuickItem *r = row(f, menu, action);
    QVERIFY(r);
    if (action == "closeWindow")
        QCOMPARE(r->property("label").toString(), QString("Close window"));
    f.click(r);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    // Hiding may come a little after the click, so this waits for it. For "openMain" the card is
    // visible all along and the check passes at once.
    QTRY_COMPARE(f.window()->isVisible(), cardShown);
}

void TestCardMenus::allListsSwitchList()
{
    CardFixture f(document());
    // Any point inside the card will do here; placement has its own test.
    QQuickItem *menu = openMenu(f, ListsMenu, 200, 70);
    QVERIFY(menu);
    QStringList labels;
    for (QQuickItem *r : f.findAll("menuRow"))
        if (menu->isAncestorOf(r))
            labels << r->property("label").toString();
    // The expected list stands in parentheses because the preprocessor would take the commas
    // inside the braces as separators between macro arguments. The order is that of listOrder in
    // the document.
    QCOMPARE(labels, (QStringList{"Work", "Home", "Reading"}));
    QCOMPARE(checkedRows(f, menu), QStringList{"work"});

    f.click(row(f, menu, "l1"));
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QCOMPARE(f.model().activeListKey(), QString("l1"));
    QCOMPARE(win(f).value("listKey").toString(), QString("l1"));

    // Choosing a list closed the menu, so it is opened again and the pointer replaced before its
    // check is read.
    menu = openMenu(f, ListsMenu, 200, 70);
    QCOMPARE(checkedRows(f, menu), QStringList{"l1"});
}

// The mode is at once the row's value and the dialogMode expected once the dialog is open, so it
// must match both. The label may differ from it, as with "recolor" and "Color".
void TestCardMenus::tabMenuOpensListDialog_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("destructive");
    QTest::newRow("rename") << "rename" << "Rename" << false;
    QTest::newRow("recolour") << "recolor" << "Color" << false;
    QTest::newRow("delete") << "delete" << "Delete list" << true;
}

// The tab menu acts on the list it was opened for, not the active one.
void TestCardMenus::tabMenuOpensListDialog()
{
    QFETCH(QString, mode);
    QFETCH(QString, label);
    QFETCH(bool, destructive);

    CardFixture f(document());
    // The menu is opened for "l1" while "work" is active. If the menu used the active list, the
    // header and dialogKey checks would show it.
    QQuickItem *menu = openMenu(f, TabMenu, 80, 57, "l1");
    QVERIFY(menu);
    QCOMPARE(headerText(f, menu), QString("“Home”"));
    QQuickItem *r = row(f, menu, mode);
    QVERIFY(r);
    QCOMPARE(r->property("label").toString(), label);
    QCOMPARE(r->property("destructive").toBool(), destructive);

    f.click(r);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QCOMPARE(f.model().activeListKey(), QString("work"));

    QVERIFY(f.find("listDialog"));
    QCOMPARE(f.rootValue("dialogOpen").toBool(), true);
    QCOMPARE(f.rootValue("dialogMode").toString(), mode);
    QCOMPARE(f.rootValue("dialogKey").toString(), QString("l1"));
}

void TestCardMenus::positionedMenusStayInside_data()
{
    // A menu keeps the point it was opened at unless it would come closer than 4 pixels to a card
    // edge. -1 can stand for "against the edge" because no menu may have a negative position.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qreal>("x");   // expected; -1: against the right edge
    QTest::addColumn<qreal>("y");   // expected; -1: against the bottom edge
    // The last tab of a 320-wide card: its bottom-left corner is near the right edge.
    QTest::newRow("tab menu at the last tab") << int(TabMenu) << QPointF(290, 57) << "l2"
                                              << qreal(-1) << qreal(57);
    QTest::newRow("all lists at the right") << int(ListsMenu) << QPointF(300, 59) << ""
                                            << qreal(-1) << qreal(59);
    QTest::newRow("context menu above the top left") << int(WindowMenu) << QPointF(-30, -8) << ""
                                                     << qreal(4) << qreal(4);
    QTest::newRow("tab menu low down") << int(TabMenu) << QPointF(20, 270) << "l1"
                                       << qreal(20) << qreal(-1);
    QTest::newRow("context menu where the header puts it") << int(WindowMenu) << QPointF(118, 34)
                                                           << "" << qreal(118) << qreal(34);
}

void TestCardMenus::positionedMenusStayInside()
{
    QFETCH(int, kind);
    QFETCH(QPointF, at);
    QFETCH(QString, key);
    QFETCH(qreal, x);
    QFETCH(qreal, y);

    CardFixture f(document({}, QSize(320, 280)));
    const qreal cardW = f.rootValue("cardW").toReal();
    const qreal cardH = f.rootValue("cardH").toReal();
    // Makes sure the remembered size was taken over, since the expected positions in the data hold
    // only for a 320 by 280 card.
    QCOMPARE(QSizeF(cardW, cardH), QSizeF(320, 280));
    QQuickItem *menu = openMenu(f, kind, at.x(), at.y(), key);
    QVERIFY(menu);
    const QRectF r = inCard(f, menu);
    // Against the right edge the menu's own width decides: 320 - width - 4. The vertical case
    // below is 280 - height - 4.
    QCOMPARE(r.x(), x < 0 ? cardW - r.width() - 4 : x);
    QCOMPARE(r.y(), y < 0 ? cardH - r.height() - 4 : y);
    // The allowed area runs from 4 to 316 across and from 4 to 276 down. QRectF counts its edges
    // as inside, so a menu pushed right up to the margin passes.
    QVERIFY(QRectF(4, 4, cardW - 8, cardH - 8).contains(r));
}

void TestCardMenus::moreMenuHeight_data()
{
    QTest::addColumn<QSize>("card");
    QTest::addColumn<bool>("capped");
    QTest::newRow("smallest card") << QSize(320, 280) << true;
    QTest::newRow("default card") << QSize() << false;
}

// On the smallest card the more menu is capped at card height - 42 and its
// rows scroll, so the last one can still be reached.
void TestCardMenus::moreMenuHeight()
{
    QFETCH(QSize, card);
    QFETCH(bool, capped);

    CardFixture f(document({}, card));
    const qreal cardW = f.rootValue("cardW").toReal();
    const qreal cardH = f.rootValue("cardH").toReal();
    if (card.isValid())
        QCOMPARE(QSizeF(cardW, cardH), QSizeF(card));
    QQuickItem *menu = openMoreMenu(f);
    QVERIFY(menu);
    const QRectF r = inCard(f, menu);
    QCOMPARE(r.x(), cardW - 244 - 8);
    QCOMPARE(r.y(), 33.0);
    QCOMPARE(r.width(), 244.0);
    QQuickItem *scroll = f.find("menuScroll", menu);
    QVERIFY(scroll);
    const qreal rows = scroll->property("contentHeight").toReal();
    if (!capped) {
        // With room to spare the panel is as tall as its rows plus 10 pixels, and there is nothing
        // to scroll, so the list must not take drags.
        QCOMPARE(r.height(), rows + 10);
        QCOMPARE(scroll->property("interactive").toBool(), false);
        return;
    }
    QCOMPARE(r.height(), cardH - 42);
    // 280 - 42 = 238. From its top at 33 the menu then ends at 271, which leaves 9 pixels below
    // it. The plain number guards against cardH itself being wrong.
    QCOMPARE(r.height(), 238.0);
    QVERIFY(rows > r.height());

    // The last row starts out below the panel; the wheel brings it into view.
    QQuickItem *close = row(f, menu, "closeWindow");
    QVERIFY(close);
    QVERIFY(close->mapToItem(menu, QPointF(0, 0)).y() > r.height());
    // Ten notches may be more than needed; scrolling stops at the end, and atYEnd is awaited
    // before the row is measured again.
    wheel(f, menu, -10);
    QTRY_VERIFY(scroll->property("atYEnd").toBool());
    // Measured anew, since scrolling moved the row within the menu. It has to lie wholly inside
    // the panel, or the click below might miss it.
    const qreal top = close->mapToItem(menu, QPointF(0, 0)).y();
    QVERIFY(top >= 0 && top + close->height() <= r.height());
    f.click(close);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QTRY_VERIFY(!f.window()->isVisible());

    // Opened again, it starts at its top.
    f.bridge().showOverlay();
    QTRY_VERIFY(f.window()->isVisible());
    // The menu was scrolled to its end when it closed, so a kept position would show up as a
    // contentY above 0.
    menu = openMoreMenu(f);
    QCOMPARE(f.find("menuScroll", menu)->property("contentY").toReal(), 0.0);
}

void TestCardMenus::escapeClosesOnlyTheMenu_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("more") << int(MoreMenu);
    QTest::newRow("all lists") << int(ListsMenu);
    QTest::newRow("tab") << int(TabMenu);
    QTest::newRow("context") << int(WindowMenu);
}

// Escape closes the menu and nothing else; the next one collapses the card.
void TestCardMenus::escapeClosesOnlyTheMenu()
{
    QFETCH(int, kind);
    CardFixture f(document());
    // All four kinds are opened with the same point and key; the key matters for the tab menu,
    // which needs a list.
    QVERIFY(openMenu(f, kind, 60, 60, "l1"));
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    // The pause gives a collapse time to show. Without it the mode could still read "expanded"
    // although Escape had also reached the card.
    f.settle(100);
    QCOMPARE(f.bridge().overlayMode(), QString("expanded"));
    QVERIFY(!f.find(menuName(kind)));

    f.key(Qt::Key_Escape);
    QTRY_COMPARE(f.bridge().overlayMode(), QString("narrow"));
}

void TestCardMenus::maskClosesMenus_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("button");
    QTest::newRow("more, left click") << int(MoreMenu) << int(Qt::LeftButton);
    QTest::newRow("all lists, right click") << int(ListsMenu) << int(Qt::RightButton);
    QTest::newRow("context, left click") << int(WindowMenu) << int(Qt::LeftButton);
}

// A click beside the menu closes it and does not reach what lies below;
// a click on the menu's own padding keeps it.
void TestCardMenus::maskClosesMenus()
{
    QFETCH(int, kind);
    QFETCH(int, button);
    CardFixture f(document());
    QQuickItem *menu = openMenu(f, kind, 60, 70);
    QVERIFY(menu);
    // Two pixels below the menu's top edge there is padding and no row, so the click lands on the
    // panel without choosing anything.
    f.click(menu, Qt::LeftButton, QPointF(menu->width() / 2, 2));
    QCOMPARE(f.rootValue("menuKind").toInt(), kind);

    QQuickItem *input = f.find("taskInput");
    QVERIFY(input);
    // The field must start without focus, or the same check after the click would prove nothing: a
    // click that got through would give it focus.
    QVERIFY(!input->hasActiveFocus());
    f.click(input, Qt::MouseButton(button));
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QVERIFY(!input->hasActiveFocus());
    QVERIFY(!f.find(menuName(kind)));
}

// Every row is a menu item with a name; checkable ones report their state.
void TestCardMenus::menuControlsAreAccessible()
{
    CardFixture f(document({{"fontSize", "lg"}}));
    QQuickItem *menu = openMoreMenu(f);
    QVERIFY(menu);
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(
        f.find("opacitySlider", menu));
    QVERIFY(slider);
    QCOMPARE(slider->role(), QAccessible::Slider);
    QCOMPARE(slider->text(QAccessible::Name), QString("Opacity"));

    // The rows come from the whole scene, since only one menu is open. The two switches have other
    // object names and are added by hand.
    QList<QQuickItem *> items = f.findAll("menuRow");
    items << f.find("capsuleSwitch", menu) << f.find("carrySwitch", menu);
    int checked = 0;
    for (QQuickItem *item : items) {
        QVERIFY(item);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(item);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::MenuItem);
        QVERIFY(!a->text(QAccessible::Name).isEmpty());
        // The state is a bit field, so it is turned into a plain bool before the comparison.
        QCOMPARE(bool(a->state().checked), item->property("checked").toBool());
        // Counting guards against a check that holds for nothing: if both sides reported false for
        // every row, each comparison would pass but the total would not be 3.
        checked += a->state().checked ? 1 : 0;
    }
    QCOMPARE(checked, 3);   // "top", "lg" and the collapsed form (leftovers are off)
}

// What a row changed, by the name of the value asked for.
QString stateOf(CardFixture &f, const QString &what)
{
    // Gives each kind of result as one string so that a single data column can hold them all. A
    // dialog reads as its mode when open and as "closed" otherwise. Any name not listed falls
    // through to the dock mode, which is how "dock" works.
    if (what == "fontSize")
        return f.model().fontSize();
    if (what == "capsule")
        return f.model().capsuleEnabled() ? "on" : "off";
    if (what == "list")
        return f.model().activeListKey();
    if (what == "dialog")
        return f.rootValue("dialogOpen").toBool() ? f.rootValue("dialogMode").toString() : "closed";
    return f.bridge().dockMode();
}

void TestCardMenus::keysWalkAndActOnRows_data()
{
    // Each expected value must differ from the state at the start, or Enter could do nothing and
    // still pass: the collapsed form goes from on to off, the list from "work" to "l1", the dock
    // mode from "top" to "normal".
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");          // the arrow that walks to the row
    QTest::addColumn<QString>("target");   // the row's value, or a switch's name
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("more: a font size") << int(MoreMenu) << int(Qt::Key_Down) << "lg"
                                       << "fontSize" << "lg";
    QTest::newRow("more: the collapsed form switch")
        << int(MoreMenu) << int(Qt::Key_Down) << "capsuleSwitch" << "capsule" << "off";
    QTest::newRow("all lists, from the bottom up") << int(ListsMenu) << int(Qt::Key_Up) << "l1"
                                                   << "list" << "l1";
    QTest::newRow("tab menu") << int(TabMenu) << int(Qt::Key_Down) << "recolor" << "dialog"
                              << "recolor";
    QTest::newRow("window menu, from the bottom up") << int(WindowMenu) << int(Qt::Key_Up)
                                                     << "normal" << "dock" << "normal";
}

// A menu opened with the pointer takes the keys: the arrows walk its rows,
// the row reached shows it, and Enter does what a click does.
void TestCardMenus::keysWalkAndActOnRows()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(QString, target);
    QFETCH(QString, what);
    QFETCH(QString, expected);

    CardFixture f(document());
    QQuickItem *menu = kind == MoreMenu || kind == WindowMenu ? openMoreOrWindowMenu(f, kind)
                                                              : openMenu(f, kind, 40, 60, "work");
    QVERIFY(menu);
    // Right after opening, the menu itself holds the focus and no row does; the first arrow then
    // moves into the rows.
    QCOMPARE(f.focusItem(), menu);
    QQuickItem *reached = f.keyUntil(key, [&](QQuickItem *item) {
        // Switches are recognised by their object name, rows by their value, because all rows are
        // called "menuRow".
        return item->objectName() == target || item->property("value").toString() == target;
    });
    QVERIFY(reached);
    QVERIFY(menu->isAncestorOf(reached));
    QVERIFY(CardFixture::showsFocus(reached));

    f.key(Qt::Key_Return);
    QCOMPARE(stateOf(f, what), expected);
}

// Tab walks the open menu's rows round and round, never the list beneath.
void TestCardMenus::tabStaysInTheOpenMenu()
{
    CardFixture f(document());
    QQuickItem *menu = openWindowMenu(f);
    QVERIFY(menu);
    QSet<QString> seen;
    // Twelve presses on five rows make two full rounds and two more, so the step from the last row
    // back to the first is passed more than once. The focus is checked after every press.
    for (int i = 0; i < 12; ++i) {
        f.key(Qt::Key_Tab);
        QQuickItem *item = f.focusItem();
        QVERIFY2(item && menu->isAncestorOf(item), qPrintable(QString("press %1").arg(i + 1)));
        seen << item->property("value").toString();
    }
    // A set ignores order and repeats: this shows that Tab left out no row, while the loop above
    // shows that it never left the menu.
    QCOMPARE(seen, (QSet<QString>{"top", "desktop", "normal", "openMain", "closeWindow"}));
}

// The header's button opens the menu with Enter; Escape closes it and gives
// the keys back to the button.
void TestCardMenus::moreMenuOpensFromTheKeysAndGivesThemBack()
{
    CardFixture f(document());
    // Gives the walk a fixed starting point, so that Tab reaches the button from the same place
    // each time.
    f.call("focusRoot");
    QQuickItem *button = f.keyUntil(Qt::Key_Tab, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("moreButton");
    });
    QVERIFY(button);
    f.key(Qt::Key_Return);
    QCOMPARE(f.rootValue("menuKind").toInt(), int(MoreMenu));
    QCOMPARE(f.focusItem(), f.find("moreMenu"));
    f.key(Qt::Key_Down);
    // The slider is the first stop below the menu itself, so one press of Down is enough. A new
    // control above it would break this step.
    QCOMPARE(f.focusItem(), f.find("opacitySlider"));
    f.key(Qt::Key_Left);
    QCOMPARE(f.bridge().overlayOpacity(), 91.0);   // 96 - 5, and stored
    // A key press has no drag to wait for, so each step is stored at once, unlike the preview
    // while the mouse button is down.
    QCOMPARE(win(f).value("opacity").toDouble(), 91.0);

    // The focus must return to the very button that opened the menu; otherwise a keyboard user
    // would have to walk through the header again.
    f.key(Qt::Key_Escape);
    QCOMPARE(f.rootValue("menuKind").toInt(), 0);
    QCOMPARE(f.focusItem(), button);
}

void TestCardMenus::opacityLabelKeepsClearOfItsTrack_data()
{
    // The label's width depends on its language, so the gap is measured in both.
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("Chinese") << "zh";
}

// At 30 % the knob sits on the track's start: still clear of the label.
void TestCardMenus::opacityLabelKeepsClearOfItsTrack()
{
    QFETCH(QString, language);
    CardFixture f(document(), -1, language);
    QQuickItem *menu = openMoreMenu(f);
    QVERIFY(menu);
    // Set straight on the root, without the controller, because only the knob's position matters
    // here and nothing needs to be stored.
    f.root()->setProperty("opacityValue", 30);
    f.settle();
    QQuickItem *label = f.find("opacityLabel", menu);
    QQuickItem *knob = f.find("opacityKnob", menu);
    QVERIFY(label && knob);
    // contentWidth is the width of the drawn text. The item's own width can be larger and would
    // give the wrong end for the label.
    const qreal labelEnd = label->mapToScene(QPointF(label->property("contentWidth").toReal(), 0)).x();
    const qreal knobStart = knob->mapToScene(QPointF(0, 0)).x();
    // At least 6 pixels must stay free between the text and the knob's left edge. The message
    // gives the measured gap when the test fails.
    QVERIFY2(knobStart - labelEnd >= 6, qPrintable(QString("gap %1").arg(knobStart - labelEnd)));
}

void TestCardMenus::headersQuoteTheListName_data()
{
    // The quotation marks and the level text change with the language, while the list's name comes
    // from the document and stays as it is.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("header");
    QTest::newRow("tab menu, English") << "en" << int(TabMenu) << "“Home”";
    QTest::newRow("tab menu, Chinese") << "zh" << int(TabMenu) << "「Home」";
    QTest::newRow("window menu, English") << "en" << int(WindowMenu) << "“Work” · Pinned on top";
    QTest::newRow("window menu, Chinese") << "zh" << int(WindowMenu) << "「Work」 · 已置顶";
}

void TestCardMenus::headersQuoteTheListName()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, header);
    CardFixture f(document(), -1, language);
    // The tab menu is opened for "l1" and names Home; the window menu is given no list and names
    // the active one, Work.
    QQuickItem *menu = kind == TabMenu ? openMenu(f, TabMenu, 80, 57, "l1") : openWindowMenu(f);
    QVERIFY(menu);
    QCOMPARE(headerText(f, menu), header);
    // For the tab menu the header is also the name that screen readers get, so both must carry the
    // same quotation marks.
    if (kind == TabMenu)
        QCOMPARE(QAccessible::queryAccessibleInterface(menu)->text(QAccessible::Name),
                 header);
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included below, after the class is complete.
QTEST_MAIN(TestCardMenus)
#include "tst_cardmenus.moc"
