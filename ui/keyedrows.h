#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

// A list model over rows (maps) that keeps each row's delegate while a row with
// the same key stays in the list: a new list of rows updates rows in place and
// moves, inserts and removes only what changed, never resets. Delegates read
// the row as modelData; an open editor in one therefore outlives model changes.
class KeyedRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QString keyName READ keyName WRITE setKeyName NOTIFY keyNameChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit KeyedRows(QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    // The map entry that names a row ("id" unless told).
    QString keyName() const { return m_keyName; }
    void setKeyName(const QString &name);
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();
    void keyNameChanged();
    void countChanged();

private:
    QStringList keysOf(const QVariantList &rows) const;
    void sync(const QVariantList &rows);

    QVariantList m_rows;
    QStringList m_keys;
    QString m_keyName = QStringLiteral("id");
    // A delegate reacting to one change may cause the next: that one waits
    // until the first is applied.
    bool m_syncing = false;
    bool m_hasNext = false;
    QVariantList m_next;
};
