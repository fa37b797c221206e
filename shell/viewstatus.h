#pragma once

class QQuickView;

// Logs a view's scene as loaded, or each of its QML errors.
void logViewStatus(const QQuickView &view, const char *name);
