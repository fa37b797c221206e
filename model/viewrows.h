#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

#include <memory>

class TaskIndex;
namespace dayrules { struct Day; }

// Everything the card draws, rebuilt from the document and the day alone.
struct ViewState
{
    QVariantList tabs;
    QString activeListKey;
    QString activeListName;
    QString activeListColor = QStringLiteral("#FF7156");
    int pendingCount = 0;
    int doneCount = 0;
    int carryCount = 0;
    double progress = 0;
    QVariantList pendingRows;
    QVariantList leftoverRows;
    QVariantList doneRows;
    QVariantList glanceDoneRows;   // the glance's other rows: Builder::glance...Rows()
    QVariantList planTomorrowRows;
    QVariantList planWeekRows;
    QVariantList planLaterRows;
    bool doneOpen = false;
    bool carryEnabled = false;
    QString fontSize = QStringLiteral("std");
    int taskFontPx = 13;
    QString emptyHint;
    QString emptySubHint;
    QString inputPlaceholder;
};

namespace viewrows {

// Builds the card's rows and counters and keeps every task's rows for the next
// build: after an edit only the rows of what changed are made anew, and lists
// whose tasks, name and colour did not change are not walked at all.
class Builder
{
public:
    Builder();
    ~Builder();
    Builder(const Builder &) = delete;
    Builder &operator=(const Builder &) = delete;

    // The rows and counters for doc (without "_native") on day. index holds the
    // facts of doc's tasks; a list it holds other tasks for is read from doc.
    ViewState build(const QJsonObject &doc, const TaskIndex &index, const dayrules::Day &day,
                    bool english);
    // The glance's today and left-over rows of the last build, made on the
    // first ask after it: the glance is seldom open, and these are rows for
    // every task of today and of yesterday.
    QVariantList glanceTodayRows() const;
    QVariantList glanceLeftRows() const;

private:
    struct Cache;
    void makeGlance() const;
    std::unique_ptr<Cache> m_cache;
};

// Age label of a task created before today ("Yesterday", "3d ago"), else empty.
QString ageLabel(const QJsonObject &task, const dayrules::Day &day, bool english);

} // namespace viewrows
