#include "app/shared/views/lists/keyed_rows_model.h"

#include <QSet>

namespace zavro {

namespace {
QString idOf(const QVariant &row)
{
    return row.toMap().value(QStringLiteral("id")).toString();
}
} // namespace

int KeyedRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant KeyedRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const auto &row = m_rows.at(index.row());
    if (role == IdRole)
        return idOf(row);
    if (role == RowRole)
        return row;
    return {};
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{IdRole, "rowId"}, {RowRole, "row"}};
}

int KeyedRowsModel::indexOf(const QString &id) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (idOf(m_rows.at(i)) == id)
            return i;
    return -1;
}

void KeyedRowsModel::setRows(const QVariantList &incoming)
{
    QVariantList next;
    QSet<QString> nextIds;
    for (const auto &row : incoming) {
        const auto id = idOf(row);
        if (nextIds.contains(id))
            continue;
        nextIds.insert(id);
        next.push_back(row);
    }
    const int before = count();
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        if (!nextIds.contains(idOf(m_rows.at(i)))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    for (int i = 0; i < next.size(); ++i) {
        const auto id = idOf(next.at(i));
        const int at = indexOf(id);
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next.at(i));
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        if (m_rows.at(i) != next.at(i)) {
            m_rows[i] = next.at(i);
            Q_EMIT dataChanged(index(i), index(i), {RowRole});
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace zavro

#include "moc_keyed_rows_model.cpp"
