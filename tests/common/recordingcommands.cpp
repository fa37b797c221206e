/*
 * Writes the card's commands down in the order they come, with tray notices in a list of their
 * own.
 */
#include "recordingcommands.h"

#include "core/opacity.h"

void RecordingCommands::showTrayNotice(const QString &title, const QString &text)
{
    m_notices.append({title, text});
}

double RecordingCommands::applyOverlayOpacity(double percent)
{
    // The call is noted with the percent as asked; only the returned value is clamped.
    m_calls << QStringLiteral("applyOverlayOpacity %1").arg(percent);
    return opacity::clampPercent(percent);
}

void RecordingCommands::setCapsuleEnabled(bool enabled)
{
    m_calls << QStringLiteral("setCapsuleEnabled %1").arg(enabled ? "true" : "false");
}

void RecordingCommands::setDockMode(const QString &mode)
{
    m_calls << QStringLiteral("setDockMode ") + mode;
}
