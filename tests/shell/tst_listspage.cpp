// The Lists view of the program's own page in the real main window beside the
// real card: a list created, renamed, recoloured, moved and deleted there
// reaches the native model's lists (the card's tabs) and data.json.

#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));

// The key stands inside the object as well as being its member name in "lists"; both must name the
// same list.
QJsonObject list(const QString &key, const QString &name, const QString &color, const QJsonArray &tasks)
{
    return QJsonObject{{"key", key}, {"name", name}, {"color", color}, {"lastUsed", 1}, {"tasks", tasks}};
}

// Each task's text comes from its id, so "t2" reads "Task t2". None is done, which the pending
// count at the end of the test relies on.
QJsonArray openTasks(const QStringList &ids)
{
    QJsonArray out;
    for (const QString &id : ids)
        out.append(QJsonObject{{"id", id}, {"text", "Task " + id}, {"done", false}});
    return out;
}

// Work (the default list) with one task; Study (l3, the card's list) with two;
// Home (l10) empty: the next new key is l11, its colour the first one free.
QByteArray listsStart()
{
    // Keys l3 and l10 tell a numeric maximum from other ways of picking the next key: sorted as
    // text, l3 comes after l10 and would lead to l4, as would counting the three lists.
    const QJsonObject lists{
        {"work", list("work", "Work", "#FF7156", openTasks({"t1"}))},
        {"l3", list("l3", "Study", "#7C9BE8", openTasks({"t2", "t3"}))},
        {"l10", list("l10", "Home", "#EFB057", {})},
    };
    // QJsonObject keeps its members sorted by key, so only listOrder carries the order of the
    // lists. mainList and win.listKey both name l3 and differ from defaultList, so deleting l3 has
    // to change both.
    return QJsonDocument(QJsonObject{{"lists", lists},
                                     {"listOrder", QJsonArray{"work", "l3", "l10"}},
                                     {"defaultList", "work"}, {"mainList", "l3"}, {"useTick", 4},
                                     {"welcomeDone", true}, {"view", "lists"},
                                     {"win", QJsonObject{{"id", "w1"}, {"listKey", "l3"}}}})
        .toJson(QJsonDocument::Compact);
}

// The card's tabs as key, name and colour, in order.
QStringList tabs(const AppBridge &bridge)
{
    QStringList out;
    for (const QVariant &tab : bridge.model()->tabs()) {
        const QVariantMap m = tab.toMap();
        out << m.value("key").toString() + ' ' + m.value("name").toString() + ' '
                + m.value("color").toString();
    }
    return out;
}

// Gives the same "key name colour" form as tabs(), so one expected list serves for the model and
// the file.
QStringList storedTabs(const PageFixture &page)
{
    // Read once, so the order and the lists come from the same state of the file. A key in
    // listOrder without a list still gives an entry, with empty name and colour, and so shows up
    // as a mismatch.
    const QJsonObject doc = page.storedDocument();
    const QJsonObject lists = doc.value("lists").toObject();
    QStringList out;
    for (const QJsonValue &key : doc.value("listOrder").toArray()) {
        const QJsonObject l = lists.value(key.toString()).toObject();
        out << key.toString() + ' ' + l.value("name").toString() + ' ' + l.value("color").toString();
    }
    return out;
}

QStringList storedTaskIds(const PageFixture &page, const QString &key)
{
    QStringList out;
    // A missing list or tasks member yields an empty array at the end of the chain, hence an empty
    // result and no error.
    const QJsonArray tasks = page.storedDocument().value("lists").toObject().value(key).toObject()
                                 .value("tasks").toArray();
    for (const QJsonValue &task : tasks)
        out << task.toObject().value("id").toString();
    return out;
}

// Clicks the element as a user's click reaches the page's dispatch; false
// when there is no such element.
bool click(PageFixture &page, const QString &selector)
{
    // The selector becomes a JavaScript string literal by way of a one-element JSON array whose
    // brackets are cut off: ["#newListBtn"] leaves "#newListBtn" with its quotes. This also
    // escapes the quotes in rowButton()'s selectors.
    return page.eval(QStringLiteral("(function(){var e=document.querySelector(%1);"
                                    "if(!e)return false;e.click();return true;})()")
                         .arg(QString::fromUtf8(QJsonDocument(QJsonArray{selector}).toJson(
                                                    QJsonDocument::Compact))
                                  .mid(1)
                                  .chopped(1)))
        .toBool();
}

QString rowButton(const QString &key, const QString &act)
{
    return QStringLiteral("#listRows .list-row[data-key=\"%1\"] [data-act=\"%2\"]").arg(key, act);
}

