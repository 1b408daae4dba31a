#include "app/shared/views/lists/named_rows_model.h"

namespace zavro {

NamedRowsModel::NamedRowsModel(QByteArrayList fields, QObject *parent)
    : KeyedRowsModel(parent), m_fields(std::move(fields))
{
    for (qsizetype i = 0; i < m_fields.size(); ++i)
        m_fieldRoles.push_back(FirstFieldRole + static_cast<int>(i));
    // The keyed update names only the whole-row role; a delegate bound to the fields listens to
    // theirs, so the change is repeated for them.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &first, const QModelIndex &last, const QList<int> &roles) {
                if (roles.size() == 1 && roles.front() == RowRole)
                    Q_EMIT dataChanged(first, last, m_fieldRoles);
            });
}

QVariant NamedRowsModel::data(const QModelIndex &index, int role) const
{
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
        names.insert(m_fieldRoles.at(i), m_fields.at(i));
    return names;
}

int NamedRowsModel::roleOf(const QByteArray &field) const
{
    const auto at = m_fields.indexOf(field);
    return at < 0 ? -1 : m_fieldRoles.at(at);
}

} // namespace zavro

#include "moc_named_rows_model.cpp"
