#include "viewrows.h"

#include "dayrules.h"
#include "documentrules.h"
#include "jsonshare.h"
#include "taskindex.h"
#include "texts.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QLocale>
#include <QTimeZone>
#include <QVariantMap>

#include <algorithm>
#include <numeric>
#include <vector>

namespace viewrows {

namespace {

const QLatin1String kLists("lists");
const QLatin1String kTasks("tasks");
const QLatin1String kSteps("steps");
const QLatin1String kId("id");
const QLatin1String kText("text");
const QLatin1String kDone("done");
const QLatin1String kName("name");
const QLatin1String kColor("color");
const QLatin1String kCreatedAt("createdAt");

// Row keys, made once: thousands of rows name them again.
const QString kRowAge = QStringLiteral("age");
const QString kRowCarried = QStringLiteral("carried");
const QString kRowColor = QStringLiteral("color");
const QString kRowCreatedAt = QStringLiteral("createdAt");
const QString kRowDay = QStringLiteral("day");
const QString kRowDayText = QStringLiteral("dayText");
const QString kRowDeferred = QStringLiteral("deferred");
const QString kRowDone = QStringLiteral("done");
const QString kRowId = QStringLiteral("id");
const QString kRowListName = QStringLiteral("listName");
const QString kRowPrio = QStringLiteral("prio");
const QString kRowRemindAt = QStringLiteral("remindAt");
const QString kRowRemindFired = QStringLiteral("remindFired");
const QString kRowRemindText = QStringLiteral("remindText");
const QString kRowState = QStringLiteral("state");
const QString kRowStatus = QStringLiteral("status");
const QString kRowStepDone = QStringLiteral("stepDone");
const QString kRowStepTotal = QStringLiteral("stepTotal");
const QString kRowSteps = QStringLiteral("steps");
const QString kRowText = QStringLiteral("text");
const QString kRowTime = QStringLiteral("time");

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

// The keys of one kind of row, each with an empty value.
QVariantMap shapeOf(std::initializer_list<QString> keys)
{
    QVariantMap shape;
    for (const QString &key : keys)
        shape.insert(key, QVariant());
    return shape;
}

// One row map, made from a copy of its shape: a copied map takes its nodes
// without the key comparisons and rebalancing of inserting them. Values are
// given in the shape's (ascending) key order.
class Row
{
public:
    explicit Row(const QVariantMap &shape) : m_map(shape), m_at(m_map.begin()), m_end(m_map.end())
    {
    }
    Row &add(const QString &key, QVariant value)
    {
        // The shape's keys share their text with the row key constants.
        const bool next = m_at != m_end
            && (m_at.key().constData() == key.constData() || m_at.key() == key);
        Q_ASSERT(next);
        if (!next) {   // out of order: still under its own key
            m_map.insert(key, std::move(value));
            return *this;
        }
        *m_at = std::move(value);
        ++m_at;
        return *this;
    }
    QVariant take()
    {
        Q_ASSERT(m_at == m_end);
        return QVariant(std::move(m_map));
    }

private:
    QVariantMap m_map;
    QVariantMap::iterator m_at;   // begin() made m_map a copy of its own
    QVariantMap::iterator m_end;
};

// Local calendar days met so far (in one time zone), so that the day and the
// clock time of a stamp need no local-time conversion each. Only days of
// exactly 24 hours are kept: on those the offset from UTC stays put, so every
// moment from one midnight to the next has that day's date and its clock time
// is its distance from midnight. Stamps on other days (a daylight saving
// switch) are converted one by one.
class LocalDays
{
public:
    qint64 startOf(qint64 ms)
    {
        if (const Span *span = find(ms))
            return span->start;
        return QDateTime::fromMSecsSinceEpoch(ms).date().startOfDay().toMSecsSinceEpoch();
    }

    QDate dateOf(qint64 ms)
    {
        if (const Span *span = find(ms))
            return span->date;
        return QDateTime::fromMSecsSinceEpoch(ms).date();
    }

    // Local "HH:mm" of a moment.
    QString clockText(qint64 ms)
    {
        int minutes = 0;
        if (const Span *span = find(ms)) {
            minutes = int((ms - span->start) / 60000);
        } else {
            const QTime t = QDateTime::fromMSecsSinceEpoch(ms).time();
            minutes = t.hour() * 60 + t.minute();
        }
        const int h = minutes / 60;
        const int m = minutes % 60;
        const QChar out[5] = {QChar(u'0' + h / 10), QChar(u'0' + h % 10), QChar(u':'),
                              QChar(u'0' + m / 10), QChar(u'0' + m % 10)};
        return QString(out, 5);
    }

private:
    struct Span
    {
        qint64 start = 0;
        qint64 end = 0;
        QDate date;
    };

