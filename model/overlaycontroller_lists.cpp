// List operations: switching, creating, renaming, recolouring and deleting lists.
#include "overlaycontroller.h"

#include "documentrules.h"
#include "texts.h"

#include <QColor>
#include <QJsonArray>

namespace {

const QLatin1String kName("name");
const QLatin1String kColor("color");
const QLatin1String kListKey("listKey");
const QLatin1String kListOrder("listOrder");
const QLatin1String kDefaultList("defaultList");
const QLatin1String kMainList("mainList");
const QLatin1String kReportCat("reportCat");
const QLatin1String kPage("page");
const QLatin1String kWin("win");

constexpr int kMaxNameLength = 20;   // UTF-16 code units

// The colours offered for new lists, in the order they are handed out.
const char *const kPalette[] = {"#FF7156", "#7C9BE8", "#EFB057", "#67BFA0", "#C99AE6", "#E58BA6"};

// The error text for a trimmed list name, empty when the name can be used;
// checked before the document is read.
QString nameError(bool english, const QString &trimmed)
{
    if (trimmed.isEmpty())
        return texts::pick(english, "清单名称不能为空", "List name cannot be empty");
    // Exactly 20 units pass and 21 fail. A character outside the basic plane, such as most emoji,
    // counts as two, so eleven of them are too long.
    if (trimmed.size() > kMaxNameLength)
        return texts::pick(english, "清单名称最多 20 个字", "List name is limited to 20 characters");
    return {};
}

bool hasList(const QJsonObject &doc, const QString &key)
{
    // An entry that is not an object counts as no list, so callers can read and rewrite the result
    // as one.
    return !key.isEmpty() && docrules::lists(doc).value(key).isObject();
}

// Whether a list other than exceptKey already carries exactly this name.
bool nameTaken(const QJsonObject &doc, const QString &name, const QString &exceptKey = {})
{
    const QJsonObject all = docrules::lists(doc);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        // Compared exactly, case included: “Work” and “work” can exist side by side.
        if (it.key() != exceptKey && it.value().toObject().value(kName).toString() == name)
            return true;
    }
    return false;
}

// Hexadecimal forms with a leading number sign, or a named colour.
bool isValidColor(const QString &color)
{
    return !color.isEmpty() && QColor::isValidColorName(color);
}

// The first palette colour no list uses; the first of all when every one is taken.
QString freePaletteColor(const QJsonObject &doc)
{
    QStringList used;
    const QJsonObject all = docrules::lists(doc);
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        used << it.value().toObject().value(kColor).toString();
    // Matched as exact text. With the first two colours in use the result is #EFB057; with all six
    // in use, #FF7156 is given out again.
    for (const char *color : kPalette) {
        if (!used.contains(QLatin1String(color)))
            return QString::fromLatin1(color);
    }
    return QString::fromLatin1(kPalette[0]);
}

void setWinListKey(QJsonObject &doc, const QString &key)
{
    // win is a copy, so it has to be inserted again for the change to reach doc; its other
    // settings are carried along.
    QJsonObject win = docrules::win(doc);
    win.insert(kListKey, key);
    doc.insert(kWin, win);
}

} // namespace

void OverlayController::switchList(const QString &key)
{
    QJsonObject doc = editableDocument();
    // An unknown key or the list already shown ends here, without a commit.
    if (!hasList(doc, key) || docrules::win(doc).value(kListKey).toString() == key)
        return;
    setWinListKey(doc, key);
    doc.insert(kPage, 1);
    commit(doc);
}

QString OverlayController::createList(const QString &name, const QString &color)
{
    const QString trimmed = name.trimmed();
    if (const QString error = nameError(m_english, trimmed); !error.isEmpty())
        return error;

    QJsonObject doc = editableDocument();
    if (nameTaken(doc, trimmed))
        return text("已有同名清单", "A list with this name already exists");

    const QString key = docrules::newListKey(doc);
    // A bad colour does not fail the creation; the palette supplies one. It is chosen before the
    // new list is stored, so that list has no part in the choice.
    const QString listColor = isValidColor(color) ? color : freePaletteColor(doc);
    // Stored before touchList, which needs the list to be there under its key.
    docrules::putList(doc, key,
                      QJsonObject{{"key", key},
                                  {"name", trimmed},
                                  {"color", listColor},
                                  {"tasks", QJsonArray()}});
    docrules::touchList(doc, key);   // lastUsed = useTick + 1, useTick advanced

    QJsonArray order = doc.value(kListOrder).toArray();
    order.append(key);
    doc.insert(kListOrder, order);
    // List, order and selection go out in a single commit, so the card never shows a list that is
    // missing from the order or not yet selected.
    setWinListKey(doc, key);
    doc.insert(kPage, 1);
    commit(doc);

    toast(text("已创建清单「%1」", "List “%1” created").arg(trimmed));
    return {};
}

