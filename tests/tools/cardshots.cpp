// Renders the card in its forms and main states, in both languages, to PNG
// files: cardshots <folder>. The states are reached through the real model
// and scene, as a user would reach them.

#include "common/cardfixture.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <functional>

namespace {

// Clock times here are in milliseconds, so a minute is 60000 and kDay comes to 86400000. Both are
// qint64, so sums with nowMs() stay in 64 bits.
constexpr qint64 kMinute = 60000;
constexpr qint64 kDay = 24 * 60 * kMinute;

QString g_folder;
// Counts pictures that could not be saved. A form that is not reached in time only gives a warning
// and does not count here.
int g_failures = 0;

// Lets the scene settle before grabbing the window, so that the picture shows the state just set.
// The name is built from folder, language and state, such as card-shots/en-narrow.png, and the
// suffix selects the PNG format. A failure is counted and the run goes on to the next picture.
void save(CardFixture &f, const QString &language, const QString &name)
{
    f.settle(150);
    const QImage image = f.window()->grabWindow();
    const QString path = QStringLiteral("%1/%2-%3.png").arg(g_folder, language, name);
    if (image.isNull() || !image.save(path)) {
        qWarning("could not save %s", qPrintable(path));
        ++g_failures;
        return;
    }
    qInfo("%s", qPrintable(path));
}

// Yesterday's leftovers, today's tasks with a priority, steps and reminders,
// two finished ones, another list and a plan for later.
void fillBusy(CardFixture &f, bool english)
{
    OverlayController &m = f.model();
    auto pick = [english](const char *zh, const char *en) {
        return QString::fromUtf8(english ? en : zh);
    };
    // The three tasks below are added with the clock one day back. Moving it forward again and
    // calling dayTick() makes them yesterday's, which leftoverRows() relies on further down.
    f.clock().advance(-kDay);
    m.addTask(pick("整理上周的会议纪要", "Tidy last week's meeting notes"));
    m.addTask(pick("回复供应商的报价邮件", "Answer the supplier's quote"));
    m.addTask(pick("预约牙医", "Book the dentist"));
    f.clock().advance(kDay);
    m.dayTick();

    // These texts are kept in variables because the tasks are found again by their exact text.
    const QString contractText = pick("寄出合同", "Post the contract");
    const QString talkText = pick("准备周五的分享：写提纲、做幻灯片、彩排一次",
                                  "Prepare Friday's talk: outline, slides and one rehearsal");
    const QString callText = pick("给妈妈打电话", "Call Mum");
    const QString billsText = pick("交水电费", "Pay the bills");
    for (const QString &text : {contractText, talkText, pick("买牛奶和面包", "Buy milk and bread"),
                                callText, billsText})
        m.addTask(text);
    // Finds the id of a pending task by its text, or gives an empty string when no row matches.
    // The rows are read afresh on each call, so a task has to be looked up while it is still
    // pending, before it is ticked off.
    auto idOf = [&m](const QString &text) {
        for (const QVariant &row : m.pendingRows())
            if (row.toMap().value("text").toString() == text)
                return row.toMap().value("id").toString();
        return QString();
    };
    const QString talk = idOf(talkText);
    m.togglePrio(talk);
    m.addStep(talk, pick("写提纲", "Outline"));
    m.addStep(talk, pick("做幻灯片", "Slides"));
    m.addStep(talk, pick("彩排", "Rehearse"));
    // The rows are read again because the step ids exist only after the addStep() calls. Ticking
    // the first of the three steps shows the task partly done.
    for (const QVariant &row : m.pendingRows())
        if (row.toMap().value("id").toString() == talk)
            m.toggleStep(talk, row.toMap().value("steps").toList().first().toMap().value("id").toString());
    m.setRemind(idOf(callText), double(f.clock().nowMs() + 95 * kMinute));
    m.toggleTask(idOf(contractText));
    m.toggleTask(idOf(billsText));
    m.setCarryEnabled(true);
    // last() needs a non-empty list, hence the check before one leftover is shelved.
    const QVariantList left = m.leftoverRows();
    if (!left.isEmpty())
        m.setCarry(left.last().toMap().value("id").toString(), QStringLiteral("shelve"));
    m.addPlanTask(pick("体检", "Health check"), double(f.clock().nowMs() + kDay));
    m.addPlanTask(pick("季度复盘", "Quarter review"), double(f.clock().nowMs() + 9 * kDay));
    m.createList(pick("家里", "Home"), QStringLiteral("#67BFA0"));
    m.createList(pick("阅读", "Reading"), QStringLiteral("#7C9BE8"));
    // Ends on the work list whichever list was current after the two were created.
    m.switchList(QStringLiteral("work"));
    // Clears any message left by the actions above, so that it does not show in the first busy
    // picture.
    f.root()->setProperty("toastText", QString());
}

void waitForForm(CardFixture &f, const char *form)
{
    // Runs the event loop while waiting, so the change of form can proceed, for at most 3 seconds.
    // After a timeout the caller carries on and saves whatever form is showing.
    if (!QTest::qWaitFor([&] { return f.rootValue("mode").toString() == QLatin1String(form); }, 3000))
        qWarning("the card did not take the form %s", form);
}

void shootLanguage(const QString &language)
{
    // Any language other than "en" gets the Chinese task texts.
    const bool english = language == QLatin1String("en");
    {
        CardFixture f({}, -1, language);
        save(f, language, "expanded-empty");
    }
    // This one card serves all the pictures up to capsule-reminder, so tasks, reminders and clock
    // changes carry over from one to the next and the order matters.
    CardFixture f({}, -1, language);
    OverlayController &m = f.model();
    fillBusy(f, english);
    f.model().setDoneOpen(true);
    save(f, language, "expanded-busy");

    const QList<std::pair<QString, std::function<void()>>> states = {
        {"glance", [&] { f.root()->setProperty("glanceOpen", true); }},
        {"menu-more", [&] { f.call("openMenu", {1, f.rootValue("cardW").toReal() - 252, 33, QString()}); }},
        {"menu-lists", [&] { f.call("openMenu", {2, 150, 60, QString()}); }},
        {"menu-tab", [&] { f.call("openMenu", {3, 20, 60, QStringLiteral("work")}); }},
        {"menu-window", [&] { f.call("openContextAt"); }},
        {"dialog-new-list", [&] { f.call("openNewListDialog"); }},
        {"dialog-rename-list", [&] { f.call("openListDialog", {QStringLiteral("work"), QStringLiteral("rename")}); }},
        {"dialog-delete-list", [&] { f.call("openListDialog", {QStringLiteral("work"), QStringLiteral("delete")}); }},
        {"dialog-reminder", [&] {
             // first() needs a pending task; fillBusy() ticks off only two of the five it adds for
             // today.
             const QString id = f.model().pendingRows().first().toMap().value("id").toString();
             f.call("openRemind", {id, QString(), false});
         }},
        {"plan", [&] { f.call("openPlan"); }},
        {"plan-month-picker", [&] {
             // The loop below closes the plan after each state, so it is opened again here before
             // the chip is looked up.
             f.call("openPlan");
             if (QQuickItem *chip = f.find("planDateChip"))
                 f.click(chip);
         }},
        // The keys walk the more menu to a row, and the colour dialog to a swatch.
        {"menu-more-keys", [&] {
             f.call("openMenu", {1, f.rootValue("cardW").toReal() - 252, 33, QString()});
             // The menu has to be up before the keys are sent.
             f.settle();
             for (int i = 0; i < 8; ++i)
                 f.key(Qt::Key_Down);
         }},
        {"dialog-color-keys", [&] {
             f.call("openListDialog", {QStringLiteral("work"), QStringLiteral("recolor")});
             f.settle();
             for (int i = 0; i < 3; ++i)
                 f.key(Qt::Key_Tab);
         }},
        // A long task deleted: the quoted name goes to a line of its own.
        {"toast-deleted", [&] {
             const QString text = QString::fromUtf8(english ? "Prepare Friday's talk with the whole team"
                                                            : "准备周五全组的分享提纲和幻灯片");
             m.addTask(text);
             for (const QVariant &row : m.pendingRows())
                 if (row.toMap().value("text").toString() == text)
                     m.deleteTask(row.toMap().value("id").toString());
         }},
    };
    for (const auto &state : states) {
        state.second();
        save(f, language, state.first);
        // Every state is followed by the same closing calls, whichever of them it needs, so a new
        // state needs no clean-up of its own as long as these cover what it opens.
        for (const char *close : {"closePlan", "closeRemind", "closeDialog", "closeMenus"})
            f.call(close);
        f.root()->setProperty("glanceOpen", false);
        f.root()->setProperty("toastText", QString());
    }

    f.model().expand();
    f.model().collapseToNarrow();
    waitForForm(f, "narrow");
    save(f, language, "narrow");
    // The reminder is set 2 minutes ahead and the clock then moves 3, so it is a minute overdue
    // when dayTick() runs.
    f.model().setRemind(f.model().pendingRows().first().toMap().value("id").toString(),
                        double(f.clock().nowMs() + 2 * kMinute));
    f.clock().advance(3 * kMinute);
    f.model().dayTick();
    save(f, language, "narrow-reminder");

    // Goes back to the expanded form and waits for it, so that the capsule is reached from a
    // finished change.
    f.model().expand();
    waitForForm(f, "expanded");
    f.model().setCapsuleEnabled(true);
    f.model().collapse();
    waitForForm(f, "capsule");
    save(f, language, "capsule");
    // The time is taken from the clock as already moved on, so this reminder too lies ahead when
    // set and is overdue after the next advance.
    f.model().setRemind(f.model().pendingRows().first().toMap().value("id").toString(),
                        double(f.clock().nowMs() + 2 * kMinute));
    f.clock().advance(3 * kMinute);
    f.model().dayTick();
    save(f, language, "capsule-reminder");

    // More open tasks than the badge counts.
    CardFixture many({}, -1, language);
    for (int i = 1; i <= 120; ++i)
        many.model().addTask(QStringLiteral("%1").arg(i));
    many.model().setCapsuleEnabled(true);
    many.model().collapse();
    waitForForm(many, "capsule");
    save(many, language, "capsule-many");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Without an argument the pictures go to card-shots under the current directory.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("card-shots");
    QDir().mkpath(g_folder);
    shootLanguage(QStringLiteral("en"));
    shootLanguage(QStringLiteral("zh"));
    // Gives 1 for any number of failures, since a raw count could wrap to 0 as an exit status, as
    // 256 does on Unix.
    return g_failures == 0 ? 0 : 1;
}
