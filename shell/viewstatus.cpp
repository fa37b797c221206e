/*
 * Logs each QML error as a warning when the view's status is Error, and otherwise its source as
 * loaded.
 */
#include "viewstatus.h"

#include <QQmlError>
#include <QQuickView>

void logViewStatus(const QQuickView &view, const char *name)
{
    if (view.status() == QQuickView::Error) {
        for (const QQmlError &error : view.errors())
            qWarning() << QLatin1String(name) << "QML error:" << error.toString();
    } else {
        qInfo() << QLatin1String(name) << "QML loaded:" << view.source().toString();
    }
}
