#pragma once

#include <QByteArrayList>
#include <QIdentityProxyModel>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class KeyedRowsModel;

/// Rows of plain maps for a list view whose delegates read each field as its own role, so that a
/// delegate declares a typed `required property` per field instead of reading one map.
/// Rows are applied by their "id" as `KeyedRowsModel` applies them: kept rows move and change in
/// place and never reset the view. The roles are the field names given at construction, in that
/// order; a field a row lacks reads as an invalid value, which fails a typed required property
/// loudly. A changed row tells its views that every role changed. Main thread only; owned by the
/// container that fills it.
class RoleRowsModel : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by its container")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit RoleRowsModel(QByteArrayList fields, QObject *parent = nullptr);
    ~RoleRowsModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Rows whose id repeats an earlier one are dropped.
    void setRows(const QVariantList &rows);
    const QVariantList &rows() const;
    int count() const;
    /// The index of the row with that id; -1 when absent.
    Q_INVOKABLE int indexOf(const QString &id) const;
    /// The role of a field; -1 for a field the model was not built with.
    int roleOf(const QByteArray &field) const;

    /// Rows without an id of their own, identified by their place: row i stays row i and changes
    /// in place. For lists whose rows have no identity beyond their order.
    static QVariantList numbered(const QVariantList &rows);

Q_SIGNALS:
    void countChanged();

private:
    std::unique_ptr<KeyedRowsModel> m_rows;
    QByteArrayList m_fields;
};

} // namespace zavro
