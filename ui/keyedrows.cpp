#include "keyedrows.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

// Rows without an id, or with one seen before, are told apart by their place
// among the rows with the same id.
QStringList keysOf(const QVariantList &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    QHash<QString, int> seen;
    for (const QVariant &row : rows) {
        const QString id = row.toMap().value(QStringLiteral("id")).toString();
        const int n = seen[id]++;
        keys.append(n == 0 ? id : id + QLatin1Char('\n') + QString::number(n));
    }
    return keys;
}

} // namespace

KeyedRows::KeyedRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

int KeyedRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRows::data(const QModelIndex &index, int role) const
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row());
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    // Delegates read a row as they read one of a plain list.
    return {{Qt::UserRole, QByteArrayLiteral("modelData")}};
}

void KeyedRows::setRows(const QVariantList &rows)
{
    m_next = rows;
    m_hasNext = true;
    if (m_syncing)
        return;
    m_syncing = true;
    while (m_hasNext) {
        m_hasNext = false;
        sync(std::exchange(m_next, {}));
    }
    m_syncing = false;
    emit rowsChanged();
}

void KeyedRows::sync(const QVariantList &rows)
{
    const QStringList keys = keysOf(rows);
    const QSet<QString> wanted(keys.cbegin(), keys.cend());

    // Rows that went, as runs from the end.
    for (int i = int(m_keys.size()) - 1; i >= 0; --i) {
        if (wanted.contains(m_keys.at(i)))
            continue;
        int first = i;
        while (first > 0 && !wanted.contains(m_keys.at(first - 1)))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        m_keys.erase(m_keys.begin() + first, m_keys.begin() + i + 1);
        endRemoveRows();
        i = first;
    }

    // Then in the new order: new rows inserted in runs, kept ones moved to
    // their place, and a row's data replaced when it differs.
    const QSet<QString> kept(m_keys.cbegin(), m_keys.cend());
    QHash<QString, int> place;
    for (int i = 0; i < keys.size(); ++i)
        place.insert(keys.at(i), i);
    for (int i = 0; i < keys.size();) {
        if (!kept.contains(keys.at(i))) {
            int end = i + 1;
            while (end < keys.size() && !kept.contains(keys.at(end)))
                ++end;
            beginInsertRows({}, i, end - 1);
            for (int j = i; j < end; ++j) {
                m_rows.insert(j, rows.at(j));
                m_keys.insert(j, keys.at(j));
            }
            endInsertRows();
            i = end;
            continue;
        }
        if (m_keys.at(i) != keys.at(i)) {
            const qsizetype from = m_keys.indexOf(keys.at(i), i + 1);
            if (from == i + 1) {
                // The row here went down, not the next one up: one move, not many.
                const int to = int(qMin<qsizetype>(place.value(m_keys.at(i)), m_keys.size() - 1));
                beginMoveRows({}, i, i, {}, to + 1);
                m_rows.move(i, to);
                m_keys.move(i, to);
            } else {
                beginMoveRows({}, int(from), int(from), {}, i);
                m_rows.move(from, i);
                m_keys.move(from, i);
            }
            endMoveRows();
        }
        if (m_rows.at(i) != rows.at(i)) {
            m_rows[i] = rows.at(i);
            const QModelIndex at = index(i);
            emit dataChanged(at, at, {Qt::UserRole});
        }
        ++i;
    }
}
