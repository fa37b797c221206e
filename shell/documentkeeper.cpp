#include "documentkeeper.h"

#include "model/documentrules.h"
#include "model/jsonshare.h"
#include "state/statestore.h"

#include <QDebug>
#include <QJsonValue>

#include <utility>

namespace {

// What the card and the pages keep for the moment only; never stored.
const char *const kTransientKeys[] = {"dialog", "undo", "highlight", "capture", "auth",
                                      "reportFlash", "pendingDelReport"};

} // namespace

DocumentKeeper::Origin DocumentKeeper::pageOrigin(Surface surface)
{
    return surface == Surface::Overlay ? Origin::OverlayPage : Origin::MainPage;
}

DocumentKeeper::DocumentKeeper(NativeSide native, QObject *parent)
    : QObject(parent)
    , m_native(std::move(native))
{
}

void DocumentKeeper::setStore(core::StateStore *store)
{
    m_store = store;
    if (m_store)
        connect(m_store, &core::StateStore::written, this, [this] { logCounters("write"); });
}

void DocumentKeeper::load(const QJsonDocument &parsed, const QByteArray &bytes)
{
    m_document = parsed.object();
    m_text = QString::fromUtf8(bytes);
    m_textStale = false;
    m_document.remove(QLatin1String("_native"));
    if (!m_document.isEmpty()) {
        m_document.insert(QLatin1String("autoStart"), m_native.autoStartRegistered());
        m_textStale = true;
    }
    if (!parsed.isObject())
        return;   // a first run, or nothing usable: nothing is written for it
    // Mended here, where it comes in, and not on every card edit.
    if (docrules::repair(m_document)) {
        m_textStale = true;
        qInfo() << "state repaired as read";
    }
    // Stored at once: the file then carries the registry's truth and fresh "_native".
    store();
    emit changed(Origin::Load);
}

QString DocumentKeeper::text() const
{
    if (m_textStale) {
        m_text = QString::fromUtf8(QJsonDocument(m_document).toJson(QJsonDocument::Compact));
        m_textStale = false;
    }
    return m_text;
}

void DocumentKeeper::normalize(QJsonObject &document) const
{
    const bool registered = m_native.autoStartRegistered();
    const QJsonValue autoStart = document.value(QLatin1String("autoStart"));
    if (autoStart.isBool() && autoStart.toBool() != registered)
        document.insert(QLatin1String("autoStart"), registered);

    const WindowFacts facts = m_native.window();
    QJsonObject win = document.value(QLatin1String("win")).toObject();
    win.insert(QLatin1String("mode"), facts.form);
    win.insert(QLatin1String("dock"), facts.dock);
    win.insert(QLatin1String("capsule"), facts.capsule);
    win.insert(QLatin1String("opacity"), facts.opacity);
    win.remove(QLatin1String("pinned"));
    document.insert(QLatin1String("win"), win);

    for (const char *key : kTransientKeys)
        document.remove(QLatin1String(key));
}

bool DocumentKeeper::adopt(QJsonObject document, Origin origin)
{
    document.remove(QLatin1String("_native"));
    normalize(document);
    // The card's document shares all it did not change with the held one.
    if (jsonshare::equal(document, m_document))
        return false;
    // The backup holds the document this one replaces, written by the writer
    // thread before it.
    if (m_store && docrules::dropsMuch(m_document, document))
        m_store->keepBackupBeforeNextWrite();
    m_document = document;
    changedBy(origin);
    return true;
}

void DocumentKeeper::changedBy(Origin origin)
{
    m_textStale = true;
    store();
    emit changed(origin);
}

void DocumentKeeper::acceptFromCard(const QJsonObject &document)
{
    adopt(document, Origin::Card);
}

void DocumentKeeper::acceptFromPage(Surface surface, const QString &json)
{
    ++m_counters.reports;
    QJsonParseError error{};
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8(), &error);
    const QString refusal = error.error != QJsonParseError::NoError || !parsed.isObject()
        ? QStringLiteral("not a JSON object")
        : docrules::unusableReason(parsed.object());
    if (!refusal.isEmpty()) {
        // What the page itself would not use would wipe the document; the page
        // gets the held one back to show.
        qWarning() << "state refused from page:" << surfaces::name(surface)
                   << qUtf8Printable(refusal);
        emit pageOwed(surface);
        return;
    }
    QJsonObject document = parsed.object();
    const bool repaired = docrules::repair(document);
    if (!adopt(document, pageOrigin(surface)))
        ++m_counters.identicalSkipped;
    // A page that sent a document needing repair gets the repaired one back,
    // so that it goes by the task ids the card goes by.
    if (repaired) {
        qInfo() << "state repaired as received from page:" << surfaces::name(surface);
        emit pageOwed(surface);
    }
    if (m_counters.reports % 20 == 0)
        logCounters("periodic");
}

void DocumentKeeper::followWindowSettings()
{
    adopt(m_document, Origin::WindowSettings);
}

bool DocumentKeeper::setForm(const QString &form)
{
    if (m_document.isEmpty())
        return false;
    QJsonObject win = m_document.value(QLatin1String("win")).toObject();
    if (win.value(QLatin1String("mode")).toString() == form)
        return false;
    win.insert(QLatin1String("mode"), form);
    m_document.insert(QLatin1String("win"), win);
    changedBy(Origin::WindowSettings);
    return true;
}

bool DocumentKeeper::setFlag(const QString &key, bool value, Origin origin)
{
    if (m_document.isEmpty())
        return false;
    const QJsonValue current = m_document.value(key);
    if (current.isBool() && current.toBool() == value)
        return false;
    m_document.insert(key, value);
    changedBy(origin);
    return true;
}

QJsonObject DocumentKeeper::storedDocument() const
{
    QJsonObject doc = m_document;
    doc.insert(QLatin1String("_native"), m_native.nativeState());
    return doc;
}

void DocumentKeeper::store()
{
    // Taken when the store hands the write over (the card's window is asked here, on this
    // thread) and serialised on its writer thread: a burst of edits serialises it once.
    if (m_store)
        m_store->saveDeferred([this] { return storedDocument(); });
}

void DocumentKeeper::logCounters(const char *reason) const
{
    const int writes = m_store ? m_store->writeCount() : 0;
    qInfo().noquote() << QStringLiteral("state counters (%1): reports %2 broadcasts %3 writes %4 "
                                        "identical-skipped %5")
                             .arg(QLatin1String(reason))
                             .arg(m_counters.reports)
                             .arg(m_counters.broadcasts)
                             .arg(writes)
                             .arg(m_counters.identicalSkipped);
}
