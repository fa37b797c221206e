#pragma once

#include "common/modelfixture.h"
#include "model/documentrules.h"

#include <QJsonObject>
#include <QString>

// Small builders of state-document pieces shared by the model tests.
namespace testdocs {

constexpr qint64 kHour = 3600000;

// The fixture's default "now": Wednesday 2026-03-11 10:00 local.
inline qint64 defaultNow()
{
    return ModelFixture::localMs(2026, 3, 11, 10, 0);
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

} // namespace testdocs
