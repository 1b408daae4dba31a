/*
 * Turns the current row list into a new one through single removals, inserts, moves and updates,
 * each announced to Qt, so that attached views keep the rows that stay. The kind is a row's
 * identity, so a list should hold each kind at most once.
 */
#include "app/features/rescue/rescue_action_model.h"

#include <algorithm>

namespace zavro {

namespace {

// Answers -1 when no row at or after `from` has the kind.
int indexOfKind(const std::vector<RescueActionModel::Row> &rows, RescueActionModel::Kind kind,
                std::size_t from)
{
    for (std::size_t i = from; i < rows.size(); ++i)
        if (rows[i].kind == kind)
            return int(i);
    return -1;
}

} // namespace

RescueActionModel::RescueActionModel(QObject *parent) : QAbstractListModel(parent) {}

void RescueActionModel::setRows(std::vector<Row> rows)
{
    // Rows whose kind is gone leave first, from the back so earlier indexes stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (indexOfKind(rows, m_rows[std::size_t(i)].kind, 0) >= 0)
            continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
    // Then position by position: the same kind is updated, a kind further down moves up, a new
    // kind is inserted.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows before i already match `rows`, so the search starts at i and a hit is never above
        // it.
        const int found = indexOfKind(m_rows, rows[i].kind, i);
        if (found < 0) {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(m_rows.begin() + std::ptrdiff_t(i), rows[i]);
            endInsertRows();
            continue;
        }
        if (std::size_t(found) != i) {
            // With Reset at 2 wanted at 0, Qt is told that row 2 goes before row 0, and the
            // rotation turns [DeleteDownloads, ClearCache, Reset] into [Reset, DeleteDownloads,
            // ClearCache].
            beginMoveRows({}, found, found, {}, int(i));
            std::rotate(m_rows.begin() + std::ptrdiff_t(i), m_rows.begin() + found,
                        m_rows.begin() + found + 1);
            endMoveRows();
        }
        // Compared after any move, so equal rows emit nothing.
        if (m_rows[i] != rows[i]) {
            m_rows[i] = rows[i];
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
}

int RescueActionModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RescueActionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const auto &row = m_rows[std::size_t(index.row())];
    switch (role) {
    case KindRole: return QVariant::fromValue(row.kind);
    case KeyRole: return row.key;
    case TitleRole: return row.title;
    case ExplanationRole: return row.explanation;
    case DestructiveRole: return row.destructive;
    default: return {};
    }
}

QHash<int, QByteArray> RescueActionModel::roleNames() const
{
    return {
        {KindRole, "kind"},
        {KeyRole, "key"},
        {TitleRole, "title"},
        {ExplanationRole, "explanation"},
        {DestructiveRole, "destructive"},
    };
}

} // namespace zavro

#include "moc_rescue_action_model.cpp"
