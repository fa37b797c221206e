#pragma once

#include "core/surface.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

namespace core { class StateStore; }

// Holds the state document (without "_native"): normalises and adopts what the
// card and the pages hand in, stores it, counts the exchange with the pages and
// tells of every change once, with who made it.
class DocumentKeeper : public QObject
{
    Q_OBJECT
public:
    // Who changed the document; what follows the change depends on it.
    enum class Origin {
        Load,               // read at start
        Card,               // the card's own edit: its model has it already
        OverlayPage,        // a page's saved document, by its surface
        MainPage,
        WindowSettings,     // the card's form, dock mode or collapse target
        Switch,             // the page's tray or auto-start switch, applied
        OutsideAutoStart,   // the auto-start entry changed outside the program
    };
    Q_ENUM(Origin)

    static Origin pageOrigin(Surface surface);
    // The card's model reloads after every change but its own.
    static bool reloadsModel(Origin origin) { return origin != Origin::Card; }
    // A page gets every change but the one it sent (pageOwed returns one it must see).
    static bool reachesPage(Origin origin, Surface page) { return origin != pageOrigin(page); }

    // The card's window settings the document carries in "win".
    struct WindowFacts
    {
        QString form;
        QString dock;
        bool capsule = true;
        double opacity = 96;
    };
    // What the document takes from the native side, asked for when needed.
    struct NativeSide
    {
        std::function<bool()> autoStartRegistered;
        std::function<WindowFacts()> window;
        std::function<QJsonObject()> nativeState;   // "_native", taken when a write is handed over
    };

    struct Counters
    {
        int reports = 0;            // documents the pages saved
        int broadcasts = 0;         // documents sent to a page
        int identicalSkipped = 0;   // saved documents equal to the held one
    };

    explicit DocumentKeeper(NativeSide native, QObject *parent = nullptr);

    // Where the document is stored (none: kept in memory only).
    void setStore(core::StateStore *store);

    // Takes the document as read at start (bytes and their parse): drops
    // "_native", takes the registered auto-start, mends what needs it, stores.
    void load(const QJsonDocument &parsed, const QByteArray &bytes);

    // The current document; an empty object when there is none.
    const QJsonObject &document() const { return m_document; }
    bool hasDocument() const { return !m_document.isEmpty(); }
    // The document as compact JSON text, made on demand.
    QString text() const;

    // The roads by which the document changes.
    void acceptFromCard(const QJsonObject &document);
    void acceptFromPage(Surface surface, const QString &json);
    // The card's window settings changed: the document takes them again.
    void followWindowSettings();
    // The chosen form into win.mode; false when it is there already.
    bool setForm(const QString &form);
    // A boolean root key; false when it had that value (or there is no document).
    bool setFlag(const QString &key, bool value, Origin origin);
    // A page's switch was kept at the native value: it gets the held document back.
    void returnToPage(Surface surface) { emit pageOwed(surface); }

    // Stores the document with a fresh "_native" (taken when the store hands the write over).
    void store();

    void countBroadcast() { ++m_counters.broadcasts; }
    Counters counters() const { return m_counters; }
    void logCounters(const char *reason) const;

signals:
    // The document changed (and was stored).
    void changed(DocumentKeeper::Origin origin);
    // A page's document did not stand as sent (refused, repaired, kept at the
    // native value): that page gets the held one back.
    void pageOwed(Surface surface);

private:
    void normalize(QJsonObject &document) const;
    // Takes a whole document as the held one; false when it equals it once normalised.
    bool adopt(QJsonObject document, Origin origin);
    void changedBy(Origin origin);
    // The document as stored: with "_native", which only this thread may ask for.
    QJsonObject storedDocument() const;

    NativeSide m_native;
    core::StateStore *m_store = nullptr;
    QJsonObject m_document;
    mutable QString m_text;
    mutable bool m_textStale = false;
    Counters m_counters;
};
