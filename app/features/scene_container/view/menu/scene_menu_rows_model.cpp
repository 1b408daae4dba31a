/*
 * Adds a highlight role on top of the base model's rows by keeping the values in a hash beside
 * them. A read takes the row's id from the base and looks it up in that hash, and a write compares
 * the old hash with the new one and signals just the rows that differ.
 */
#include "app/features/scene_container/view/menu/scene_menu_rows_model.h"

#include <QSet>

namespace zavro {

QVariant SceneMenuRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != HighlightRole)
        return KeyedRowsModel::data(index, role);
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    return highlightOf(KeyedRowsModel::data(index, IdRole).toString());
}

QHash<int, QByteArray> SceneMenuRowsModel::roleNames() const
{
    auto names = KeyedRowsModel::roleNames();
    names.insert(HighlightRole, "highlight");
    return names;
}

void SceneMenuRowsModel::setHighlights(QHash<QString, double> highlights)
{
    if (highlights == m_highlights)
        return;
    // A missing id counts as 0 on both sides: going from {a: 0.4} to {b: 0.2} touches a through
    // the first loop and b through the second.
    QSet<QString> touched;
    for (auto it = m_highlights.cbegin(); it != m_highlights.cend(); ++it)
        if (highlights.value(it.key(), 0.0) != it.value())
            touched.insert(it.key());
    for (auto it = highlights.cbegin(); it != highlights.cend(); ++it)
        if (m_highlights.value(it.key(), 0.0) != it.value())
            touched.insert(it.key());
    // Stored before the signals, because a view handling dataChanged reads the new value back
    // through data().
    m_highlights = std::move(highlights);
    for (const auto &id : touched) {
        if (const auto row = indexOf(id); row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {HighlightRole});
    }
}

} // namespace zavro

#include "moc_scene_menu_rows_model.cpp"