    // The 24-hour day holding ms, or null when that day has another length.
    const Span *find(qint64 ms)
    {
        const auto after = std::upper_bound(m_days.begin(), m_days.end(), ms,
                                            [](qint64 v, const Span &s) { return v < s.start; });
        if (after != m_days.begin() && ms < std::prev(after)->end)
            return &*std::prev(after);
        for (const Span &odd : m_oddDays)
            if (odd.start <= ms && ms < odd.end)
                return nullptr;

        Span span;
        span.date = QDateTime::fromMSecsSinceEpoch(ms).date();
        span.start = span.date.startOfDay().toMSecsSinceEpoch();
        span.end = span.date.addDays(1).startOfDay().toMSecsSinceEpoch();
        if (!(span.start <= ms && ms < span.end))
            return nullptr;
        if (span.end - span.start != dayrules::kDayMs) {
            m_oddDays.push_back(span);
            return nullptr;
        }
        return &*m_days.insert(after, span);
    }

    std::vector<Span> m_days;      // ascending, disjoint
    std::vector<Span> m_oddDays;
};

// Texts that many rows show alike, each made once per build.
class SharedTexts
{
public:
    explicit SharedTexts(bool english) : m_english(english) {}

    // "Yesterday", "3d ago" for a task created n days before today.
    const QString &age(qint64 n)
    {
        n = qMax<qint64>(n, 1);
        auto it = m_ages.find(n);
        if (it == m_ages.end()) {
            const QString text = n == 1 ? texts::pick(m_english, "昨天", "Yesterday")
                : m_english            ? QStringLiteral("%1d ago").arg(n)
                                       : QStringLiteral("%1 天前").arg(n);
            it = m_ages.insert(n, text);
        }
        return it.value();
    }

    // A fixed text, picked by language the first time slot is asked for.
    const QString &pick(QString &slot, const char *chinese, const char *english)
    {
        if (slot.isNull())
            slot = texts::pick(m_english, chinese, english);
        return slot;
    }

