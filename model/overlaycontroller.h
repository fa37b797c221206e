#pragma once

#include "taskindex.h"
#include "viewrows.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QTimer>

class CardCommands;
class Clock;
class DocumentHost;
namespace docrules { struct TaskRef; }

// The task model behind the floating card: it edits the one state document
// through its host and exposes the rows and counters the card draws.
class OverlayController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool english READ english CONSTANT)
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY dataChanged)
    Q_PROPERTY(QString activeListKey READ activeListKey NOTIFY dataChanged)
    Q_PROPERTY(QString activeListName READ activeListName NOTIFY dataChanged)
    Q_PROPERTY(QString activeListColor READ activeListColor NOTIFY dataChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY dataChanged)
    Q_PROPERTY(int doneCount READ doneCount NOTIFY dataChanged)
    Q_PROPERTY(int carryCount READ carryCount NOTIFY dataChanged)
    Q_PROPERTY(double progress READ progress NOTIFY dataChanged)
    Q_PROPERTY(QVariantList pendingRows READ pendingRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList leftoverRows READ leftoverRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList doneRows READ doneRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList glanceDoneRows READ glanceDoneRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList glanceLeftRows READ glanceLeftRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList glancePlanRows READ glancePlanRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList planTomorrowRows READ planTomorrowRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList planWeekRows READ planWeekRows NOTIFY dataChanged)
    Q_PROPERTY(QVariantList planLaterRows READ planLaterRows NOTIFY dataChanged)
    Q_PROPERTY(bool doneOpen READ doneOpen NOTIFY dataChanged)
    Q_PROPERTY(bool carryEnabled READ carryEnabled NOTIFY dataChanged)
    Q_PROPERTY(QString fontSize READ fontSize NOTIFY dataChanged)
    Q_PROPERTY(int taskFontPx READ taskFontPx NOTIFY dataChanged)
    Q_PROPERTY(bool capsuleEnabled READ capsuleEnabled NOTIFY dataChanged)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY dataChanged)
    Q_PROPERTY(QString emptySubHint READ emptySubHint NOTIFY dataChanged)
    Q_PROPERTY(QString inputPlaceholder READ inputPlaceholder NOTIFY dataChanged)
    Q_PROPERTY(bool undoAvailable READ undoAvailable NOTIFY undoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    Q_PROPERTY(QString highlightId READ highlightId NOTIFY highlightChanged)

public:
    static constexpr int kUndoMs = 5200;
    static constexpr int kHighlightMs = 2200;
    static constexpr int kDayTickMs = 20000;

    // Loads the host's current document at once. Without commands (a model on
    // its own) the window and application commands do nothing.
    OverlayController(DocumentHost &host, CardCommands *commands, const Clock &clock,
                      bool english, QObject *parent = nullptr);

    // New data: rebuilds everything unless it equals the last document loaded.
    void load(const QJsonObject &document);

    // The 20 s tick: rebuilds when the day changed, then fires due reminders.
    void dayTick();

    bool english() const { return m_english; }
    QVariantList tabs() const { return m_view.tabs; }
    QString activeListKey() const { return m_view.activeListKey; }
    QString activeListName() const { return m_view.activeListName; }
    QString activeListColor() const { return m_view.activeListColor; }
    int pendingCount() const { return m_view.pendingCount; }
    int doneCount() const { return m_view.doneCount; }
    int carryCount() const { return m_view.carryCount; }
    double progress() const { return m_view.progress; }
    QVariantList pendingRows() const { return m_view.pendingRows; }
    QVariantList leftoverRows() const { return m_view.leftoverRows; }
    QVariantList doneRows() const { return m_view.doneRows; }
    QVariantList glanceDoneRows() const { return m_view.glanceDoneRows; }
    QVariantList glanceLeftRows() const { return m_rows.glanceLeftRows(); }
    QVariantList glancePlanRows() const { return m_rows.glanceTodayRows(); }
    QVariantList planTomorrowRows() const { return m_view.planTomorrowRows; }
    QVariantList planWeekRows() const { return m_view.planWeekRows; }
    QVariantList planLaterRows() const { return m_view.planLaterRows; }
    bool doneOpen() const { return m_view.doneOpen; }
    bool carryEnabled() const { return m_view.carryEnabled; }
    QString fontSize() const { return m_view.fontSize; }
    int taskFontPx() const { return m_view.taskFontPx; }
    bool capsuleEnabled() const;
    QString emptyHint() const { return m_view.emptyHint; }
    QString emptySubHint() const { return m_view.emptySubHint; }
    QString inputPlaceholder() const { return m_view.inputPlaceholder; }
    bool undoAvailable() const { return m_undoAvailable; }
    QString undoText() const { return m_undoText; }
    QString highlightId() const { return m_highlightId; }

    // Tasks.
    Q_INVOKABLE bool addTask(const QString &text);
    Q_INVOKABLE bool addPlanTask(const QString &text, double dayMs);
    Q_INVOKABLE void toggleTask(const QString &id);
    Q_INVOKABLE void togglePrio(const QString &id);
    Q_INVOKABLE void renameTask(const QString &id, const QString &text);
    Q_INVOKABLE void deleteTask(const QString &id);
    Q_INVOKABLE void deletePlanTask(const QString &id);
    Q_INVOKABLE void flashTask(const QString &id);
    Q_INVOKABLE void undoDelete();

    // Leftovers and the day.
    Q_INVOKABLE void setCarry(const QString &id, const QString &mode);
    Q_INVOKABLE void setAllCarry(const QString &mode);
    Q_INVOKABLE void setCarryEnabled(bool enabled);

    // Lists; the QString results are error texts, empty on success.
    Q_INVOKABLE void switchList(const QString &key);
    Q_INVOKABLE QString createList(const QString &name, const QString &color);
    Q_INVOKABLE QString renameList(const QString &key, const QString &name);
    Q_INVOKABLE void recolorList(const QString &key, const QString &color);
    Q_INVOKABLE QString deleteList(const QString &key);

    // Steps.
    Q_INVOKABLE bool addStep(const QString &taskId, const QString &text);
    Q_INVOKABLE void toggleStep(const QString &taskId, const QString &stepId);
    Q_INVOKABLE void deleteStep(const QString &taskId, const QString &stepId);
    Q_INVOKABLE void renameStep(const QString &taskId, const QString &stepId, const QString &text);

    // Reminders.
    Q_INVOKABLE bool setRemind(const QString &id, double atMs);
    Q_INVOKABLE void clearRemind(const QString &id);

    // Card settings kept in the document.
    Q_INVOKABLE void setDoneOpen(bool open);
    Q_INVOKABLE void setFontSize(const QString &size);
    Q_INVOKABLE void setOpacity(double percent);

    // The model's clock (epoch ms), so the card's time rules agree with the model's.
    Q_INVOKABLE double nowMs() const;

    // Window and application commands, carried out by the controller.
    Q_INVOKABLE void beginDrag();
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void collapseToNarrow();
    Q_INVOKABLE void expand();
    Q_INVOKABLE void setCapsuleEnabled(bool enabled);
    Q_INVOKABLE void setDockMode(const QString &mode);
    Q_INVOKABLE void closeOverlay();
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quitApp();
    Q_INVOKABLE void openAuth();

signals:
    void dataChanged();
    void undoChanged();
    void highlightChanged();
    void toastRequested(const QString &text, bool withUndo);
    void remindRequested(const QString &id, const QString &text);

private:
    // The operation skeleton: the host's document with lists ensured, and the
    // commit that hands it back and reloads.
    QJsonObject editableDocument() const;
    void commit(const QJsonObject &document);
    // Task lookup and new ids through the index of the last loaded document,
    // checked against doc (which is normally that document).
    docrules::TaskRef findTask(const QJsonObject &doc, const QString &id) const;
    QString newTaskId(const QJsonObject &doc) const;
    QString newStepId(const QJsonObject &doc) const;
    void rebuild();

    QString text(const char *chinese, const char *english) const;
    void toast(const QString &message, bool withUndo = false);
    void setHighlight(const QString &id);
    void clearUndo();
    void removeTask(const QString &id, bool touch);
    void checkReminders();

    DocumentHost &m_host;
    CardCommands *m_commands;
    const Clock &m_clock;
    const bool m_english;
    QJsonObject m_cache;
    bool m_loaded = false;
    TaskIndex m_index;
    viewrows::Builder m_rows;
    ViewState m_view;

    // Undo slot: the most recently deleted task.
    bool m_undoAvailable = false;
    QString m_undoText;
    QJsonObject m_undoTask;
    QJsonValue m_undoSteps = QJsonValue(QJsonValue::Undefined);
    QString m_undoListKey;
    int m_undoIndex = -1;

    QString m_highlightId;
    qint64 m_dayStamp = 0;

    QTimer m_undoTimer;
    QTimer m_highlightTimer;
    QTimer m_dayTimer;
};
