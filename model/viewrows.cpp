#include "viewrows.h"

#include "dayrules.h"
#include "documentrules.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QVariantMap>

#include <algorithm>
#include <vector>

namespace viewrows {

namespace {

const QLatin1String kLists("lists");
const QLatin1String kTasks("tasks");
const QLatin1String kSteps("steps");
const QLatin1String kId("id");
const QLatin1String kText("text");
const QLatin1String kDone("done");
const QLatin1String kPrio("prio");
const QLatin1String kPrioAt("prioAt");
const QLatin1String kName("name");
const QLatin1String kColor("color");
const QLatin1String kCreatedAt("createdAt");
const QLatin1String kRemindAt("remindAt");
const QLatin1String kRemindedAt("remindedAt");

QString defaultColor()
{
    return QString::fromLatin1(docrules::kDefaultColor);
}

// A list's colour, or the default when it has none.
QString colorOf(const QJsonObject &list)
{
    const QString color = list.value(kColor).toString();
    return color.isEmpty() ? defaultColor() : color;
}

QString text(bool english, const char *chinese, const char *englishText)
{
    return QString::fromUtf8(english ? englishText : chinese);
}

// Local "HH:mm" of a moment, without parsing a format string per row.
QString clockText(qint64 ms)
{
    const QTime t = QDateTime::fromMSecsSinceEpoch(ms).time();
    const QChar out[5] = {QChar(u'0' + t.hour() / 10), QChar(u'0' + t.hour() % 10), QChar(u':'),
                          QChar(u'0' + t.minute() / 10), QChar(u'0' + t.minute() % 10)};
    return QString(out, 5);
}

// Local day starts of creation times. Many tasks share a creation date, so
// each date is turned into its midnight once per rebuild.
class DayStarts
{
public:
    qint64 of(qint64 ms)
    {
        const QDate date = QDateTime::fromMSecsSinceEpoch(ms).date();
        const auto it = m_starts.constFind(date.toJulianDay());
        if (it != m_starts.constEnd())
            return it.value();
        const qint64 start = date.startOfDay().toMSecsSinceEpoch();
        m_starts.insert(date.toJulianDay(), start);
        return start;
    }

private:
    QHash<qint64, qint64> m_starts;
};

QString ageText(qint64 createdAt, const dayrules::Day &day, bool english, DayStarts &starts)
{
    if (createdAt <= 0 || createdAt >= day.today0)
        return {};
    const qint64 days = qRound64(double(day.today0 - starts.of(createdAt)) / dayrules::kDayMs);
    if (days <= 1)
        return text(english, "昨天", "Yesterday");
    return english ? QStringLiteral("%1d ago").arg(days)
                   : QStringLiteral("%1 天前").arg(days);
}

// The steps of one task as the rows carry them.
struct StepSummary
{
    QVariantList steps;
    int done = 0;
};

StepSummary stepsOf(const QJsonObject &allSteps, const QString &taskId)
{
    StepSummary summary;
    if (allSteps.isEmpty())
        return summary;
    const QJsonValue value = allSteps.value(taskId);
    if (!value.isArray())
        return summary;
    const QJsonArray array = value.toArray();
    summary.steps.reserve(array.size());
    for (const QJsonValue &v : array) {
        if (!v.isObject())
            continue;
        const QJsonObject step = v.toObject();
        const bool done = step.value(kDone).toBool();
        summary.done += done ? 1 : 0;
        summary.steps.append(QVariantMap{{QStringLiteral("id"), step.value(kId).toString()},
                                         {QStringLiteral("text"), step.value(kText).toString()},
                                         {QStringLiteral("done"), done}});
    }
    return summary;
}

void putSteps(QVariantMap &row, const StepSummary &s)
{
    row.insert(QStringLiteral("steps"), s.steps);
    row.insert(QStringLiteral("stepDone"), s.done);
    row.insert(QStringLiteral("stepTotal"), int(s.steps.size()));
}

QVariantMap taskRow(const QJsonObject &task, const QString &id)
{
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("text"), task.value(kText).toString()},
                       {QStringLiteral("prio"), task.value(kPrio).toBool()}};
}

// A row with the key it is sorted by; the sorts below are stable.
struct Keyed
{
    qint64 key = 0;
    qint64 second = 0;
    QVariantMap row;
};

QVariantList rowsOf(std::vector<Keyed> &keyed)
{
    QVariantList rows;
    rows.reserve(int(keyed.size()));
    for (Keyed &k : keyed)
        rows.append(std::move(k.row));
    return rows;
}

void sortAscending(std::vector<Keyed> &keyed)
{
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        return a.key != b.key ? a.key < b.key : a.second < b.second;
    });
}

