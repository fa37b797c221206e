#pragma once

#include <QString>

// The default web engine profile that both surfaces' pages use: its tuning and
// the scripts installed into it. Run before the first page loads.
namespace webprofile {

// Spell checking, the PDF viewer, script-opened windows, full screen and
// screen capture off.
void tune();

// The web channel client, the interface language and the version, at document
// creation. Without a channel script nothing is installed (and it is logged).
void installDocumentCreationScripts(const QString &channelScript, const QString &language,
                                    const QString &version);
// The render-mode marker, at document ready.
void installDocumentReadyScript(bool softwareRenderActive);

} // namespace webprofile
