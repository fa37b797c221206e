#pragma once

#include <QString>

namespace core { struct LoadResult; }

// What the user is told, on the page and by a tray notice, when data.json
// could not be used at start.
struct StoreNotice
{
    QString title;
    QString text;
    QString file;   // the file that matters now: the kept copy, or this run's own file

    bool isEmpty() const { return title.isEmpty(); }
    QString pageJson() const;   // {"title", "text", "file"}
    QString trayText() const;   // the text, then the file on a line of its own
};

// Nothing for a file that was read or missing.
StoreNotice storeNoticeFor(const core::LoadResult &loaded);
