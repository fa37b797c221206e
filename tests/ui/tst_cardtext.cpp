// Texts a user typed or a document brought are drawn as written in every part
// of the card: through the real card, window and model. Markup in them is
// neither read (no tags, no entities) nor followed (no image is fetched).

#include "common/cardfixture.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

using testdocs::kHour;
using testdocs::makeTask;
constexpr qint64 kMinute = 60000;
constexpr qint64 kDay = 24 * kHour;

qint64 now()
{
    return testdocs::defaultNow();   // Wednesday 2026-03-11 10:00
}

// Records the first line of every request made to it on 127.0.0.1 and
// answers each with "not found".
class RequestLog : public QObject
{
public:
    RequestLog()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->canReadLine())
                        return;
                    m_requests << QString::fromLatin1(socket->readLine().trimmed());
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(name);
    }
    QStringList requests() const { return m_requests; }
    bool listening() const { return m_server.isListening(); }

private:
    QTcpServer m_server;
    QStringList m_requests;
};

// The texts of the document below: each carries tags, entities and an image
// of the request log.
struct Texts
{
    explicit Texts(const RequestLog &log)
    {
        const auto img = [&log](const char *name) {
            return QStringLiteral(" <img src=\"%1\">").arg(log.url(QLatin1String(name)));
        };
        work = "Work <b>w</b> &amp;" + img("list.png");
        home = "Home <h1>h</h1> &lt;x&gt;" + img("home.png");
        task = "Task <b>b</b> &amp;" + img("task.png");
        step = "Step <u>u</u> &gt;" + img("step.png");
        done = "Done <i>d</i> &amp;" + img("done.png");
        doneStep = "Done step <s>s</s>" + img("donestep.png");
        leftover = "Left <b>over</b> &#65;" + img("left.png");
        yesterday = "Yesterday <h2>y</h2>" + img("yesterday.png");
        yesterdayStep = "Y step <big>s</big> &nbsp;" + img("ystep.png");
        plan = "Plan <b>p</b> &amp;" + img("plan.png");
    }
    QString work, home, task, step, done, doneStep, leftover, yesterday, yesterdayStep, plan;
};

QJsonObject step(const QString &id, const QString &text, bool done)
{
    return {{"id", id}, {"text", text}, {"done", done}, {"createdAt", double(now() - kHour)}};
}

// "work" (active) with a task of today with a step and a reminder, a task
// done today with a step, a leftover of yesterday, a task finished yesterday
// with a step and a plan for tomorrow; "l1" beside it.
QByteArray markedDocument(const Texts &t)
{
    const QJsonArray work{
        makeTask("t1", t.task, {{"remindAt", double(now() + 5 * kMinute)}}),
        makeTask("d1", t.done, {{"done", true}, {"completedAt", double(now() - kHour / 2)}}),
        makeTask("l1t", t.leftover, {{"createdAt", double(now() - kDay)}}),
        makeTask("y1", t.yesterday, {{"createdAt", double(now() - 2 * kDay)},
                                     {"done", true},
                                     {"completedAt", double(now() - kDay)}}),
        makeTask("p1", t.plan, {{"planOn", double(CardFixture::localMs(2026, 3, 12, 0, 0))}}),
    };
    const QJsonObject lists{
        {"work", QJsonObject{{"key", "work"}, {"name", t.work}, {"color", "#FF7156"},
                             {"lastUsed", 2}, {"tasks", work}}},
        {"l1", QJsonObject{{"key", "l1"}, {"name", t.home}, {"color", "#7C9BE8"},
                           {"lastUsed", 1}, {"tasks", QJsonArray{}}}}};
    const QJsonObject steps{{"t1", QJsonArray{step("s1", t.step, false)}},
                            {"d1", QJsonArray{step("s2", t.doneStep, true)}},
                            {"y1", QJsonArray{step("s3", t.yesterdayStep, false)}}};
    return QJsonDocument(QJsonObject{{"lists", lists},
                                     {"listOrder", QJsonArray{"work", "l1"}},
                                     {"activeList", "work"},
                                     {"win", QJsonObject{{"listKey", "work"}}},
                                     {"carryEnabled", true},
                                     {"steps", steps}})
        .toJson(QJsonDocument::Compact);
}

void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible())
        return;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
        out << item;
    for (QQuickItem *child : item->childItems())
        collectTexts(child, out);
}

// The shown text items of the card (its labels and multi-line editors).
QList<QQuickItem *> shownTexts(const CardFixture &f)
{
    QList<QQuickItem *> out;
    collectTexts(f.window()->contentItem(), out);
    return out;
}

// Why the text item does not draw its text as written (empty when it does):
// plain format, and as wide as its characters in its font.
QString notAsWritten(QQuickItem *item)
{
    const QString text = item->property("text").toString();
    if (item->property("textFormat").toInt() != Qt::PlainText)
        return QStringLiteral("format %1: %2").arg(item->property("textFormat").toInt()).arg(text);
    const QFontMetricsF metrics(item->property("font").value<QFont>());
    qreal width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    if (qAbs(item->implicitWidth() - width) > 1.5)
        return QStringLiteral("%1 wide instead of %2: %3").arg(item->implicitWidth()).arg(width).arg(text);
    return {};
}

