#include "app/shared/views/lists/keyed_rows_model.h"

#include <QHash>
#include <QSet>
#include <QStringList>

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
    if (role == IdRole)
        return m_ids.at(index.row());
    if (role == RowRole)
        return m_rows.at(index.row());
    return {};
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{IdRole, "rowId"}, {RowRole, "row"}};
}

int KeyedRowsModel::indexOf(const QString &id) const
{
    return static_cast<int>(m_ids.indexOf(id));
}

void KeyedRowsModel::setRows(const QVariantList &incoming)
{
    QStringList ids;
    ids.reserve(incoming.size());
    for (const auto &row : incoming)
        ids.push_back(idOf(row));
    setRows(incoming, ids);
}

void KeyedRowsModel::setRows(const QVariantList &incoming, const QStringList &incomingIds)
{
    Q_ASSERT(incoming.size() == incomingIds.size());
    QVariantList next;
    QStringList nextIds;
    QSet<QString> wanted;
    next.reserve(incoming.size());
    nextIds.reserve(incoming.size());
    for (qsizetype i = 0; i < incoming.size() && i < incomingIds.size(); ++i) {
        const auto &id = incomingIds.at(i);
        if (wanted.contains(id))
            continue;
        wanted.insert(id);
        nextIds.push_back(id);
        next.push_back(incoming.at(i));
    }
    const int before = count();
    // A list of a thousand rows is applied in one pass: the rows that went leave in runs, the
    // new ones come in runs, and a kept row is looked for only from where it belongs, so that a
    // filter that hides or shows most rows costs a few signals, not one scan per row.
    for (auto last = m_ids.size() - 1; last >= 0; --last) {
        if (wanted.contains(m_ids.at(last)))
            continue;
        auto first = last;
        while (first > 0 && !wanted.contains(m_ids.at(first - 1)))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        m_rows.remove(first, last - first + 1);
        m_ids.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }
    const QSet<QString> kept(m_ids.begin(), m_ids.end());
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (!kept.contains(nextIds.at(i))) {
            auto end = i;
            while (end + 1 < next.size() && !kept.contains(nextIds.at(end + 1)))
                ++end;
            beginInsertRows({}, static_cast<int>(i), static_cast<int>(end));
            for (auto at = i; at <= end; ++at) {
                m_rows.insert(at, next.at(at));
                m_ids.insert(at, nextIds.at(at));
            }
            endInsertRows();
            i = end;
            continue;
        }
        if (m_ids.at(i) != nextIds.at(i)) {
            // Every row before i is in place, so the row is further down.
            const auto at = m_ids.indexOf(nextIds.at(i), i + 1);
            beginMoveRows({}, static_cast<int>(at), static_cast<int>(at), {}, static_cast<int>(i));
            m_rows.move(at, i);
            m_ids.move(at, i);
            endMoveRows();
        }
        if (m_rows.at(i) != next.at(i)) {
            m_rows[i] = next.at(i);
            Q_EMIT dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)),
                               changedRoles());
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace zavro

#include "moc_keyed_rows_model.cpp"
