#pragma once

#include "model/cardcommands.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The card's window and application commands, recorded instead of carried
// out: a task model on its own has no windows, tray or application to run.
// The opacity is clamped as the card's would be.
class RecordingCommands final : public CardCommands
{
public:
    using Notice = QPair<QString, QString>;   // title, text

    QList<Notice> notices() const { return m_notices; }
    // The other commands by name, with their argument if any ("setDockMode desktop").
    QStringList calls() const { return m_calls; }

    void showTrayNotice(const QString &title, const QString &text) override;
    double applyOverlayOpacity(double percent) override;
    // The card's default: it collapses to the capsule.
    bool capsuleEnabled() const override { return true; }
    void beginOverlayDrag() override { m_calls << QStringLiteral("beginOverlayDrag"); }
    void collapseOverlay() override { m_calls << QStringLiteral("collapseOverlay"); }
    void collapseOverlayToNarrow() override { m_calls << QStringLiteral("collapseOverlayToNarrow"); }
    void expandOverlay() override { m_calls << QStringLiteral("expandOverlay"); }
    void setCapsuleEnabled(bool enabled) override;
    void setDockMode(const QString &mode) override;
    void closeOverlay() override { m_calls << QStringLiteral("closeOverlay"); }
    void openMain() override { m_calls << QStringLiteral("openMain"); }
    void openSettings() override { m_calls << QStringLiteral("openSettings"); }
    void quitApp() override { m_calls << QStringLiteral("quitApp"); }
    void openAuth() override { m_calls << QStringLiteral("openAuth"); }

private:
    QList<Notice> m_notices;
    QStringList m_calls;
};
