/*
 * Serves a fixed list of speeds to item views, one row per speed, and works out each role's value
 * when data() is asked for it. setCurrent() moves the mark between rows and signals just the rows
 * it touches.
 */
#include "video_player/view/speed_menu_model.h"

#include "video_player/view/player_view_keys.h"

namespace zavro {

SpeedMenuModel::SpeedMenuModel(std::vector<double> speeds, std::function<QString(double)> label,
                               double current, QObject *parent)
    : QAbstractListModel(parent), m_speeds(std::move(speeds)), m_label(std::move(label)),
      m_current(current)
{}

int SpeedMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_speeds.size());
}

QVariant SpeedMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const double speed = m_speeds.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case SpeedRole: return speed;
    case LabelRole: return m_label(speed);
    case KeyRole: return QString::fromStdString(videoPlayerKeys::speedMenuItem(speed));
    // Exact comparison: a current speed that is not in the list marks no row.
    case CurrentRole: return speed == m_current;
    default: return {};
    }
}

QHash<int, QByteArray> SpeedMenuModel::roleNames() const
{
    return {{SpeedRole, "speed"}, {LabelRole, "label"}, {KeyRole, "key"}, {CurrentRole, "current"}};
}

void SpeedMenuModel::setCurrent(double speed)
{
    if (speed == m_current)
        return;
    const double was = m_current;
    m_current = speed;
    // m_current is already new here, so a view that rereads on the signal gets the new mark. With
    // speeds 2, 1.5, 1 and a change from 1 to 2, rows 0 and 2 signal.
    for (int row = 0; row < rowCount(); ++row) {
        const double at = m_speeds.at(static_cast<std::size_t>(row));
        if (at == was || at == speed)
            Q_EMIT dataChanged(index(row), index(row), {CurrentRole});
    }
}

} // namespace zavro

#include "moc_speed_menu_model.cpp"
