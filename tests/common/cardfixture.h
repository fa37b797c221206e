#pragma once

#include "common/controllerfixture.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QPointF>
#include <QString>

#include <functional>

class QQuickItem;
class QQuickWindow;

// The real controller with its card window and scene on the test display, on a
// temporary data.json and a clock the test sets. Items are found by their
// objectName; input goes to the window as the user's would.
class CardFixture : public ControllerFixture
{
public:
    explicit CardFixture(const QByteArray &document = {}, qint64 nowMs = -1,
                         const QString &language = QStringLiteral("en"));

    QQuickWindow *window() const;
    QQuickItem *root() const;
    // The card root's property or the result of calling one of its functions.
    QVariant rootValue(const char *name) const;
    QVariant call(const char *function, const QVariantList &args = {}) const;

    // Items named so, visible ones only unless told, in tree order.
    QList<QQuickItem *> findAll(const QString &objectName, bool visibleOnly = true) const;
    // The first visible item named so, or nullptr; with an anchor item, the
    // first one inside it.
    QQuickItem *find(const QString &objectName, QQuickItem *inside = nullptr) const;
    // The visible item named so whose "text" (or "taskId") property is value.
    QQuickItem *findWith(const QString &objectName, const char *property,
                         const QVariant &value) const;

    // Of the visible items named so, those missing or without an accessible
    // role or name (empty when all are fine).
    QStringList inaccessible(const QStringList &objectNames) const;

    // Pointer and keys through the window. at is in item coordinates; without
    // it, the item's centre.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton,
               QPointF at = QPointF(-1, -1), Qt::KeyboardModifiers mods = {});
    void hover(QQuickItem *item, QPointF at = QPointF(-1, -1));
    void key(int key, Qt::KeyboardModifiers mods = {});
    void type(const QString &text);
    // Each character as the key that makes it (letters, digits, the space
    // bar), as the card's single-key shortcuts would see a keyboard's.
    void typeKeys(const QString &text);
    // An input method composition in progress in the focused editor (empty ends it).
    void compose(const QString &preedit);

    // Lets bindings, queued calls and "next turn" timers run.
    void settle(int ms = 30);
    // Waits until the card took the form ("expanded", "narrow", "capsule")
    // and its scene follows the window's new size; false when it did not.
    bool waitForForm(const char *form);

    // The item holding the keys, if any.
    QQuickItem *focusItem() const;
    // Presses key until the item holding the keys is one that wanted accepts,
    // at most `most` times; that item, or nullptr.
    QQuickItem *keyUntil(int key, const std::function<bool(QQuickItem *)> &wanted, int most = 40);
    // The control holds the keys and its focus ring shows it.
    static bool showsFocus(QQuickItem *control);
    // The window as drawn, in window pixels.
    QImage grab() const;
};
