#pragma once

#include "app/shared/views/lists/keyed_rows_model.h"

#include <QByteArrayList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// Keyed rows as KeyedRowsModel applies them (by "id", moved and changed in place, never reset),
/// with one role per field named at construction, so that a delegate declares each field it
/// reads as a typed `required property` (`required property string title` instead of
/// `row.title`) and a misspelt field fails at load time instead of showing a blank row. A field a
/// row lacks reads as an invalid value, so the container fills every field of every row. A row that
/// changes tells its views that every role changed. Main thread only; owned by the container that
/// fills it.
class NamedRowsModel : public zavro::KeyedRowsModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("filled by its container")
public:
    /// The first field's role; the others follow in the order given.
    static constexpr int FirstFieldRole = Qt::UserRole + 64;

    /// `fields` must not repeat "rowId" or "row", nor be "id", "index" or "model", which QML
    /// reserves in a delegate.
    explicit NamedRowsModel(QByteArrayList fields, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    /// The role of a field, or of "rowId"; -1 for a field the model was not made with.
    int roleOf(const QByteArray &field) const;

    /// Rows without an id of their own, identified by their place: row i stays row i and changes
    /// in place. For lists whose rows have no identity beyond their order.
    static QVariantList numbered(const QVariantList &rows);

protected:
    QList<int> changedRoles() const override { return {}; }

private:
    QByteArrayList m_fields;
};

} // namespace zavro