    QString carried, setAside, stillOpen;

private:
    bool m_english;
    QHash<qint64, QString> m_ages;
};

// How many days before today the day of createdAt began, as the age label
// counts them: 1 for yesterday and for anything less; 0 when there is no label.
qint64 ageDays(qint64 createdAt, qint64 createdDay, const dayrules::Day &day)
{
    if (createdAt <= 0 || createdAt >= day.today0)
        return 0;
    return qMax<qint64>(1, qRound64(double(day.today0 - createdDay) / dayrules::kDayMs));
}

QString ageText(qint64 days, SharedTexts &texts)
{
    return days > 0 ? texts.age(days) : QString();
}

// The steps of one task as the rows carry them.
struct StepSummary
{
    QVariantList steps;
    int done = 0;
};

StepSummary summarizeSteps(const QJsonValue &value)
{
    StepSummary summary;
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
        static const QVariantMap shape = shapeOf({kRowDone, kRowId, kRowText});
        summary.steps.append(Row(shape)
                                 .add(kRowDone, done)
                                 .add(kRowId, step.value(kId).toString())
                                 .add(kRowText, step.value(kText).toString())
                                 .take());
    }
    return summary;
}

void addSteps(Row &row, const StepSummary &s)
{
    row.add(kRowStepDone, s.done);
    row.add(kRowStepTotal, int(s.steps.size()));
    row.add(kRowSteps, s.steps);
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

// The day a list was sorted for: its counts, plan groups and sets change with it.
struct DayKey
{
    qint64 today0 = 0;
    qint64 tomorrow0 = 0;
    qint64 weekEnd = 0;

    static DayKey of(const dayrules::Day &d) { return {d.today0, d.tomorrow0, d.weekEnd}; }
    bool operator==(const DayKey &o) const
    {
        return today0 == o.today0 && tomorrow0 == o.tomorrow0 && weekEnd == o.weekEnd;
    }
};

// What a row that reads the day showed of it: the row holds while these do.
enum class GlanceState { Open, Carried, Deferred, Finished };

struct PendingLook
{
    bool carried = false;
    qint64 age = 0;
    bool remind = false;
    bool operator==(const PendingLook &o) const
    {
        return carried == o.carried && age == o.age && remind == o.remind;
    }
};

struct LeftoverLook
{
    bool deferred = false;
    qint64 age = 0;
    bool operator==(const LeftoverLook &o) const { return deferred == o.deferred && age == o.age; }
};

constexpr qint64 kUnknownDay = -1;

// The rows of one task as last built, with what they were built from. Rows
// that read the day keep what they read of it, so a new day rebuilds only the
// rows that show something else on it.
struct TaskRows
{
    TaskFacts facts;             // of the task; other facts make every row void
    quint64 seen = 0;            // the build that last met the task
    qint64 createdDay = kUnknownDay;   // local midnight of the creation day
    qint64 planDay = kUnknownDay;      // local midnight of the planned day
    // The task's entry under "steps", confirmed in the document of stepsRound.
    QJsonValue steps;
    quint64 stepsRound = 0;      // 0: not read yet
    StepSummary stepSummary;
    QVariant done;               // done today and done yesterday show the same row
    QVariant plan;
    QString planList;            // the list name and colour the plan row shows
    QString planColor;
    QVariant pending;
    PendingLook pendingLook;
    QVariant glanceToday;
    bool glanceTodayCarried = false;
    QVariant leftover;
    LeftoverLook leftoverLook;
    QVariant glanceLeft;
    GlanceState glanceLeftState = GlanceState::Open;
};

// A glance row to be made when the glance asks for it: the task as the build
// met it and what the row shows of the day.
struct GlanceRef
{
    TaskFacts facts;
    bool carried = false;                      // today's rows
    GlanceState state = GlanceState::Open;     // rows left from yesterday
};

// A row with the keys it is sorted by; the sorts below are stable.
struct Keyed
{
    qint64 key = 0;
    qint64 second = 0;
    QVariant row;
    GlanceRef glance;   // for a pending row, the glance's today row beside it
};

// Positions of keyed in ascending (key, second) order; ties keep their order.
// Sorting positions spares moving the rows themselves.
std::vector<int> ascending(const std::vector<Keyed> &keyed)
{
    std::vector<int> order(keyed.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keyed](int i, int j) {
        const Keyed &a = keyed[size_t(i)];
        const Keyed &b = keyed[size_t(j)];
        return a.key != b.key ? a.key < b.key : a.second < b.second;
    });
    return order;
}

QVariantList rowsIn(const std::vector<Keyed> &keyed, const std::vector<int> &order)
{
    QVariantList rows;
    rows.reserve(qsizetype(order.size()));
    for (int i : order)
        rows.append(keyed[size_t(i)].row);
    return rows;
}

QVariantList sortedRows(const std::vector<Keyed> &keyed)
{
    return rowsIn(keyed, ascending(keyed));
}

std::vector<GlanceRef> glanceRefsIn(std::vector<Keyed> &keyed, const std::vector<int> &order)
{
    std::vector<GlanceRef> refs;
    refs.reserve(order.size());
    for (int i : order)
        refs.push_back(std::move(keyed[size_t(i)].glance));
    return refs;
}

enum PlanGroup { Tomorrow, Week, Later, PlanGroups };

struct PlanRef
{
    PlanGroup group = Later;
    Keyed keyed;   // key: the plan's day; second: creation
};

// What one list gives the card whichever list is active: its tab's count and
// its plan rows, with the rows of its tasks.
struct ListSummary
{
    bool valid = false;
    QJsonValue tasks;
    QString name;
    QString color;
    DayKey day;
    bool carryEnabled = false;    // the count follows today's list, which follows the bar
    int count = 0;
    std::vector<PlanRef> plans;   // in task order
    QHash<QString, TaskRows> rows;
    quint64 seen = 0;
};

// The active list's rows: every set of the card that looks at one list only.
struct ActiveSummary
{
    bool valid = false;
    QString key;
    QJsonValue tasks;
    DayKey day;
    bool carryEnabled = false;
    quint64 stepsRound = 0;
    QVariantList pending;
    QVariantList leftover;
    QVariantList done;
    QVariantList glanceDone;
    // The glance's today and left-over rows, made on its first ask after a walk.
    std::vector<GlanceRef> glanceTodayRefs;
    std::vector<GlanceRef> glanceLeftRefs;
    bool glanceMade = false;
    QVariantList glanceToday;
    QVariantList glanceLeft;
    // Open tasks of today or before that neither today's list nor the bar
    // shows (set aside today while the bar is off).
    int outOfSight = 0;
};

// What one build reads beside the task.
struct Context
{
    const dayrules::Day &day;
    DayKey dayKey;
    bool english = false;
    bool carryEnabled = false;
    QJsonObject allSteps;
    quint64 stepsRound = 0;
    quint64 build = 0;
    LocalDays &days;
    SharedTexts &texts;
};

// The cached rows of task f, emptied of what no longer holds.
TaskRows &rowsFor(QHash<QString, TaskRows> &cache, const TaskFacts &f, const Context &c)
{
    TaskRows &t = cache[f.id];
    if (!jsonshare::same(t.facts.source, f.source)) {
        // Rows are made from the facts alone, which are cheaper to compare
        // than the task's object. The steps are looked up by id alone.
        if (!t.facts.sameFacts(f)) {
            t.done = t.plan = QVariant();
            t.pending = t.glanceToday = t.leftover = t.glanceLeft = QVariant();
            t.createdDay = t.planDay = kUnknownDay;
        }
        t.facts = f;
    }
    t.seen = c.build;
    return t;
}

qint64 planDay(TaskRows &t, const TaskFacts &f, Context &c)
{
    if (t.planDay == kUnknownDay)
        t.planDay = c.days.startOf(f.planOn);
    return t.planDay;
}

qint64 taskAge(TaskRows &t, const TaskFacts &f, Context &c)
{
    if (t.createdDay == kUnknownDay)
        t.createdDay = f.createdAt > 0 ? c.days.startOf(f.createdAt) : 0;
    return ageDays(f.createdAt, t.createdDay, c.day);
}

// The task's steps; rows that show other steps are dropped. The document's
// steps are looked into only when they changed since the task's were read.
const StepSummary &stepsOf(TaskRows &t, const QString &id, const Context &c)
{
    if (t.stepsRound == c.stepsRound)
        return t.stepSummary;
    const QJsonValue value = c.allSteps.isEmpty() ? QJsonValue() : c.allSteps.value(id);
    if (t.stepsRound == 0 || !(jsonshare::same(value, t.steps) || value == t.steps)) {
        t.steps = value;
        t.stepSummary = summarizeSteps(value);
        t.pending = t.glanceToday = t.done = t.glanceLeft = QVariant();
    }
    t.stepsRound = c.stepsRound;
    return t.stepSummary;
}

QVariant pendingRow(const TaskFacts &f, const PendingLook &look, const StepSummary &steps,
                    Context &c)
{
    static const QVariantMap plain = shapeOf(
        {kRowAge, kRowCarried, kRowId, kRowPrio, kRowStepDone, kRowStepTotal, kRowSteps, kRowText});
    static const QVariantMap reminded =
        shapeOf({kRowAge, kRowCarried, kRowId, kRowPrio, kRowRemindAt, kRowRemindFired,
                 kRowRemindText, kRowStepDone, kRowStepTotal, kRowSteps, kRowText});
    Row row(look.remind ? reminded : plain);
    row.add(kRowAge, ageText(look.age, c.texts));
    row.add(kRowCarried, look.carried);
    row.add(kRowId, f.id);
    row.add(kRowPrio, f.prio);
    if (look.remind) {
        row.add(kRowRemindAt, f.remindAt);
        row.add(kRowRemindFired, f.remindedAt > 0);
        row.add(kRowRemindText, c.days.clockText(f.remindAt));
    }
    addSteps(row, steps);
    row.add(kRowText, f.text);
    return row.take();
}

// The glance's today row: the pending row's keys the glance reads.
QVariant glanceTodayRow(const TaskFacts &f, bool carried, const StepSummary &steps)
{
    static const QVariantMap shape =
        shapeOf({kRowCarried, kRowId, kRowPrio, kRowStepDone, kRowStepTotal, kRowSteps, kRowText});
    Row row(shape);
    row.add(kRowCarried, carried);
    row.add(kRowId, f.id);
    row.add(kRowPrio, f.prio);
    addSteps(row, steps);
    row.add(kRowText, f.text);
    return row.take();
}

QVariant leftoverRow(const TaskFacts &f, const LeftoverLook &look, Context &c)
{
    static const QVariantMap shape = shapeOf({kRowAge, kRowDeferred, kRowId, kRowPrio, kRowText});
    return Row(shape)
        .add(kRowAge, ageText(look.age, c.texts))
        .add(kRowDeferred, look.deferred)
        .add(kRowId, f.id)
        .add(kRowPrio, f.prio)
        .add(kRowText, f.text)
        .take();
}

QVariant doneRow(const TaskFacts &f, const StepSummary &steps, Context &c)
{
    static const QVariantMap shape =
        shapeOf({kRowId, kRowPrio, kRowStepDone, kRowStepTotal, kRowSteps, kRowText, kRowTime});
    Row row(shape);
    row.add(kRowId, f.id);
    row.add(kRowPrio, f.prio);
    addSteps(row, steps);
    row.add(kRowText, f.text);
    row.add(kRowTime, c.days.clockText(f.completedAt));
    return row.take();
}

GlanceState glanceState(const dayrules::Marks &m, const Context &c)
{
    if (dayrules::doneToday(m, c.day))
        return GlanceState::Finished;
    if (dayrules::carriedToday(m, c.day))
        return GlanceState::Carried;
    if (dayrules::deferredToday(m, c.day))
        return GlanceState::Deferred;
    return GlanceState::Open;
}

QVariant glanceLeftRow(const TaskFacts &f, GlanceState state, const StepSummary &steps,
                       Context &c)
{
    QString name, status;
    switch (state) {
    case GlanceState::Finished:
        name = QStringLiteral("finished");
        status = (c.english ? QStringLiteral("Finished %1") : QStringLiteral("今晨补完 %1"))
                     .arg(c.days.clockText(f.completedAt));
        break;
    case GlanceState::Carried:
        name = QStringLiteral("carried");
        status = c.texts.pick(c.texts.carried, "已带到今天", "Carried to today");
        break;
    case GlanceState::Deferred:
        name = QStringLiteral("deferred");
        status = c.texts.pick(c.texts.setAside, "已搁置", "Set aside");
        break;
    case GlanceState::Open:
        name = QStringLiteral("open");
        status = c.texts.pick(c.texts.stillOpen, "仍在待办", "Still open");
        break;
    }
    static const QVariantMap shape = shapeOf(
        {kRowId, kRowPrio, kRowState, kRowStatus, kRowStepDone, kRowStepTotal, kRowSteps, kRowText});
    Row row(shape);
    row.add(kRowId, f.id);
    row.add(kRowPrio, f.prio);
    row.add(kRowState, name);
    row.add(kRowStatus, status);
    addSteps(row, steps);
    row.add(kRowText, f.text);
    return row.take();
}

QVariant planRow(const TaskFacts &f, qint64 day, const QString &listName, const QString &color,
                 Context &c)
{
    static const QVariantMap shape = shapeOf({kRowColor, kRowCreatedAt, kRowDay, kRowDayText, kRowId,
                                              kRowListName, kRowPrio, kRowText});
    return Row(shape)
        .add(kRowColor, color)
        .add(kRowCreatedAt, f.createdAt)
        .add(kRowDay, day)
        .add(kRowDayText, planDayText(c.days.dateOf(f.planOn), c.english))
        .add(kRowId, f.id)
        .add(kRowListName, listName)
        .add(kRowPrio, f.prio)
        .add(kRowText, f.text)
        .take();
}

// The active list's rows while its tasks are walked.
struct ActiveRows
{
    std::vector<Keyed> pending;   // key: priority first; second: newest prioAt first
    QVariantList leftover;
    QVariantList done;
    std::vector<Keyed> glanceDone;
    std::vector<Keyed> glanceLeft;
    int outOfSight = 0;
};

// Which of the active list's sets a task is in.
struct ActiveSets
{
    bool pending = false;
    bool leftover = false;
    bool doneToday = false;
    bool doneYesterday = false;
    bool glanceLeft = false;

