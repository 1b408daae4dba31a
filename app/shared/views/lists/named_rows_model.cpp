/*
 * Extends the keyed rows with one role per configured field by mapping a role number to a position
 * in the field list and back. Storage and updates stay in the base class.
 */
#include "app/shared/views/lists/named_rows_model.h"

namespace zavro {

NamedRowsModel::NamedRowsModel(QByteArrayList fields, QObject *parent)
    : KeyedRowsModel(parent), m_fields(std::move(fields))
{}

QVariant NamedRowsModel::data(const QModelIndex &index, int role) const
{
    // With fields "title" and "size", FirstFieldRole + 1 gives 1 and reads "size". A role outside
    // the field range goes to the base class.
    const auto field = role - FirstFieldRole;
    if (field < 0 || field >= m_fields.size())
        return KeyedRowsModel::data(index, role);
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return rows().at(index.row()).toMap().value(QString::fromLatin1(m_fields.at(field)));
}

QHash<int, QByteArray> NamedRowsModel::roleNames() const
{
    auto names = KeyedRowsModel::roleNames();
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        names.insert(FirstFieldRole + static_cast<int>(i), m_fields.at(i));
    return names;
}

int NamedRowsModel::roleOf(const QByteArray &field) const
{
    if (field == "rowId")
        return IdRole;
    const auto at = m_fields.indexOf(field);
    return at < 0 ? -1 : FirstFieldRole + static_cast<int>(at);
}

QVariantList NamedRowsModel::numbered(const QVariantList &rows)
{
    QVariantList out;
    out.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        auto row = rows.at(i).toMap();
        // Any id already in the map is overwritten. Three rows get "0", "1" and "2"; a later list
        // of two keeps the first two ids, so setRows removes only the third.
        row.insert(QStringLiteral("id"), QString::number(i));
        out.push_back(row);
    }
    return out;
}

} // namespace zavro

#include "moc_named_rows_model.cpp"
