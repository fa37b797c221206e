/*
 * Makes the object Qt's handler for four URL schemes while it lives, so that
 * QDesktopServices::openUrl() calls open() for them.
 */
#include "browserrecorder.h"

#include <QDesktopServices>

namespace {
const char *const kSchemes[] = {"http", "https", "mailto", "file"};
}

BrowserRecorder::BrowserRecorder()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

BrowserRecorder::~BrowserRecorder()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