    bool any() const { return pending || leftover || doneToday || doneYesterday || glanceLeft; }
    bool withSteps() const { return pending || doneToday || doneYesterday || glanceLeft; }
};

ActiveSets activeSets(const dayrules::Marks &m, bool pending, const Context &c)
{
    ActiveSets s;
    s.pending = pending;
    s.leftover = c.carryEnabled && dayrules::isLeftover(m, c.day);
    s.doneToday = dayrules::doneToday(m, c.day);
    s.doneYesterday = !s.doneToday && dayrules::doneYesterday(m, c.day);
    s.glanceLeft = dayrules::glanceLeftOver(m, c.day);
    return s;
}

void addActiveTask(ActiveRows &rows, TaskRows &t, const TaskFacts &f, const dayrules::Marks &m,
                   const ActiveSets &sets, Context &c)
{
    const StepSummary empty;
    const StepSummary &steps = sets.withSteps() ? stepsOf(t, f.id, c) : empty;

    if (sets.pending) {
        const bool carried = dayrules::carriedToday(m, c.day);
        const PendingLook look{carried, taskAge(t, f, c),
                               f.remindAt > 0 && f.remindAt >= c.day.today0};
        if (!t.pending.isValid() || !(t.pendingLook == look)) {
            t.pending = pendingRow(f, look, steps, c);
            t.pendingLook = look;
        }
        // Priority rows first, newest mark first; the rest keep document order.
        rows.pending.push_back({f.prio ? 0 : 1, f.prio ? -f.prioAt : 0, t.pending,
                                {f, carried, GlanceState::Open}});
    }
    if (sets.leftover) {
        const LeftoverLook look{dayrules::deferredToday(m, c.day), taskAge(t, f, c)};
        if (!t.leftover.isValid() || !(t.leftoverLook == look)) {
            t.leftover = leftoverRow(f, look, c);
            t.leftoverLook = look;
        }
        rows.leftover.append(t.leftover);
    }
    if (sets.doneToday || sets.doneYesterday) {
        if (!t.done.isValid())
            t.done = doneRow(f, steps, c);
        if (sets.doneToday)
            rows.done.append(t.done);
        else
            rows.glanceDone.push_back({f.completedAt, 0, t.done, {}});
    }
    if (sets.glanceLeft)
        rows.glanceLeft.push_back({f.createdAt, 0, {}, {f, false, glanceState(m, c)}});
}

// Walks one list's tasks: its count and plan rows into summary and, for the
// active list, its rows into active. Tasks no row shows any more are dropped.
void walkList(ListSummary &summary, ActiveSummary *active, const ListFacts &facts, Context &c)
{
    summary.count = 0;
    summary.plans.clear();
    ActiveRows rows;
    for (const TaskFacts &f : facts.tasks) {
        if (!f.isObject)
            continue;
        const dayrules::Marks marks(f);
        const bool pending = dayrules::inTodayList(marks, c.day, c.carryEnabled);
        summary.count += pending ? 1 : 0;
        const bool plan = !pending && dayrules::isPlan(marks, c.day);   // today's are never plans
        const ActiveSets sets = active ? activeSets(marks, pending, c) : ActiveSets();
        if (active && !pending && !sets.leftover && !marks.done()
            && !dayrules::plannedLater(marks, c.day))
            ++rows.outOfSight;
        if (!plan && !sets.any())
            continue;

        TaskRows &t = rowsFor(summary.rows, f, c);
        if (plan) {
            const qint64 day = planDay(t, f, c);
            if (!t.plan.isValid() || t.planList != summary.name || t.planColor != summary.color) {
                t.plan = planRow(f, day, summary.name, summary.color, c);
                t.planList = summary.name;
                t.planColor = summary.color;
            }
            const PlanGroup group = day == c.day.tomorrow0 ? Tomorrow
                                    : day < c.day.weekEnd  ? Week
                                                           : Later;
            summary.plans.push_back({group, {day, f.createdAt, t.plan, {}}});
        }
        if (sets.any())
            addActiveTask(rows, t, f, marks, sets, c);
    }
    for (auto it = summary.rows.begin(); it != summary.rows.end();) {
        if (it->seen != c.build)
            it = summary.rows.erase(it);
        else
            ++it;
    }
    summary.valid = true;
    if (!active)
        return;

    const std::vector<int> pendingOrder = ascending(rows.pending);
    active->pending = rowsIn(rows.pending, pendingOrder);
    active->glanceTodayRefs = glanceRefsIn(rows.pending, pendingOrder);
    active->leftover = rows.leftover;
    active->done = rows.done;
    active->glanceDone = sortedRows(rows.glanceDone);
    active->glanceLeftRefs = glanceRefsIn(rows.glanceLeft, ascending(rows.glanceLeft));
    active->outOfSight = rows.outOfSight;
    active->valid = true;
}

// The rows kept for ref's task when the walk kept them for that very task.
TaskRows *keptRows(QHash<QString, TaskRows> *kept, const GlanceRef &ref, const Context &c)
{
    if (!kept)
        return nullptr;
    const auto it = kept->find(ref.facts.id);
    if (it == kept->end() || !jsonshare::same(it->facts.source, ref.facts.source)
        || it->stepsRound != c.stepsRound)
        return nullptr;
    return &*it;
}

// The glance's today and left-over rows of the last walk; each task's row is
// kept for the next time.
void makeGlance(ActiveSummary &active, QHash<QString, TaskRows> *kept, Context &c)
{
    const auto stepsFor = [&c](TaskRows *t, const GlanceRef &ref, StepSummary &own)
        -> const StepSummary & {
        if (t)
            return t->stepSummary;
        own = summarizeSteps(c.allSteps.value(ref.facts.id));
        return own;
    };
    active.glanceToday.clear();
    active.glanceToday.reserve(qsizetype(active.glanceTodayRefs.size()));
    for (const GlanceRef &ref : active.glanceTodayRefs) {
        TaskRows *t = keptRows(kept, ref, c);
        if (t && t->glanceToday.isValid() && t->glanceTodayCarried == ref.carried) {
            active.glanceToday.append(t->glanceToday);
            continue;
        }
        StepSummary own;
        const QVariant row = glanceTodayRow(ref.facts, ref.carried, stepsFor(t, ref, own));
        if (t) {
            t->glanceToday = row;
            t->glanceTodayCarried = ref.carried;
        }
        active.glanceToday.append(row);
    }
    active.glanceLeft.clear();
    active.glanceLeft.reserve(qsizetype(active.glanceLeftRefs.size()));
    for (const GlanceRef &ref : active.glanceLeftRefs) {
        TaskRows *t = keptRows(kept, ref, c);
        if (t && t->glanceLeft.isValid() && t->glanceLeftState == ref.state) {
            active.glanceLeft.append(t->glanceLeft);
            continue;
        }
        StepSummary own;
        const QVariant row = glanceLeftRow(ref.facts, ref.state, stepsFor(t, ref, own), c);
        if (t) {
            t->glanceLeft = row;
            t->glanceLeftState = ref.state;
        }
        active.glanceLeft.append(row);
    }
    active.glanceMade = true;
}

bool anyOpenLeftover(const QVariantList &leftoverRows)
{
    return std::any_of(leftoverRows.cbegin(), leftoverRows.cend(), [](const QVariant &row) {
        return !row.toMap().value(kRowDeferred).toBool();
    });
}

// openOutOfSight: open tasks that neither today's list nor the bar shows, so
// that nothing is "all clear".
void fillHints(ViewState &view, bool english, bool openOutOfSight)
{
    if (view.pendingRows.isEmpty()) {
        const QString addNext = texts::pick(english, "记一件下一件事，回车即可",
                                            "Add the next thing and press Enter");
        if (view.carryCount < 1) {
            view.emptyHint = openOutOfSight
                ? texts::pick(english, "今天还没安排", "Nothing planned yet")
                : texts::pick(english, "都清空了", "All clear");
            view.emptySubHint = addNext;
        } else {
            view.emptyHint = texts::pick(english, "今天还没安排", "Nothing planned yet");
            // Once every leftover is set aside there is nothing left to settle.
            view.emptySubHint = anyOpenLeftover(view.leftoverRows)
                ? texts::pick(english, "遗留项可以先继续或搁置", "Keep or set aside leftovers first")
                : addNext;
        }
    }
    view.inputPlaceholder = texts::pick(english, "添加任务，回车保存", "Add a task, press Enter");
}

} // namespace

