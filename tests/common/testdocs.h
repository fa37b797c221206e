#pragma once

#include "common/fixturehome.h"
#include "common/testfiles.h"
#include "model/documentrules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Small builders of state-document pieces shared by the model tests.
namespace testdocs {

constexpr qint64 kHour = 3600000;

// The fixture's default "now": Wednesday 2026-03-11 10:00 local.
inline qint64 defaultNow()
{
    return FixtureHome::localMs(2026, 3, 11, 10, 0);
}

// A task as the model writes it, created an hour before the default now, with
// the fields of extra on top.
inline QJsonObject makeTask(const QString &id, const QString &text, const QJsonObject &extra = {})
{
    QJsonObject t = docrules::newTask(id, text, defaultNow() - kHour, 0);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

// A document with the one list "work" (active) holding tasks, with the steps
// object given.
inline QByteArray workDocument(const QJsonArray &tasks, const QJsonObject &steps = {})
{
    QJsonObject doc{{"lists", QJsonObject{{"work", QJsonObject{{"key", "work"},
                                                               {"name", "Work"},
                                                               {"color", "#FF7156"},
                                                               {"lastUsed", 1},
                                                               {"tasks", tasks}}}}},
                    {"listOrder", QJsonArray({"work"})},
                    {"useTick", 5},
                    {"defaultList", "work"},
                    {"mainList", "work"},
                    {"win", QJsonObject{{"id", "w1"}, {"listKey", "work"}}}};
    if (!steps.isEmpty())
        doc.insert("steps", steps);
    return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

// A document of tests/fixtures, as its file holds it.
inline QByteArray fixtureDocument(const char *fileName)
{
    return readAll(QStringLiteral(TODO_FIXTURES_DIR "/") + QLatin1String(fileName));
}

// The ids of the model's row objects, in order.
inline QStringList rowIds(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value(QStringLiteral("id")).toString();
    return out;
}

// The row with that id, or an empty map.
inline QVariantMap rowOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows)
        if (row.toMap().value(QStringLiteral("id")).toString() == id)
            return row.toMap();
    return {};
}

} // namespace testdocs
