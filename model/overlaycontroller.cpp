/*
 * Keeps the card's view in step with one state document held by the host. An edit takes a copy
 * from editableDocument, changes it and passes it to commit, which hands it to the host and loads
 * the host's document again. load compares that with m_cache and, on a difference, updates the
 * index and rebuilds the view, and dataChanged tells the card to read it. The index speaks for
 * m_cache, so lookups and new ids first check that the document at hand still matches it. Three
 * timers end the undo offer, end the highlight and watch for a new day.
 */
#include "overlaycontroller.h"

#include "cardcommands.h"
#include "core/clock.h"
#include "core/opacity.h"
#include "dayrules.h"
#include "documenthost.h"
#include "documentrules.h"
#include "jsonshare.h"
#include "texts.h"

#include <QJsonArray>

// The interface destructors get their one definition in the program here; a second one elsewhere
// would break the link.
DocumentHost::~DocumentHost() = default;
CardCommands::~CardCommands() = default;

OverlayController::OverlayController(DocumentHost &host, CardCommands *commands,
                                     const Clock &clock, bool english, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_commands(commands)
    , m_clock(clock)
    , m_english(english)
    , m_undoTimer(this)
    , m_highlightTimer(this)
    , m_dayTimer(this)
{
    // Named children, so that a test can check them and make them fire early.
    m_undoTimer.setObjectName(QStringLiteral("undoTimer"));
    m_highlightTimer.setObjectName(QStringLiteral("highlightTimer"));
    m_dayTimer.setObjectName(QStringLiteral("dayTimer"));
    m_undoTimer.setSingleShot(true);
    m_undoTimer.setInterval(kUndoMs);
    connect(&m_undoTimer, &QTimer::timeout, this, &OverlayController::clearUndo);

    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(kHighlightMs);
    // Clearing an id that is empty already would signal a change that did not happen.
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] {
        if (m_highlightId.isEmpty())
            return;
        m_highlightId.clear();
        emit highlightChanged();
    });

    // Not single-shot, unlike the other two: it keeps ticking for as long as the model lives.
    m_dayTimer.setInterval(kDayTickMs);
    connect(&m_dayTimer, &QTimer::timeout, this, &OverlayController::dayTick);
    m_dayTimer.start();

    // Set before any tick can run: with the initial 0 the first tick would take today for a new
    // day and rebuild for nothing.
    m_dayStamp = dayrules::Day::at(m_clock.nowMs()).today0;
    load(m_host.currentDocument());
}

void OverlayController::load(const QJsonObject &document)
{
    // Dropped before the comparison, so a change inside this entry alone causes no rebuild.
    // Removing it copies just the outermost level; the lists and tasks below stay shared with the
    // host's document, which keeps the comparison cheap.
    QJsonObject copy = document;
    copy.remove(QLatin1String("_native"));
    // Echoes of our own commits come back unchanged; rebuilding would be waste.
    if (m_loaded && jsonshare::equal(copy, m_cache))
        return;
    // The order matters: the index reads the new cache, and rebuild reads both. m_loaded is needed
    // because an empty first document equals the empty initial cache and would otherwise be
    // skipped.
    m_cache = copy;
    m_loaded = true;
    m_index.update(m_cache);
    rebuild();
}

void OverlayController::rebuild()
{
    m_view = m_rows.build(m_cache, m_index, dayrules::Day::at(m_clock.nowMs()), m_english);
    emit dataChanged();
}

void OverlayController::dayTick()
{
    // Tested for difference, not for a later day, so a clock set back rebuilds too. With a tick
    // every 20 s, the view follows a new day within about that time.
    const qint64 today0 = dayrules::Day::at(m_clock.nowMs()).today0;
    if (today0 != m_dayStamp) {
        m_dayStamp = today0;
        // The document did not change, the day did: force the rebuild.
        m_loaded = false;
        load(m_host.currentDocument());
    }
    // Runs on every tick, after any reload, so reminders are checked against the current day's
    // data.
    checkReminders();
}

QJsonObject OverlayController::editableDocument() const
{
    // A private copy: an operation may return halfway and leave nothing behind, since the host
    // sees no change before commit.
    QJsonObject doc = m_host.currentDocument();
    doc.remove(QLatin1String("_native"));
    docrules::ensureLists(doc, m_english);
    return doc;
}

void OverlayController::commit(const QJsonObject &document)
{
    // Nothing is repaired here: documents are repaired where they come in, and
    // the card's own operations keep what the repair restores.
    m_host.acceptFromCard(document);
    // Read back from the host instead of using the argument, so that the card shows what the host
    // now holds.
    load(m_host.currentDocument());
}

docrules::TaskRef OverlayController::findTask(const QJsonObject &doc, const QString &id) const
{
    // The index answers for the document it was built from (sharing its lists,
    // so the comparison is cheap) when every id in it is unique.
    const bool indexed =
        m_index.idsSound() && jsonshare::equal(docrules::lists(doc), docrules::lists(m_cache));
    // Duplicate ids or lists that differ from the cache make the stored positions unreliable, so
    // the document itself is searched.
    if (!indexed)
        return docrules::findTask(doc, id);
    docrules::TaskRef ref;
    const TaskIndex::Location at = m_index.locate(id);
    // The lists match the index here, so an id it does not know is not in the document; a search
    // would find nothing more.
    if (at.index < 0)
        return ref;
    const QJsonArray tasks =
        docrules::lists(doc).value(at.listKey).toObject().value(QLatin1String("tasks")).toArray();
    if (at.index >= tasks.size())
        return docrules::findTask(doc, id);
    ref.listKey = at.listKey;
    ref.index = at.index;
    ref.task = tasks.at(at.index).toObject();
    return ref;
}