// Types the name into the dialog's field and presses Enter there.
bool typeNameAndEnter(PageFixture &page, const QString &name)
{
    // The name goes unescaped between single quotes, so it must hold no quote, backslash or line
    // break. Setting value fires no event, hence the explicit input event. True means the field
    // was there and the dialog was gone once Enter had been handled.
    return page.eval(QStringLiteral("(function(){var i=document.getElementById('listNameInput');"
                                    "if(!i)return false;i.value='%1';"
                                    "i.dispatchEvent(new Event('input',{bubbles:true}));"
                                    "i.dispatchEvent(new KeyboardEvent('keydown',{key:'Enter',bubbles:true}));"
                                    "return !document.getElementById('listDialog');})()")
                         .arg(name))
        .toBool();
}

} // namespace

// The steps of the one test build on each other: each edits the lists the previous one left, and a
// failed check ends the run of that language.
class TestListsPage : public QObject
{
    Q_OBJECT

private slots:
    void listEditsReachTheCardAndTheFile_data()
    {
        // List names come from the document and buttons are found by attribute or id, so the same
        // expectations hold in both languages.
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("zh") << "zh";
    }

    void listEditsReachTheCardAndTheFile()
    {
        QFETCH(QString, language);
        PageFixture page(language);
        page.launch(listsStart(), kPage);
        QVERIFY(page.askForMain());
        QVERIFY(page.waitForRealPage());
        AppBridge &bridge = page.bridge();
        // The rows are polled for, as the first click needs them in place.
        QVERIFY(PageFixture::waitFor([&] { return page.eval("document.querySelectorAll('#listRows .list-row').length").toInt() == 3; }));
        QCOMPARE(bridge.model()->activeListKey(), QStringLiteral("l3"));

        const QStringList start{"work Work #FF7156", "l3 Study #7C9BE8", "l10 Home #EFB057"};
        QStringList expected = start;
        // Captures expected by reference, so each step changes that list and calls this again.
        // Model and file must both match in the same poll.
        const auto arrived = [&] {
            return PageFixture::waitFor([&] { return tabs(bridge) == expected && storedTabs(page) == expected; });
        };

        QVERIFY(click(page, "#newListBtn"));
        QVERIFY(typeNameAndEnter(page, "  Meetings "));
        // The name arrives without its outer spaces, the key is one above l10, and the new list
        // goes last.
        expected << "l11 Meetings #67BFA0";
        QVERIFY2(arrived(), qPrintable(tabs(bridge).join(", ") + " | " + storedTabs(page).join(", ")));

        QVERIFY(click(page, rowButton("l11", "renameList")));
        QVERIFY(typeNameAndEnter(page, "Team"));
        expected.last() = "l11 Team #67BFA0";
        QVERIFY2(arrived(), qPrintable(tabs(bridge).join(", ")));

        QVERIFY(click(page, rowButton("l11", "recolorList")));
        QVERIFY(click(page, "#listDialog .ld-swatch[data-color=\"#E58BA6\"]"));
        QVERIFY(click(page, "#listConfirm"));
        expected.last() = "l11 Team #E58BA6";
        QVERIFY2(arrived(), qPrintable(tabs(bridge).join(", ")));

        QVERIFY(click(page, rowButton("l11", "moveListUp")));
        // From index 3 to 2: the order is now work, l3, l11, l10.
        expected.move(3, 2);
        QVERIFY2(arrived(), qPrintable(tabs(bridge).join(", ")));

        // Deleting the card's list: its tasks go in front of the default list's,
        // and the card shows the default list.
        QVERIFY(click(page, rowButton("l3", "deleteList")));
        QVERIFY(click(page, "#listConfirm"));
        // l3 is still at index 1 after the move, leaving work, l11, l10.
        expected.removeAt(1);
        QVERIFY2(arrived(), qPrintable(tabs(bridge).join(", ")));
        // Waited for separately, since arrived() compares the tabs but not which list is active.
        QVERIFY(PageFixture::waitFor([&] { return bridge.model()->activeListKey() == "work"; }));
        QCOMPARE(storedTaskIds(page, "work"), QStringList({"t2", "t3", "t1"}));
        QCOMPARE(page.storedDocument().value("mainList").toString(), QStringLiteral("work"));
        QCOMPARE(page.storedDocument().value("win").toObject().value("listKey").toString(),
                 QStringLiteral("work"));
        // Two tasks moved from l3 plus the one already in work.
        QCOMPARE(bridge.model()->pendingCount(), 3);

        // The card's own next list takes the key after the page's.
        QCOMPARE(bridge.model()->createList("Garden", QString()), QString());
        QVERIFY(PageFixture::waitFor([&] { return storedTabs(page).size() == 4; }));
        // Takes only the first two fields, key and name; the call gave no colour, so none is
        // expected here.
        QCOMPARE(storedTabs(page).last().section(' ', 0, 1), QStringLiteral("l12 Garden"));
        // The opposite direction: a list made in the native model must also turn up in the page's
        // own state.
        QVERIFY(PageFixture::waitFor([&] {
            return page.eval("Object.keys(todoPage.state.lists).includes('l12')").toBool();
        }));
    }
};

TODO_WEBENGINE_TEST_MAIN(TestListsPage)
#include "tst_listspage.moc"
