// Pictures of the main window beside the card, from the real program pieces
// on the display: mainshots <folder>. First run, the frame with its More menu,
// the quick capture, and each view with its popovers and dialogs on a
// document with tasks from earlier days, in English and Chinese.

#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

namespace {

// Both shoot functions load this one address, so their pictures differ by the language and
// document given to launch, not by the page.
const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));
QString g_folder;
// A failed picture or page adds to this count and the run goes on; main turns a count above zero
// into exit code 1.
int g_failures = 0;

// Grabbing window 0 takes the whole primary screen, so the card lands in the picture with the main
// window, and so does anything else that covers them.
void save(const QString &name)
{
    // qWait keeps the event loop running, so a popover or dialog opened just before has 600 ms to
    // finish painting.
    QTest::qWait(600);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QStringLiteral("%1/%2.png").arg(g_folder, name);
    if (shot.isNull() || !shot.save(path)) {
        qWarning("could not save %s", qPrintable(path));
        ++g_failures;
        return;
    }
    qInfo("%s", qPrintable(path));
}

// Three lists with a few tasks a day over the last weeks, some done, some with priority.
QByteArray earlierDays(bool en)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 hour = 3600000;
    const char *names[3][2] = {{"工作", "Work"}, {"家", "Home"}, {"学习", "Study"}};
    const char *colors[3] = {"#FF7156", "#7C9BE8", "#67BFA0"};
    const char *keys[3] = {"work", "l1", "l2"};
    QJsonObject lists;
    QJsonArray tasks[3];
    for (int i = 0; i < 60; ++i) {
        // Three tasks a day, three hours apart: t1 is one hour old, t2 four, t3 seven, t4
        // twenty-five, and t60 is 19 days and 7 hours old.
        const qint64 created = now - (i / 3) * 24 * hour - (i % 3) * 3 * hour - hour;
        // The remainder that picks the list also picks the state, so the 20 tasks of "l1" are open
        // and the 40 in the other two lists are done.
        const bool done = i % 3 != 1;
        // Holds for i = 4, 16, 28, 40 and 52, which makes five priority tasks, again in "l1".
        const bool prio = !done && i % 4 == 0;
        tasks[i % 3].append(QJsonObject{
            {"id", QStringLiteral("t%1").arg(i + 1)},
            {"text", (en ? QStringLiteral("Task %1: reply to the supplier") : QStringLiteral("任务 %1：回复供应商")).arg(i + 1)},
            {"done", done}, {"prio", prio}, {"prioAt", prio ? QJsonValue(created) : QJsonValue()},
            {"createdAt", created}, {"completedAt", done ? QJsonValue(created + 2 * hour) : QJsonValue()}});
    }
    QJsonArray order;
    for (int k = 0; k < 3; ++k) {
        // lastUsed runs 3, 2, 1, and useTick below is one above the highest.
        lists.insert(QLatin1String(keys[k]), QJsonObject{{"key", keys[k]}, {"name", names[k][en ? 1 : 0]},
                                                          {"color", colors[k]}, {"lastUsed", 3 - k}, {"tasks", tasks[k]}});
        order.append(QLatin1String(keys[k]));
    }
    // The stored view and range are what the first picture of shootViews shows, since it is taken
    // before any click.
    const QJsonObject doc{{"lists", lists}, {"listOrder", order}, {"defaultList", "work"}, {"mainList", "work"},
                          {"useTick", 4}, {"welcomeDone", true}, {"view", "review"}, {"range", "week"},
                          {"rangeAnchor", now}};
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

bool pageUp(PageFixture &page)
{
    if (PageFixture::waitFor([&] {
            return page.eval("!!(window.todoPage && todoPage.book.stateHydrated)") == QJsonValue(true)
                && page.bridge().mainWindow()->opacity() == 1.0;
        }))
        return true;
    qWarning("the page did not come up");
    ++g_failures;
    return false;
}

// The selector goes into a single-quoted script string, so it must contain no single quote.
void click(PageFixture &page, const char *selector)
{
    page.eval(QStringLiteral("document.querySelector('%1').click()").arg(QLatin1String(selector)));
}

// Each view with what it opens: the review's range picker and filters, a
// report generated and read and its delete dialog, the lists and a list
// dialog, the settings.
void shootViews(const QString &language)
{
    PageFixture page(language);
    page.launch(earlierDays(language == QLatin1String("en")), kPage);
    if (!page.askForMain())
        return;
    page.bridge().showMainWindow();
    if (!pageUp(page))
        return;
    save(language + "-review-week");
    click(page, "#rvPeriod");
    save(language + "-review-picker");
    page.eval("todoPage.closePop()");
    click(page, "#rvFilter");
    save(language + "-review-filters");
    page.eval("todoPage.closePop()");
    click(page, "#rvReport");
    save(language + "-reports");
    click(page, ".rep-open");
    save(language + "-report-reading");
    click(page, "#repBack");
    click(page, ".rep-del");
    save(language + "-report-delete");
    // Closes the delete dialog without confirming it.
    page.eval("todoPage.closeModal()");
    click(page, "#navLists");
    save(language + "-lists");
    click(page, "#newListBtn");
    save(language + "-list-new");
    page.eval("todoPage.closeModal()");
    page.eval("todoPage.openDialog('settings', true)");
    save(language + "-settings");
}

void shoot(const QString &language)
{
    PageFixture page(language);
    // An empty document brings up the first-run page, which beginUse then leaves.
    page.launch({}, kPage);
    if (!pageUp(page))
        return;
    save(language + "-first-run");
    page.eval("document.getElementById('beginUse').click()");
    page.eval("document.getElementById('moreBtn').click()");
    save(language + "-more-menu");
    page.eval("todoPage.closePop()");
    page.eval("todoPage.openCapture()");
    // Setting value from a script fires no input event, so one is sent by hand for the page to
    // notice the text. The argument carries its own quotes.
    page.eval(QStringLiteral("(function(){var i=document.getElementById('captureInput');i.value=%1;"
                             "i.dispatchEvent(new Event('input',{bubbles:true}));return 1;})()")
                  .arg(language == QLatin1String("en") ? "'Book the train'" : "'订火车票'"));
    save(language + "-capture");
}

} // namespace

int main(int argc, char **argv)
{
    // Qt WebEngine needs part of its setup before the application object exists, hence the two
    // halves around it.
    webenginetest::prepareBeforeApplication();
    QApplication app(argc, argv);
    webenginetest::prepareAfterApplication();
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main-shots");
    QDir().mkpath(g_folder);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh")}) {
        shoot(language);
        shootViews(language);
    }
    return g_failures == 0 ? 0 : 1;
}