// Past the largest number an id counts with, only a search finds a free one.
QString OverlayController::newTaskId(const QJsonObject &doc) const
{
    // With 41 as the highest number the new id is t42. The strict bound keeps the sum from passing
    // kLargestIdNumber.
    if (m_index.highestTaskNumber() < docrules::kLargestIdNumber
        && jsonshare::equal(docrules::lists(doc), docrules::lists(m_cache)))
        return QStringLiteral("t%1").arg(m_index.highestTaskNumber() + 1);
    return docrules::newTaskId(doc);
}

QString OverlayController::newStepId(const QJsonObject &doc) const
{
    const QJsonValue steps = doc.value(QLatin1String("steps"));
    // same instead of equal: steps that are equal but not shared merely lead to the slower search
    // below, never to a wrong id.
    if (m_index.highestStepNumber() < docrules::kLargestIdNumber
        && jsonshare::same(steps, m_index.stepsValue()))
        return QStringLiteral("s%1").arg(m_index.highestStepNumber() + 1);
    return docrules::newStepId(doc);
}

double OverlayController::nowMs() const
{
    // A double holds whole numbers exactly up to 2^53, far beyond any present epoch time in
    // milliseconds.
    return double(m_clock.nowMs());
}

bool OverlayController::capsuleEnabled() const
{
    // The card's own default collapse target is the capsule.
    return m_commands ? m_commands->capsuleEnabled() : true;
}

QString OverlayController::text(const char *chinese, const char *english) const
{
    return texts::pick(m_english, chinese, english);
}

void OverlayController::toast(const QString &message, bool withUndo)
{
    emit toastRequested(message, withUndo);
}

void OverlayController::setHighlight(const QString &id)
{
    m_highlightId = id;
    emit highlightChanged();
    // Starting a running timer restarts it: a second highlight 2000 ms after the first still lasts
    // its full 2200 ms.
    m_highlightTimer.start();
}

void OverlayController::flashTask(const QString &id)
{
    if (!id.isEmpty())
        setHighlight(id);
}

void OverlayController::clearUndo()
{
    if (!m_undoAvailable && m_undoText.isEmpty())
        return;
    m_undoAvailable = false;
    m_undoText.clear();
    m_undoTask = QJsonObject();
    m_undoSteps = QJsonValue(QJsonValue::Undefined);
    m_undoListKey.clear();
    m_undoIndex = -1;
    // Sent after the whole slot is reset, so a listener that reads back sees no half-cleared
    // state.
    emit undoChanged();
}

void OverlayController::setDoneOpen(bool open)
{
    QJsonObject doc = editableDocument();
    const QString key = docrules::activeListKey(doc);
    if (key.isEmpty())
        return;
    // One flag per list key, so the other lists keep theirs; a missing or malformed entry starts
    // as an empty object.
    QJsonObject doneOpen = doc.value(QLatin1String("doneOpen")).toObject();
    doneOpen.insert(key, open);
    doc.insert(QLatin1String("doneOpen"), doneOpen);
    commit(doc);
}

void OverlayController::setFontSize(const QString &size)
{
    if (size != QLatin1String("std") && size != QLatin1String("lg") && size != QLatin1String("xl"))
        return;
    QJsonObject doc = editableDocument();
    QJsonObject win = docrules::win(doc);
    if (win.value(QLatin1String("fontSize")).toString() == size
        && win.value(QLatin1String("fontSize")).isString())
        return;
    win.insert(QLatin1String("fontSize"), size);
    doc.insert(QLatin1String("win"), win);
    commit(doc);
}

void OverlayController::setOpacity(double percent)
{
    // The value stored is the one returned, not the one asked for, so the document agrees with
    // what was applied. Without commands the percentage is clamped here instead.
    const double applied =
        m_commands ? m_commands->applyOverlayOpacity(percent) : opacity::clampPercent(percent);
    QJsonObject doc = editableDocument();
    QJsonObject win = docrules::win(doc);
    win.insert(QLatin1String("opacity"), applied);
    doc.insert(QLatin1String("win"), win);
    commit(doc);
}

// The commands belong to the controller; a model on its own has none.
void OverlayController::beginDrag() { if (m_commands) m_commands->beginOverlayDrag(); }
void OverlayController::collapse() { if (m_commands) m_commands->collapseOverlay(); }
void OverlayController::collapseToNarrow() { if (m_commands) m_commands->collapseOverlayToNarrow(); }
void OverlayController::expand() { if (m_commands) m_commands->expandOverlay(); }
void OverlayController::setCapsuleEnabled(bool enabled)
{
    if (m_commands)
        m_commands->setCapsuleEnabled(enabled);
}
void OverlayController::setDockMode(const QString &mode)
{
    if (m_commands)
        m_commands->setDockMode(mode);
}
void OverlayController::closeOverlay() { if (m_commands) m_commands->closeOverlay(); }
void OverlayController::openMain() { if (m_commands) m_commands->openMain(); }
void OverlayController::openSettings() { if (m_commands) m_commands->openSettings(); }
void OverlayController::quitApp() { if (m_commands) m_commands->quitApp(); }
void OverlayController::openAuth() { if (m_commands) m_commands->openAuth(); }
