/*
 * Drives the card's scene with window events and reads it back through items and properties. The
 * constructor starts the controller with its windows, waits until the card is exposed and active,
 * and settles. Lookups walk the item tree down from the window's content item; input methods
 * settle after sending their events, so a test can check the outcome on its next line. The window
 * is asked from the bridge on each use, so the methods follow a new controller after restart().
 */
#include "cardfixture.h"

#include "shell/appbridge.h"
#include "window/overlaywindow.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Depth first, parent before children, which gives the tree order. With visibleOnly a hidden item
// ends its whole branch, since nothing below it can be visible.
void collect(QQuickItem *item, const QString &name, bool visibleOnly, QList<QQuickItem *> &out)
{
    if (visibleOnly && !item->isVisible())
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, name, visibleOnly, out);
}

} // namespace

// A missing window ends the setup early and a wait that runs out only warns, so a constructed
// fixture is no proof that the card is showing.
CardFixture::CardFixture(const QByteArray &document, qint64 nowMs, const QString &language)
    : ControllerFixture(document, nowMs, language, true)
{
    QQuickWindow *w = window();
    if (!w)
        return;
    // The scene must have reported itself and the window have drawn once.
    if (!QTest::qWaitFor([w] { return w->isExposed() && w->opacity() > 0; }, 5000))
        qWarning("card window not revealed");
    // The card shows without the keyboard; the tests type into it as a user
    // does after clicking it.
    w->requestActivate();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("card window not active");
    settle();
}

QQuickWindow *CardFixture::window() const
{
    return bridge().overlayWindow();
}

QQuickItem *CardFixture::root() const
{
    OverlayWindow *w = bridge().overlayWindow();
    return w ? w->rootObject() : nullptr;
}

QVariant CardFixture::rootValue(const char *name) const
{
    return root() ? root()->property(name) : QVariant();
}

// Passes at most four arguments and ignores further ones; slots left empty count as no argument.
// Without a root the result is an invalid QVariant.
QVariant CardFixture::call(const char *function, const QVariantList &args) const
{
    QVariant result;
    if (!root())
        return result;
    // QML functions take and return QVariant in the meta-object system.
    QGenericArgument a[4];
    // Q_ARG keeps a pointer to the value, so these copies have to live until the call returns.
    QList<QVariant> copies = args;
    for (int i = 0; i < copies.size() && i < 4; ++i)
        a[i] = Q_ARG(QVariant, copies[i]);
    QMetaObject::invokeMethod(root(), function, Q_RETURN_ARG(QVariant, result), a[0], a[1], a[2],
                              a[3]);
    return result;
}

QList<QQuickItem *> CardFixture::findAll(const QString &objectName, bool visibleOnly) const
{
    QList<QQuickItem *> out;
    if (QQuickWindow *w = window())
        collect(w->contentItem(), objectName, visibleOnly, out);
    return out;
}

QQuickItem *CardFixture::find(const QString &objectName, QQuickItem *inside) const
{
    QList<QQuickItem *> out;
    if (inside)
        collect(inside, objectName, true, out);
    else
        out = findAll(objectName);
    return out.isEmpty() ? nullptr : out.first();
}

QQuickItem *CardFixture::findWith(const QString &objectName, const char *property,
                                  const QVariant &value) const
{
    for (QQuickItem *item : findAll(objectName))
        if (item->property(property) == value)
            return item;
    return nullptr;
}

QStringList CardFixture::inaccessible(const QStringList &objectNames) const
{
    QStringList out;
    for (const QString &name : objectNames) {
        QQuickItem *item = find(name);
        QAccessibleInterface *iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!iface || iface->role() == QAccessible::NoRole || iface->role() == QAccessible::Client
            || iface->text(QAccessible::Name).trimmed().isEmpty())
            out << name;
    }
    return out;
}

// A negative x in at selects the centre: an item of 40 by 20 gives (20, 10), which is then mapped
// to the scene.
void CardFixture::click(QQuickItem *item, Qt::MouseButton button, QPointF at,
                        Qt::KeyboardModifiers mods)
{
    if (!item) {
        // qFail() records the failure but does not leave the function, hence the return.
        QTest::qFail("click on a missing item", __FILE__, __LINE__);
        return;
    }
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    const QPoint p = item->mapToScene(at).toPoint();
    // Moving first lets hover handling see the pointer before the button goes down.
    QTest::mouseMove(window(), p);
    QTest::mouseClick(window(), button, mods, p);
    settle();
}

void CardFixture::hover(QQuickItem *item, QPointF at)
{
    if (!item)
        return;
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseMove(window(), item->mapToScene(at).toPoint());
    settle();
}

void CardFixture::key(int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(window(), Qt::Key(key), mods);
    settle();
}

// The key code is unknown and only the text counts, so any character can be entered, Chinese ones
// included, but shortcuts bound to key codes do not react. Those need typeKeys().
void CardFixture::type(const QString &text)
{
    // Key events that carry their text, as a keyboard layout sends them.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(window(), &press);
        QCoreApplication::sendEvent(window(), &release);
    }
    settle();
}

void CardFixture::typeKeys(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window(), c.toLatin1());
    settle();
}

void CardFixture::compose(const QString &preedit)
{
    QQuickItem *focus = window()->activeFocusItem();
    if (!focus)
        return;
    // Only the preedit is set and no commit string, so the composition adds nothing to the
    // editor's committed text.
    QInputMethodEvent event(preedit, {});
    QCoreApplication::sendEvent(focus, &event);
    settle();
}

void CardFixture::settle(int ms)
{
    QCoreApplication::processEvents();
    QTest::qWait(ms);
}

bool CardFixture::waitForForm(const char *form)
{
    const bool taken = QTest::qWaitFor(
        [&] {
            // The mode alone is not enough: until the root has the window's size, item positions
            // may belong to the old layout. The order matters as well, because without a root the
            // mode reads as an empty string and root()->size() is not reached.
            return rootValue("mode").toString() == QLatin1String(form)
                && root()->size() == QSizeF(window()->size());
        },
        3000);
    settle();
    return taken;
}

QQuickItem *CardFixture::focusItem() const
{
    return window() ? window()->activeFocusItem() : nullptr;
}

// Presses before it looks, so the item focused at the start counts only if the focus comes back to
// it.
QQuickItem *CardFixture::keyUntil(int key, const std::function<bool(QQuickItem *)> &wanted, int most)
{
    for (int i = 0; i < most; ++i) {
        this->key(key);
        if (QQuickItem *item = focusItem(); item && wanted(item))
            return item;
    }
    return nullptr;
}

// Looks for the ring among direct children only; one nested deeper is not found.
bool CardFixture::showsFocus(QQuickItem *control)
{
    if (!control || !control->hasActiveFocus())
        return false;
    for (QQuickItem *child : control->childItems())
        if (child->objectName() == QLatin1String("focusRing") && child->isVisible())
            return true;
    return false;
}

QImage CardFixture::grab() const
{
    return window() ? window()->grabWindow() : QImage();
}