const char *const kWeekdaysZh[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

QString planDayText(const QDate &date, bool english)
{
    if (english)
        return QLocale::c().toString(date, QStringLiteral("MMM d"));
    return QStringLiteral("%1月%2日 %3")
        .arg(date.month())
        .arg(date.day())
        .arg(QString::fromUtf8(kWeekdaysZh[date.dayOfWeek() - 1]));
}

// The plan rows of all lists, grouped by day.
struct Plans
{
    std::vector<Keyed> tomorrow, week, later;

    void add(const QJsonObject &task, const dayrules::Marks &m, const QString &listName,
             const QString &color, const dayrules::Day &day, bool english)
    {
        const QDate date = QDateTime::fromMSecsSinceEpoch(m.planOn()).date();
        const qint64 start = date.startOfDay().toMSecsSinceEpoch();
        const qint64 createdAt = m.createdAt();
        QVariantMap row = taskRow(task, task.value(kId).toString());
        row.insert(QStringLiteral("day"), start);
        row.insert(QStringLiteral("createdAt"), createdAt);
        row.insert(QStringLiteral("dayText"), planDayText(date, english));
        row.insert(QStringLiteral("listName"), listName);
        row.insert(QStringLiteral("color"), color);
        std::vector<Keyed> &group = start == day.tomorrow0 ? tomorrow
                                    : start < day.weekEnd  ? week
                                                           : later;
        group.push_back({start, createdAt, std::move(row)});
    }
};

QString glanceState(const dayrules::Marks &m, const dayrules::Day &day, bool english,
                    QString *status)
{
    if (dayrules::doneToday(m, day)) {
        *status = (english ? QStringLiteral("Finished %1") : QStringLiteral("今晨补完 %1"))
                      .arg(clockText(m.completedAt()));
        return QStringLiteral("finished");
    }
    if (dayrules::carriedToday(m, day)) {
        *status = text(english, "已带到今天", "Carried to today");
        return QStringLiteral("carried");
    }
    if (dayrules::deferredToday(m, day)) {
        *status = text(english, "已搁置", "Set aside");
        return QStringLiteral("deferred");
    }
    *status = text(english, "仍在待办", "Still open");
    return QStringLiteral("open");
}

// The active list's rows: every set of the card that looks at one list only.
struct ActiveRows
{
    std::vector<Keyed> pending;   // key: priority first; second: prioAt
    QVariantList glanceToday;     // built after pending is sorted
    QVariantList leftover;
    QVariantList done;
    std::vector<Keyed> glanceDone;
    std::vector<Keyed> glanceLeft;
};

void addActiveTask(ActiveRows &rows, const QJsonObject &task, const dayrules::Marks &m,
                   bool pending, const QJsonObject &allSteps, const dayrules::Day &day,
                   bool english, bool carryEnabled, DayStarts &starts)
{
    const bool leftover = carryEnabled && dayrules::isLeftover(m, day);
    const bool doneToday = dayrules::doneToday(m, day);
    const bool doneYesterday = !doneToday && dayrules::doneYesterday(m, day);
    const bool glanceLeft = dayrules::glanceLeftOver(m, day);
    if (!pending && !leftover && !doneToday && !doneYesterday && !glanceLeft)
        return;

    const QString id = task.value(kId).toString();
    const QVariantMap base = taskRow(task, id);
    const StepSummary steps = (pending || doneToday || doneYesterday || glanceLeft)
        ? stepsOf(allSteps, id)
        : StepSummary();
    const qint64 createdAt = m.createdAt();

    if (pending) {
        QVariantMap row = base;
        row.insert(QStringLiteral("carried"), dayrules::carriedToday(m, day));
        row.insert(QStringLiteral("age"), ageText(createdAt, day, english, starts));
        putSteps(row, steps);
        const qint64 remindAt = dayrules::stamp(task, kRemindAt);
        if (remindAt > 0 && remindAt >= day.today0) {
            row.insert(QStringLiteral("remindAt"), remindAt);
            row.insert(QStringLiteral("remindText"), clockText(remindAt));
            row.insert(QStringLiteral("remindFired"), dayrules::stamp(task, kRemindedAt) > 0);
        }
        // Priority rows first, newest mark first; the rest keep document order.
        const bool prio = task.value(kPrio).toBool();
        rows.pending.push_back({prio ? 0 : 1, prio ? -dayrules::stamp(task, kPrioAt) : 0,
                                std::move(row)});
    }
    if (leftover) {
        QVariantMap row = base;
        row.insert(QStringLiteral("deferred"), dayrules::deferredToday(m, day));
        row.insert(QStringLiteral("age"), ageText(createdAt, day, english, starts));
        rows.leftover.append(row);
    }
    if (doneToday || doneYesterday) {
        QVariantMap row = base;
        const qint64 completedAt = m.completedAt();
        row.insert(QStringLiteral("time"), clockText(completedAt));
        putSteps(row, steps);
        if (doneToday)
            rows.done.append(row);
        else
            rows.glanceDone.push_back({completedAt, 0, std::move(row)});
    }
    if (glanceLeft) {
        QVariantMap row = base;
        QString status;
        row.insert(QStringLiteral("state"), glanceState(m, day, english, &status));
        row.insert(QStringLiteral("status"), status);
        putSteps(row, steps);
        rows.glanceLeft.push_back({createdAt, 0, std::move(row)});
    }
}

// Glance "today" rows: the pending tasks, in their order, with the keys the glance reads.
QVariantList glanceTodayRows(const QVariantList &pending)
{
    static const QStringList keys = {QStringLiteral("id"),    QStringLiteral("text"),
                                     QStringLiteral("prio"),  QStringLiteral("carried"),
                                     QStringLiteral("steps"), QStringLiteral("stepDone"),
                                     QStringLiteral("stepTotal")};
    QVariantList rows;
    rows.reserve(pending.size());
    for (const QVariant &v : pending) {
        const QVariantMap source = v.toMap();
        QVariantMap row;
        for (const QString &key : keys)
            row.insert(key, source.value(key));
        rows.append(row);
    }
    return rows;
}

void fillHints(ViewState &view, bool english)
{
    if (view.pendingRows.isEmpty()) {
        if (view.carryCount < 1) {
            view.emptyHint = text(english, "都清空了", "All clear");
            view.emptySubHint = text(english, "记一件下一件事，回车即可",
                                     "Add the next thing and press Enter");
        } else {
            view.emptyHint = text(english, "今天还没安排", "Nothing planned yet");
            view.emptySubHint = text(english, "遗留项可以先继续或搁置",
                                     "Keep or set aside leftovers first");
        }
    }
    view.inputPlaceholder = text(english, "添加任务，回车保存", "Add a task, press Enter");
}

} // namespace

