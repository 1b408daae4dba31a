#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// Rows of plain maps for a list view, each with a unique "id", or rows of a typed record with
/// their ids beside them. A new list is applied by id:
/// rows that went are removed, new ones inserted, kept ones moved and changed in place, so
/// delegates and the scroll position survive; a list of a thousand rows costs one pass, with the
/// removals and insertions in runs. Roles: "rowId" and "row" (the whole map). Main
/// thread only; owned by the container that fills it.
class KeyedRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by its container")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, RowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Rows whose id repeats an earlier one are dropped.
    void setRows(const QVariantList &rows);
    /// The same for rows of any type, each with the id at its index in `ids` (as long as `rows`);
    /// a row counts as changed when its value compares unequal.
    void setRows(const QVariantList &rows, const QStringList &ids);
    const QVariantList &rows() const { return m_rows; }
    int count() const { return static_cast<int>(m_rows.size()); }
    /// The index of the row with that id; -1 when absent.
    Q_INVOKABLE int indexOf(const QString &id) const;

Q_SIGNALS:
    void countChanged();

protected:
    /// The roles a row changed in place is announced with; a subclass whose roles read the row's
    /// fields names none, which tells the views that every role changed.
    virtual QList<int> changedRoles() const { return {RowRole}; }

private:
    QVariantList m_rows;
    /// Each row's id, by index.
    QStringList m_ids;
};

} // namespace zavro
