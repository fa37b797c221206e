// The Review view of the program's own page in the real main window beside
// the real card, with the real controller and store: a task marked done in
// the review with a real click is done on the card and in data.json.

#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));

// Two open tasks of the main list "work", made a minute ago; the review is on
// their period, whatever the clock does meanwhile.
QByteArray reviewStart(const QString &range)
{
    const double made = double(QDateTime::currentMSecsSinceEpoch() - 60000);
    QJsonArray tasks;
    for (int i = 1; i <= 2; ++i)
        tasks.append(QJsonObject{{"id", QStringLiteral("t%1").arg(i)},
                                 {"text", QStringLiteral("Review me %1").arg(i)},
                                 {"done", false}, {"prio", false}, {"createdAt", made + i}});
    const QJsonObject work{{"key", "work"}, {"name", "Work"}, {"color", "#FF7156"},
                           {"lastUsed", 1}, {"tasks", tasks}};
    return QJsonDocument(QJsonObject{{"lists", QJsonObject{{"work", work}}},
                                     {"listOrder", QJsonArray{"work"}},
                                     {"defaultList", "work"}, {"mainList", "work"},
                                     {"useTick", 2}, {"welcomeDone", true}, {"view", "review"},
                                     {"range", range}, {"rangeAnchor", made}})
        .toJson(QJsonDocument::Compact);
}

bool rowsHold(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows)
        if (row.toMap().value("id").toString() == id)
            return true;
    return false;
}

QJsonObject storedTask(PageFixture &page, const QString &id)
{
    const QJsonArray tasks = page.storedDocument()
                                 .value("lists").toObject().value("work").toObject()
                                 .value("tasks").toArray();
    for (const QJsonValue &t : tasks)
        if (t.toObject().value("id").toString() == id)
            return t.toObject();
    return {};
}

} // namespace

class TestReviewPage : public QObject
{
    Q_OBJECT
private slots:
    void doneInTheReviewIsDoneOnTheCardAndInTheFile_data();
    void doneInTheReviewIsDoneOnTheCardAndInTheFile();
};

void TestReviewPage::doneInTheReviewIsDoneOnTheCardAndInTheFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("label");
    QTest::newRow("English, a day") << "en" << "day" << "Not done";
    QTest::newRow("Chinese, a week") << "zh" << "week" << QStringLiteral("未完成");
}

void TestReviewPage::doneInTheReviewIsDoneOnTheCardAndInTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, range);
    QFETCH(QString, label);
    PageFixture page(language);
    page.launch(reviewStart(range), kPage);
    QVERIFY(page.askForMain());
    QVERIFY(page.waitForRealPage());
    OverlayController *card = page.bridge().model();
    QVERIFY(rowsHold(card->pendingRows(), "t2"));

    page.bridge().showWindow(Surface::Main);
    MainWindowView *window = page.mainWindow();
    QVERIFY(PageFixture::waitFor([&] { return window->isVisible() && window->opacity() > 0.99; }));
    const QString button = QStringLiteral("document.querySelector('.tl-undone[data-id=\"t2\"]')");
    QVERIFY(PageFixture::waitFor([&] { return page.eval(button + "!==null").toBool(); }));
    QCOMPARE(page.eval(button + ".textContent").toString(), label);

    // Where the button is on the window: page pixels from the web view's corner.
    const QJsonObject box = page.eval("(function(){var r=" + button + ".getBoundingClientRect();"
                                      "return {x:r.left+r.width/2,y:r.top+r.height/2};})()")
                                .toObject();
    QObject *view = page.webView();
    QVERIFY(view);
    const QPointF origin(view->property("x").toDouble(), view->property("y").toDouble());
    const QPoint at = (origin + QPointF(box.value("x").toDouble(), box.value("y").toDouble())).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, at);

    // The card takes it within one sync; the file holds it.
    QVERIFY(PageFixture::waitFor([&] {
        return rowsHold(card->doneRows(), "t2") && !rowsHold(card->pendingRows(), "t2");
    }));
    QVERIFY(rowsHold(card->pendingRows(), "t1"));
    QVERIFY(PageFixture::waitFor([&] { return storedTask(page, "t2").value("done").toBool(); }));
    const QJsonObject stored = storedTask(page, "t2");
    QVERIFY(stored.value("completedAt").toDouble() > stored.value("createdAt").toDouble());
    QCOMPARE(storedTask(page, "t1").value("done"), QJsonValue(false));
    // The page shows it done, among the review's done rows.
    QVERIFY(page.eval("!!document.querySelector('.tl-row.is-done[data-id=\"t2\"]')").toBool());
}

TODO_WEBENGINE_TEST_MAIN(TestReviewPage)
#include "tst_reviewpage.moc"
