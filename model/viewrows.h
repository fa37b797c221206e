#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantList>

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
    QVariantList glanceDoneRows;
    QVariantList glanceLeftRows;
    QVariantList glancePlanRows;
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

// The rows and counters of the card for document doc (without "_native") on day.
ViewState build(const QJsonObject &doc, const dayrules::Day &day, bool english);

// Age label of a task created before today ("Yesterday", "3d ago"), else empty.
QString ageLabel(const QJsonObject &task, const dayrules::Day &day, bool english);

} // namespace viewrows
