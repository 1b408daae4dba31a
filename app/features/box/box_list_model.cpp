/*
 * Serves rows of named values to views, one role per name given at construction. The first name is
 * a row's identity, by which `setRows` chooses between updating rows in place and resetting the
 * model.
 */
#include "app/features/box/box_list_model.h"

namespace zavro {

BoxListModel::BoxListModel(QStringList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{}

void BoxListModel::setRows(std::vector<QVariantMap> rows)
{
    // Order counts: ids 1, 2 replaced by 1, 2 update in place, while 2, 1 cause a reset. Comparing
    // rows needs at least one role.
    const bool sameIds =
        rows.size() == m_rows.size() &&
        std::equal(rows.begin(), rows.end(), m_rows.begin(), [this](const auto &a, const auto &b) {
            return a.value(m_roles.front()) == b.value(m_roles.front());
        });
    if (sameIds) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == m_rows[i])
                continue;
            m_rows[i] = std::move(rows[i]);
            const auto at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

int BoxListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant BoxListModel::data(const QModelIndex &index, int role) const
{
    // Reverses the numbering in `roleNames`: `Qt::UserRole + 3` gives column 2, and built-in roles
    // such as `Qt::DisplayRole` turn negative and get an empty value.
    const int column = role - Qt::UserRole - 1;
    if (!index.isValid() || index.row() >= int(m_rows.size()) || column < 0 ||
        column >= m_roles.size())
        return {};
    return m_rows[std::size_t(index.row())].value(m_roles[column]);
}

QHash<int, QByteArray> BoxListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles[i].toUtf8());
    return names;
}

} // namespace zavro

#include "moc_box_list_model.cpp"
