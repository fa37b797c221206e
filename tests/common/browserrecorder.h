#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the system browser while it lives: every address the program
// hands to the desktop (web, mail and file addresses) is recorded instead of
// opened.
class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;

    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};
