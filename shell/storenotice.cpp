/*
 * Turns the outcome of reading or saving data.json into words for the user, Chinese or English by
 * way of pickText. A function that has nothing to tell returns a notice without a title, which is
 * what isEmpty() tests. For trouble at start, the file named is the kept copy if there is one,
 * otherwise the file this run writes to. pageJson() and trayText() then give the same notice its
 * two forms, for the page and for the tray.
 */
#include "storenotice.h"

#include "app/settings.h"
#include "state/statestore.h"

#include <QJsonDocument>
#include <QJsonObject>

QString StoreNotice::pageJson() const
{
    // The three texts go in even when empty, so a save notice without a title reaches the page as
    // its id and empty strings, the form that clears it.
    QJsonObject object{{QStringLiteral("title"), title}, {QStringLiteral("text"), text},
                       {QStringLiteral("file"), file}};
    if (!id.isEmpty())
        object.insert(QStringLiteral("id"), id);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString StoreNotice::trayText() const
{
    return text + QLatin1Char('\n') + file;
}

StoreNotice storeNoticeFor(const core::LoadResult &loaded)
{
    using Outcome = core::LoadResult::Outcome;
    StoreNotice notice;
    // Handled ahead of the refusals because the user needs keptPath here, where the original now
    // is, rather than writePath.
    if (loaded.outcome == Outcome::KeptAside) {
        notice.title = pickText(QStringLiteral("任务文件无法读取"),
                                QStringLiteral("Your task file could not be read"));
        notice.text = pickText(QStringLiteral("原文件已原样保留为下面的文件，本次从空白清单开始。"),
                               QStringLiteral("It was kept unchanged under the name below. This "
                                              "run starts with an empty list."));
        notice.file = loaded.keptPath;
        return notice;
    }
    if (!loaded.refused())
        return notice;

    QString why;
    switch (loaded.outcome) {
    case Outcome::NotRegularFile:
        why = pickText(QStringLiteral("data.json 不是普通文件，未读取也未改动。"),
                       QStringLiteral("data.json is not a regular file, so it was neither read "
                                      "nor changed."));
        break;
    case Outcome::TooLarge: {
        // Shifting by 20 divides by 1048576, so a limit of 33554432 bytes would read as 32. Taking
        // the number from the store's own limit keeps these words in step with the check in
        // load().
        const QString size = QString::number(core::StateStore::kMaxDocumentBytes >> 20);
        why = pickText(QStringLiteral("data.json 超过 %1 MB，远超任何任务清单，未读取也未改动。"),
                       QStringLiteral("data.json is larger than %1 MB, far more than any task "
                                      "list, so it was neither read nor changed."))
                  .arg(size);
        break;
    }
    // Of the refusals that load() can return, this leaves CannotKeepAside.
    default:
        why = pickText(QStringLiteral("data.json 无法读取，也无法移到一旁，已原样保留。"),
                       QStringLiteral("data.json could not be read, nor moved aside, so it was "
                                      "left as it is."));
        break;
    }
    notice.title = pickText(QStringLiteral("任务文件未被改动"),
                            QStringLiteral("Your task file was left untouched"));
    notice.text = why
        + pickText(QStringLiteral("本次从空白清单开始，改动保存在下面的文件中。"),
                   QStringLiteral(" This run starts with an empty list and saves your changes to "
                                  "the file below."));
    // On a refusal load() has already switched to a session file, so this names that file and not
    // data.json.
    notice.file = loaded.writePath;
    return notice;
}

StoreNotice partlyUnreadableNotice(const QString &copy, const QString &writePath)
{
    StoreNotice notice;
    notice.title = pickText(QStringLiteral("任务文件有一部分无法读取"),
                            QStringLiteral("Part of your task file could not be read"));
    // keepCopyAside() returns an empty path when the copy failed, and by then it has pointed the
    // run's writes at a session file.
    if (!copy.isEmpty()) {
        notice.text = pickText(QStringLiteral("整个文件已原样保留为下面的文件，本次只显示能读取的部分。"),
                               QStringLiteral("The whole file was kept unchanged under the name "
                                              "below. This run shows the rest of it."));
        notice.file = copy;
        return notice;
    }
    notice.text = pickText(QStringLiteral("它无法复制到一旁，已原样保留。本次只显示能读取的部分，改动保存在下面的文件中。"),
                           QStringLiteral("It could not be copied aside, so it was left as it "
                                          "is. This run shows the rest of it and saves your "
                                          "changes to the file below."));
    notice.file = writePath;
    return notice;
}

StoreNotice saveFailureNotice(const QString &reason, const QString &file)
{
    StoreNotice notice;
    // Set before the early return, since a notice without a title can clear the earlier one only
    // by carrying its id.
    notice.id = QStringLiteral("save");
    if (reason.isEmpty())
        return notice;
    notice.title = pickText(QStringLiteral("更改未能保存：%1"),
                            QStringLiteral("changes are not being saved: %1"))
                       .arg(reason);
    notice.text = pickText(QStringLiteral("改动仍在程序中，文件能写入时会立即保存；在那之前请不要退出程序。"),
                           QStringLiteral("They stay in the program and are saved as soon as the "
                                          "file can be written. Keep the program running until "
                                          "then."));
    notice.file = file;
    return notice;
}