// The shown text items inside the items named `inside` whose text holds `text`.
QList<QQuickItem *> textsHolding(const CardFixture &f, const QString &inside, const QString &text)
{
    QList<QQuickItem *> out;
    for (QQuickItem *part : f.findAll(inside)) {
        QList<QQuickItem *> texts;
        collectTexts(part, texts);
        for (QQuickItem *item : texts)
            if (item->property("text").toString().contains(text) && !out.contains(item))
                out << item;
    }
    return out;
}

void fireReminder(CardFixture &f)
{
    f.clock().advance(6 * kMinute);
    f.model().dayTick();
    f.settle();
}

// Brings the card to where the surface shows.
void show(CardFixture &f, const QString &surface)
{
    if (surface == "done row" || surface == "done step") {
        f.model().setDoneOpen(true);
        f.settle();
        if (surface == "done step")
            f.click(f.find("doneTextArea", f.findWith("doneRow", "taskId", "d1")));
    } else if (surface == "all lists menu") {
        f.call("openMenu", {2, 200, 70, QString()});
    } else if (surface == "tab menu") {
        f.call("openMenu", {3, 80, 57, QStringLiteral("work")});
    } else if (surface == "window menu") {
        f.click(f.find("headerDrag"), Qt::RightButton);
    } else if (surface == "list dialog") {
        f.call("openListDialog", {QStringLiteral("work"), QStringLiteral("delete")});
    } else if (surface == "toast") {
        fireReminder(f);
    } else if (surface == "narrow bar" || surface == "reminder alert") {
        f.model().collapseToNarrow();
        f.waitForForm("narrow");
        if (surface == "reminder alert")
            fireReminder(f);
    } else if (surface.startsWith("glance")) {
        f.click(f.find("glanceButton"));
        if (surface == "glance steps")
            f.click(f.find("glanceToggle", f.findWith("glanceRow", "text", f.task("y1").value("text").toString())));
    } else if (surface == "plan panel") {
        f.click(f.find("planButton"));
    }
    f.settle();
}

} // namespace

class TestCardText : public QObject
{
    Q_OBJECT
private slots:
    void typedTaskDrawnAsTyped();
    void everySurfaceDrawsPlain_data();
    void everySurfaceDrawsPlain();
    void documentImagesAreNotFetched();
    void everyLayerDrawsPlain();
};

// Typed with real keys into the card's input: stored, drawn and edited as typed.
void TestCardText::typedTaskDrawnAsTyped()
{
    CardFixture f;
    const QString typed = QStringLiteral("a <b>b</b> &amp;");
    f.click(f.find("inputRow"));
    f.type(typed);
    f.key(Qt::Key_Return);

    const QVariantList rows = f.model().pendingRows();
    QCOMPARE(rows.size(), 1);
    const QString id = rows.first().toMap().value("id").toString();
    QCOMPARE(f.task(id).value("text").toString(), typed);
    QQuickItem *row = f.findWith("taskRow", "taskId", id);
    QVERIFY(row);
    QQuickItem *title = f.find("taskTitle", row);
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), typed);
    QCOMPARE(notAsWritten(title), QString());

    // Its editor holds the characters, not a rendering of them, and saving
    // it changes nothing.
    f.click(title);
    QQuickItem *editor = f.find("taskTitleEditor", row);
    QVERIFY(editor);
    QCOMPARE(editor->property("text").toString(), typed);
    QCOMPARE(editor->property("textFormat").toInt(), int(Qt::PlainText));
    f.key(Qt::Key_Return);
    QCOMPARE(f.task(id).value("text").toString(), typed);
    QCOMPARE(notAsWritten(f.find("taskTitle", row)), QString());
}

void TestCardText::everySurfaceDrawsPlain_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QString>("inside");      // the item holding the text
    QTest::addColumn<QString>("textOf");      // which text of the document it shows

    QTest::newRow("task row") << "task row" << "taskRow" << "task";
    QTest::newRow("step") << "step" << "stepRow" << "step";
    QTest::newRow("done row") << "done row" << "doneRow" << "done";
    QTest::newRow("done row's step") << "done step" << "doneStepRow" << "doneStep";
    QTest::newRow("leftover") << "leftover" << "leftoverRow" << "leftover";
    QTest::newRow("header") << "header" << "header" << "work";
    QTest::newRow("list tab") << "list tab" << "tab" << "home";
    QTest::newRow("all lists menu") << "all lists menu" << "listsMenu" << "home";
    QTest::newRow("tab menu") << "tab menu" << "tabMenu" << "work";
    QTest::newRow("window menu") << "window menu" << "windowMenu" << "work";
    QTest::newRow("list dialog") << "list dialog" << "listDialog" << "work";
    QTest::newRow("toast") << "toast" << "toast" << "task";
    QTest::newRow("narrow bar") << "narrow bar" << "narrowBar" << "work";
    QTest::newRow("reminder alert") << "reminder alert" << "narrowAlert" << "task";
    QTest::newRow("glance, finished yesterday") << "glance" << "glanceRow" << "yesterday";
    QTest::newRow("glance, left over") << "glance" << "glanceRow" << "leftover";
    QTest::newRow("glance, today") << "glance" << "glanceRow" << "task";
    QTest::newRow("glance steps") << "glance steps" << "glanceStepRow" << "yesterdayStep";
    QTest::newRow("plan panel") << "plan panel" << "planRow" << "plan";
    QTest::newRow("plan panel, list name") << "plan panel" << "planRow" << "work";
}

