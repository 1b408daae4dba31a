#pragma once

#include "app/shared/views/lists/keyed_rows_model.h"

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// Rows of plain maps for a list view with one named role per field, so that a delegate declares
/// each field it reads as a typed `required property` and a misspelt field fails at load time
/// instead of showing a blank row. Roles: "rowId" (the row's "id") and one per field named at
/// construction, read from the map key of the same name; a field the row lacks reads as an
/// invalid value. A new list is applied by id exactly as KeyedRowsModel applies it (rows removed,
/// inserted, moved and changed in place, never a reset); a changed row notifies all its roles.
/// Main thread only; owned by the container that fills it.
class NamedRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by its container")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, FirstFieldRole };

    /// `fields` are the map keys the delegates read; none may be "id", "index" or "model", which
    /// QML reserves in a delegate.
    explicit NamedRowsModel(QByteArrayList fields, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Rows whose id repeats an earlier one are dropped.
    void setRows(const QVariantList &rows) { m_keyed.setRows(rows); }
    const QVariantList &rows() const { return m_keyed.rows(); }
    int count() const { return m_keyed.count(); }
    /// The index of the row with that id; -1 when absent.
    Q_INVOKABLE int indexOf(const QString &id) const { return m_keyed.indexOf(id); }

Q_SIGNALS:
    void countChanged();

private:
    QByteArrayList m_fields;
    /// Keeps the rows and works out each change; this model passes its signals on.
    KeyedRowsModel m_keyed;
};

} // namespace zavro