QString OverlayController::renameList(const QString &key, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (const QString error = nameError(m_english, trimmed); !error.isEmpty())
        return error;

    QJsonObject doc = editableDocument();
    if (!hasList(doc, key))
        return text("清单不存在", "List not found");
    // The list's own name does not count: renaming to the same name succeeds.
    if (nameTaken(doc, trimmed, key))
        return text("已有同名清单", "A list with this name already exists");

    QJsonObject list = docrules::lists(doc).value(key).toObject();
    // Taken before the insert, because the message below names both the old and the new name.
    const QString oldName = list.value(kName).toString();
    list.insert(kName, trimmed);
    // The key stays the same, so listOrder, win and the other entries that refer to the list need
    // no change.
    docrules::putList(doc, key, list);
    commit(doc);

    // Both names go into one arg call, which fills the places in a single pass. Chained calls
    // would put the new name into an old name that itself contains “%2”.
    toast(text("「%1」已重命名为「%2」", "“%1” renamed to “%2”").arg(oldName, trimmed));
    return {};
}

void OverlayController::recolorList(const QString &key, const QString &color)
{
    // Unlike createList, which picks a substitute, an invalid colour leaves the list as it is.
    if (!isValidColor(color))
        return;
    QJsonObject doc = editableDocument();
    if (!hasList(doc, key))
        return;

    QJsonObject list = docrules::lists(doc).value(key).toObject();
    list.insert(kColor, color);
    docrules::putList(doc, key, list);
    commit(doc);

    toast(text("已更新「%1」的颜色", "Color updated for “%1”").arg(list.value(kName).toString()));
}

QString OverlayController::deleteList(const QString &key)
{
    QJsonObject doc = editableDocument();
    const QString defaultKey = doc.value(kDefaultList).toString();
    if (!hasList(doc, key))
        return text("清单不存在", "List not found");
    if (key == defaultKey)
        return text("默认清单不可删除", "The default list cannot be deleted");
    // The default list takes over the tasks, so without it the deletion is refused before anything
    // is changed.
    if (!hasList(doc, defaultKey))
        return text("默认清单不存在", "The default list is missing");

    QJsonObject all = docrules::lists(doc);
    const QJsonArray moved = docrules::tasksOf(all.value(key).toObject());
    // The moved tasks come first: a and b from the deleted list and c from the default one give a,
    // b, c.
    QJsonArray merged = moved;
    for (const QJsonValue &task : docrules::tasksOf(all.value(defaultKey).toObject()))
        merged.append(task);
    all.remove(key);
    // Must precede putTasks: all was read before the merge, and inserting it afterwards would put
    // the default list's old tasks back and lose the moved ones.
    doc.insert(QLatin1String("lists"), all);
    docrules::putTasks(doc, defaultKey, merged);
    docrules::touchList(doc, defaultKey);

    QJsonArray order;
    for (const QJsonValue &entry : doc.value(kListOrder).toArray()) {
        // Drops each entry with this key, duplicates included. An entry that is not a string reads
        // as empty, which key cannot be here, and is kept.
        if (entry.toString() != key)
            order.append(entry);
    }
    doc.insert(kListOrder, order);

    // Whatever still names the deleted key is redirected before the commit, so the document handed
    // over has no such reference in these three places. reportCat falls back to “all”, the other
    // two to the default list.
    if (doc.value(kMainList).toString() == key)
        doc.insert(kMainList, defaultKey);
    if (doc.value(kReportCat).toString() == key)
        doc.insert(kReportCat, QStringLiteral("all"));
    if (docrules::win(doc).value(kListKey).toString() == key)
        setWinListKey(doc, defaultKey);
    commit(doc);

    const QString defaultName =
        docrules::lists(doc).value(defaultKey).toObject().value(kName).toString();
    // The count covers the moved tasks, not the merged list: two moved into a list of five reports
    // 2. It is turned into a string because the arg call with several values takes strings.
    toast(text("已删除清单，%1 件任务已转移到「%2」", "List deleted; %1 tasks moved to “%2”")
              .arg(QString::number(moved.size()), defaultName));
    return {};
}