void TestCardText::everySurfaceDrawsPlain()
{
    QFETCH(QString, surface);
    QFETCH(QString, inside);
    QFETCH(QString, textOf);
    RequestLog log;
    const Texts texts(log);
    CardFixture f(markedDocument(texts));
    show(f, surface);

    const QHash<QString, QString> byName{
        {"work", texts.work}, {"home", texts.home}, {"task", texts.task}, {"step", texts.step},
        {"done", texts.done}, {"doneStep", texts.doneStep}, {"leftover", texts.leftover},
        {"yesterday", texts.yesterday}, {"yesterdayStep", texts.yesterdayStep}, {"plan", texts.plan}};
    const QList<QQuickItem *> found = textsHolding(f, inside, byName.value(textOf));
    QVERIFY2(!found.isEmpty(), qPrintable(surface + ": no text shows " + byName.value(textOf)));
    for (QQuickItem *item : found)
        QCOMPARE(notAsWritten(item), QString());

    // Nothing else shown reads markup either.
    for (QQuickItem *item : shownTexts(f))
        QVERIFY2(item->property("textFormat").toInt() == Qt::PlainText,
                 qPrintable(QString("%1 (%2): %3").arg(item->metaObject()->className(),
                                                      item->objectName(),
                                                      item->property("text").toString())));
}

// A document's image tags shown in every form of the card make no request;
// an image the scene really loads from the same server does.
void TestCardText::documentImagesAreNotFetched()
{
    RequestLog log;
    QVERIFY(log.listening());
    const Texts texts(log);
    CardFixture f(markedDocument(texts));
    f.model().setDoneOpen(true);
    f.settle();
    f.click(f.find("doneTextArea", f.findWith("doneRow", "taskId", "d1")));
    fireReminder(f);   // a toast on the expanded card
    for (const char *surface : {"glance steps", "plan panel"}) {
        show(f, surface);
        f.key(Qt::Key_Escape);
    }
    f.model().collapseToNarrow();
    QVERIFY(f.waitForForm("narrow"));
    f.model().setRemind("t1", double(f.clock().nowMs() + 5 * kMinute));
    fireReminder(f);   // the bar's alert
    f.model().setCapsuleEnabled(true);
    f.model().collapse();
    QVERIFY(f.waitForForm("capsule"));

    // The control request comes after anything the texts would have asked for.
    QQmlComponent component(qmlEngine(f.root()));
    component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }")
                          .arg(log.url("control.png"))
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> control(component.create());
    QVERIFY2(control, qPrintable(component.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(log.requests().contains("GET /control.png HTTP/1.1"), 5000);
    f.settle();
    QCOMPARE(log.requests(), QStringList{"GET /control.png HTTP/1.1"});
}

// The card's own texts take the same way, so that no text of any layer, the
// user's or not, is read as markup.
void TestCardText::everyLayerDrawsPlain()
{
    CardFixture f(testdocs::workDocument({makeTask("t1", "Call Ann")}));
    const auto allPlain = [&f](const QString &layer) {
        const QList<QQuickItem *> texts = shownTexts(f);
        if (texts.isEmpty())
            return layer + ": no text shown";
        for (QQuickItem *item : texts)
            if (item->property("textFormat").toInt() != Qt::PlainText)
                return layer + ": " + item->property("text").toString();
        return QString();
    };
    QCOMPARE(allPlain("list"), QString());
    f.click(f.find("moreButton"));
    QCOMPARE(allPlain("more menu"), QString());
    f.key(Qt::Key_Escape);
    f.click(f.find("newListButton"));
    QCOMPARE(allPlain("new list dialog"), QString());
    f.key(Qt::Key_Escape);
    f.call("openRemind", {QStringLiteral("t1"), QString(), false});
    QCOMPARE(allPlain("reminder dialog"), QString());
    f.key(Qt::Key_Escape);
    f.click(f.find("planButton"));
    f.click(f.find("planDateChip"));
    QVERIFY(f.find("monthPicker"));
    QCOMPARE(allPlain("month picker"), QString());
    f.key(Qt::Key_Escape);
    f.key(Qt::Key_Escape);
    f.model().deleteTask("t1");
    f.settle();
    QVERIFY(f.find("emptyHint"));
    QVERIFY(f.find("toastUndo"));
    QCOMPARE(allPlain("empty list with its undo toast"), QString());
    f.model().setCapsuleEnabled(true);
    f.model().collapse();
    QVERIFY(f.waitForForm("capsule"));
    QCOMPARE(allPlain("capsule"), QString());
}

QTEST_MAIN(TestCardText)
#include "tst_cardtext.moc"
