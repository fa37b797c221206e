#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QVariantList>

// A list model over rows (maps with a key, "id" unless keyName says another)
// that keeps each row's delegate
// while a row with that id stays in the list: a new list of rows updates rows
// in place and moves, inserts and removes only what changed, never resets.
// Delegates read a row as modelData, so an editor in one outlives changes.
class KeyedRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    // Set before the first rows: which field of a row tells rows apart.
    Q_PROPERTY(QString keyName READ keyName WRITE setKeyName NOTIFY keyNameChanged)

public:
    explicit KeyedRows(QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }
    void setRows(const QVariantList &rows);
    QString keyName() const { return m_keyName; }
    void setKeyName(const QString &name);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();
    void keyNameChanged();

private:
    void sync(const QVariantList &rows);
    // Matches rows against m_rows[from, to) by key.
    void syncBetween(const QVariantList &rows, int from, int to);
    QStringList keysOf(const QVariantList &rows) const;

    QVariantList m_rows;
    QString m_keyName = QStringLiteral("id");
    // A delegate reacting to one change may cause the next: that one waits
    // until the first is applied.
    bool m_syncing = false;
    bool m_hasNext = false;
    QVariantList m_next;
};
