#include "keyedrows.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

// True when a and b are one row map shared, which makes them equal; false says nothing.
bool sameRow(const QVariant &a, const QVariant &b)
{
    const QMetaType map = QMetaType::fromType<QVariantMap>();
    return a.metaType() == map && b.metaType() == map
        && static_cast<const QVariantMap *>(a.constData())
               ->isSharedWith(*static_cast<const QVariantMap *>(b.constData()));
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

void KeyedRows::setKeyName(const QString &name)
{
    if (name == m_keyName)
        return;
    m_keyName = name;
    emit keyNameChanged();
}

// Rows without a key, or with one seen before, are told apart by their place
// among the rows with the same key.
QStringList KeyedRows::keysOf(const QVariantList &rows) const
{
    QStringList keys;
    keys.reserve(rows.size());
    QHash<QString, int> seen;
    for (const QVariant &row : rows) {
        const QString id = row.toMap().value(m_keyName).toString();
        const int n = seen[id]++;
        keys.append(n == 0 ? id : id + QLatin1Char('\n') + QString::number(n));
    }
    return keys;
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
    // A rebuild hands the rows of unchanged tasks on as they were (the same
    // map data): those at both ends stay, only the stretch between is matched.
    const qsizetype most = qMin(m_rows.size(), rows.size());
    qsizetype head = 0;
    while (head < most && sameRow(m_rows.at(head), rows.at(head)))
        ++head;
    qsizetype tail = 0;
    while (tail < most - head
           && sameRow(m_rows.at(m_rows.size() - 1 - tail), rows.at(rows.size() - 1 - tail)))
        ++tail;
    if (head == rows.size() && head == m_rows.size())
        return;
    syncBetween(rows.mid(head, rows.size() - head - tail), int(head),
                int(m_rows.size() - tail));
}

void KeyedRows::syncBetween(const QVariantList &rows, int from, int to)
{
    const int o = from;   // rows[i] goes to m_rows[o + i]
    QStringList have = keysOf(m_rows.mid(from, to - from));
    const QStringList keys = keysOf(rows);
    const QSet<QString> wanted(keys.cbegin(), keys.cend());

    // Rows that went, as runs from the end.
    for (int i = int(have.size()) - 1; i >= 0; --i) {
        if (wanted.contains(have.at(i)))
            continue;
        int first = i;
        while (first > 0 && !wanted.contains(have.at(first - 1)))
            --first;
        beginRemoveRows({}, o + first, o + i);
        m_rows.erase(m_rows.begin() + o + first, m_rows.begin() + o + i + 1);
        have.erase(have.begin() + first, have.begin() + i + 1);
        endRemoveRows();
        i = first;
    }

    // Then in the new order: new rows inserted in runs, kept ones moved to
    // their place, and a row's data replaced when it differs.
    const QSet<QString> kept(have.cbegin(), have.cend());
    QHash<QString, int> place;
    for (int i = 0; i < keys.size(); ++i)
        place.insert(keys.at(i), i);
    for (int i = 0; i < keys.size();) {
        if (!kept.contains(keys.at(i))) {
            int end = i + 1;
            while (end < keys.size() && !kept.contains(keys.at(end)))
                ++end;
            beginInsertRows({}, o + i, o + end - 1);
            for (int j = i; j < end; ++j) {
                m_rows.insert(o + j, rows.at(j));
                have.insert(j, keys.at(j));
            }
            endInsertRows();
            i = end;
            continue;
        }
        if (have.at(i) != keys.at(i)) {
            const qsizetype at = have.indexOf(keys.at(i), i + 1);
            if (at == i + 1) {
                // The row here went down, not the next one up: one move, not many.
                const int down = int(qMin<qsizetype>(place.value(have.at(i)), have.size() - 1));
                beginMoveRows({}, o + i, o + i, {}, o + down + 1);
                m_rows.move(o + i, o + down);
                have.move(i, down);
            } else {
                beginMoveRows({}, o + int(at), o + int(at), {}, o + i);
                m_rows.move(o + at, o + i);
                have.move(at, i);
            }
            endMoveRows();
        }
        if (m_rows.at(o + i) != rows.at(i)) {
            m_rows[o + i] = rows.at(i);
            const QModelIndex changed = index(o + i);
            emit dataChanged(changed, changed, {Qt::UserRole});
        }
        ++i;
    }
}