struct Builder::Cache
{
    // Rows, texts and local days hold for one language and one time zone.
    bool english = false;
    QByteArray zone;
    dayrules::Day day;   // of the last build
    LocalDays days;
    QJsonValue steps = QJsonValue(QJsonValue::Undefined);
    quint64 stepsRound = 1;
    quint64 build = 0;
    QHash<QString, ListSummary> lists;
    ActiveSummary active;
};

Builder::Builder() : m_cache(std::make_unique<Cache>()) {}

Builder::~Builder() = default;

ViewState Builder::build(const QJsonObject &doc, const TaskIndex &index, const dayrules::Day &day,
                         bool english)
{
    Cache &cache = *m_cache;
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (cache.english != english || cache.zone != zone) {
        cache.lists.clear();
        cache.active = ActiveSummary();
        cache.days = LocalDays();
        cache.english = english;
        cache.zone = zone;
    }

    ViewState view;
    view.carryEnabled = doc.value(QLatin1String("carryEnabled")).toBool();

    const QJsonObject lists = doc.value(kLists).toObject();
    if (lists.isEmpty()) {
        cache.lists.clear();
        cache.active = ActiveSummary();
        view.taskFontPx = 14;
        fillHints(view, english, false);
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

    // A new "steps" value makes every task's steps worth a look, but only then.
    const QJsonValue steps = doc.value(kSteps);
    if (!jsonshare::same(steps, cache.steps)) {
        cache.steps = steps;
        ++cache.stepsRound;
    }
    cache.day = day;
    SharedTexts texts(english);
    Context c{day,           DayKey::of(day), english,    view.carryEnabled, steps.toObject(),
              cache.stepsRound, ++cache.build, cache.days, texts};

    std::vector<Keyed> plans[PlanGroups];
    view.tabs.reserve(order.size());
    for (const QString &key : order) {
        const QJsonObject list = lists.value(key).toObject();
        const bool isActive = key == activeKey;
        const QString name = list.value(kName).toString();
        const QString color = colorOf(list);
        const QJsonValue tasks = list.value(kTasks);

        ListSummary &summary = cache.lists[key];
        summary.seen = c.build;
        const bool summaryHolds = summary.valid && jsonshare::same(summary.tasks, tasks)
            && summary.name == name && summary.color == color && summary.day == c.dayKey
            && summary.carryEnabled == c.carryEnabled;
        ActiveSummary &rows = cache.active;
        const bool activeHolds = !isActive
            || (rows.valid && rows.key == key && jsonshare::same(rows.tasks, tasks)
                && rows.day == c.dayKey && rows.carryEnabled == c.carryEnabled
                && rows.stepsRound == c.stepsRound);

        if (!summaryHolds || !activeHolds) {
            // The index normally holds this very array; anything else is read here.
            const ListFacts *facts = index.list(key);
            ListFacts read;
            if (!facts || !jsonshare::same(facts->tasksValue, tasks)) {
                read.tasksValue = tasks;
                for (const QJsonValue &value : tasks.toArray())
                    read.tasks.push_back(TaskFacts::read(value));
                facts = &read;
            }
            summary.tasks = tasks;
            summary.name = name;
            summary.color = color;
            summary.day = c.dayKey;
            summary.carryEnabled = c.carryEnabled;
            if (isActive) {
                rows = ActiveSummary();
                rows.key = key;
                rows.tasks = tasks;
                rows.day = c.dayKey;
                rows.carryEnabled = c.carryEnabled;
                rows.stepsRound = c.stepsRound;
            }
            walkList(summary, isActive ? &rows : nullptr, *facts, c);
        }

        for (const PlanRef &plan : summary.plans)
            plans[plan.group].push_back(plan.keyed);
        view.tabs.append(QVariantMap{{QStringLiteral("key"), key},
                                     {QStringLiteral("name"), name},
                                     {QStringLiteral("color"), color},
                                     {QStringLiteral("active"), isActive},
                                     {QStringLiteral("count"), summary.count}});
    }
    for (auto it = cache.lists.begin(); it != cache.lists.end();) {   // lists that are gone
        if (it->seen != c.build)
            it = cache.lists.erase(it);
        else
            ++it;
    }

    const ActiveSummary &rows = cache.active;
    view.pendingRows = rows.pending;
    view.pendingCount = view.pendingRows.size();
    view.doneRows = rows.done;
    view.doneCount = view.doneRows.size();
    view.leftoverRows = rows.leftover;
    view.carryCount = view.leftoverRows.size();
    const int total = view.doneCount + view.pendingCount;
    view.progress = total > 0 ? view.doneCount * 100.0 / total : 0.0;

    view.planTomorrowRows = sortedRows(plans[Tomorrow]);
    view.planWeekRows = sortedRows(plans[Week]);
    view.planLaterRows = sortedRows(plans[Later]);

    view.glanceDoneRows = rows.glanceDone;

    fillHints(view, english, rows.outOfSight > 0);
    return view;
}

void Builder::makeGlance() const
{
    Cache &cache = *m_cache;
    ActiveSummary &active = cache.active;
    if (active.glanceMade)
        return;
    const auto list = cache.lists.find(active.key);
    SharedTexts texts(cache.english);
    Context c{cache.day,         DayKey::of(cache.day), cache.english, active.carryEnabled,
              cache.steps.toObject(), cache.stepsRound, cache.build, cache.days, texts};
    viewrows::makeGlance(active, list == cache.lists.end() ? nullptr : &list->rows, c);
}

QVariantList Builder::glanceTodayRows() const
{
    makeGlance();
    return m_cache->active.glanceToday;
}

QVariantList Builder::glanceLeftRows() const
{
    makeGlance();
    return m_cache->active.glanceLeft;
}

QString ageLabel(const QJsonObject &task, const dayrules::Day &day, bool english)
{
    LocalDays days;
    SharedTexts texts(english);
    const qint64 createdAt = dayrules::stamp(task, kCreatedAt);
    const qint64 createdDay = createdAt > 0 ? days.startOf(createdAt) : 0;
    return ageText(ageDays(createdAt, createdDay, day), texts);
}

} // namespace viewrows
