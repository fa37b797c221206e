#pragma once

#include <QString>

namespace core { struct LoadResult; }

// What the user is told, on the page and by a tray notice, when data.json
// could not be used at start, or cannot be written.
struct StoreNotice
{
    QString title;
    QString text;
    QString file;   // the file that matters now: the kept copy, or this run's own file
    // A notice the page replaces, and clears when it comes without a title;
    // empty for the start's, which the user dismisses.
    QString id;

    bool isEmpty() const { return title.isEmpty(); }
    QString pageJson() const;   // {"title", "text", "file"}, and "id" when it has one
    QString trayText() const;   // the text, then the file on a line of its own
};

// Nothing for a file that was read or missing.
StoreNotice storeNoticeFor(const core::LoadResult &loaded);

// Part of a document that was read cannot be used (tasks not in a list): the
// copy kept of it, or, when none could be made, the file this run writes to.
StoreNotice partlyUnreadableNotice(const QString &copy, const QString &writePath);

// While writes fail: "changes are not being saved: <reason>" about file. With
// no reason, nothing but its id (which clears it on the page).
StoreNotice saveFailureNotice(const QString &reason, const QString &file);