ViewState build(const QJsonObject &doc, const dayrules::Day &day, bool english)
{
    ViewState view;
    view.carryEnabled = doc.value(QLatin1String("carryEnabled")).toBool();

    const QJsonObject lists = doc.value(kLists).toObject();
    if (lists.isEmpty()) {
        view.taskFontPx = 14;
        fillHints(view, english);
        return view;
    }

    const QStringList order = docrules::orderedListKeys(doc);
    const QString activeKey = docrules::activeListKey(doc);
    const QJsonObject active = lists.value(activeKey).toObject();
    view.activeListKey = activeKey;
    view.activeListName = active.value(kName).toString();
    view.activeListColor = colorOf(active);
    view.doneOpen = doc.value(QLatin1String("doneOpen")).toObject().value(activeKey).toBool();

    const QString fontSize = docrules::win(doc).value(QLatin1String("fontSize")).toString();
    if (fontSize == QLatin1String("lg") || fontSize == QLatin1String("xl"))
        view.fontSize = fontSize;
    view.taskFontPx = fontSize == QLatin1String("lg") ? 15 : fontSize == QLatin1String("xl") ? 16 : 14;

    const QJsonObject allSteps = doc.value(kSteps).toObject();
    DayStarts starts;
    ActiveRows rows;
    Plans plans;
    view.tabs.reserve(order.size());

    // One pass over every task of every list: tab counts and plans look at
    // all lists, the other sets only at the active one.
    for (const QString &key : order) {
        const QJsonObject list = lists.value(key).toObject();
        const bool isActive = key == activeKey;
        const QString name = list.value(kName).toString();
        const QString color = colorOf(list);
        int todayCount = 0;
        for (const QJsonValue &value : list.value(kTasks).toArray()) {
            if (!value.isObject())
                continue;
            const QJsonObject task = value.toObject();
            const dayrules::Marks marks(task);
            const bool pending = dayrules::inTodayList(marks, day);
            todayCount += pending ? 1 : 0;
            if (!pending && dayrules::isPlan(marks, day))
                plans.add(task, marks, name, color, day, english);
            if (isActive)
                addActiveTask(rows, task, marks, pending, allSteps, day, english,
                              view.carryEnabled, starts);
        }
        view.tabs.append(QVariantMap{{QStringLiteral("key"), key},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("color"), color},
                                     {QStringLiteral("active"), isActive},
                                     {QStringLiteral("count"), todayCount}});
    }

    sortAscending(rows.pending);
    view.pendingRows = rowsOf(rows.pending);
    view.pendingCount = view.pendingRows.size();
    view.doneRows = rows.done;
    view.doneCount = view.doneRows.size();
    view.leftoverRows = rows.leftover;
    view.carryCount = view.leftoverRows.size();
    const int total = view.doneCount + view.pendingCount;
    view.progress = total > 0 ? view.doneCount * 100.0 / total : 0.0;

    sortAscending(plans.tomorrow);
    sortAscending(plans.week);
    sortAscending(plans.later);
    view.planTomorrowRows = rowsOf(plans.tomorrow);
    view.planWeekRows = rowsOf(plans.week);
    view.planLaterRows = rowsOf(plans.later);

    sortAscending(rows.glanceDone);
    sortAscending(rows.glanceLeft);
    view.glanceDoneRows = rowsOf(rows.glanceDone);
    view.glanceLeftRows = rowsOf(rows.glanceLeft);
    view.glancePlanRows = glanceTodayRows(view.pendingRows);

    fillHints(view, english);
    return view;
}

QString ageLabel(const QJsonObject &task, const dayrules::Day &day, bool english)
{
    DayStarts starts;
    return ageText(dayrules::stamp(task, kCreatedAt), day, english, starts);
}

} // namespace viewrows
