/*
 * Turns the controller's open path into list rows and keeps them in step with it. A change of the
 * path, the visibility or the available width runs rebuild(), which computes the new states, lets
 * apply() report the differences row by row, and starts a timer. When that fires, settle() sends
 * the cleaned-up list through apply() as well. Drags bypass this path and change the widths in
 * m_states directly.
 */
#include "app/shared/side_bars/side_bar_menu_model.h"

#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "core/async/timer_source.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zavro {

SideBarMenuModel::SideBarMenuModel(SideBarMenuController &controller,
                                   std::shared_ptr<TimerSource> timers, QObject *parent)
    : QAbstractListModel(parent), m_controller(&controller), m_timers(std::move(timers))
{
    connect(&controller, &SideBarMenuController::changed, this, &SideBarMenuModel::rebuild);
    // The controller's first path was set before this connection existed, so it is read here
    // without waiting for a signal.
    rebuild();
}

SideBarMenuModel::~SideBarMenuModel() = default;

int SideBarMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_states.size());
}

QVariant SideBarMenuModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_states.size()))
        return {};
    const auto &state = m_states[std::size_t(index.row())];
    switch (role) {
    case IdRole: return QString::fromStdString(state.bar.id);
    case WidthRole: return state.width;
    case ClosingRole: return state.closing;
    case StartOpenRole: return state.startOpen;
    case PreviousIdRole:
        return state.previousContentId ? QString::fromStdString(*state.previousContentId)
                                       : QString();
    case ResizableRole: return !state.closing && state.bar.isResizable();
    case HandleOffsetRole: return handleOffset(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> SideBarMenuModel::roleNames() const
{
    return {{IdRole, "barId"},
            {WidthRole, "barWidth"},
            {ClosingRole, "closing"},
            {StartOpenRole, "startOpen"},
            {PreviousIdRole, "previousId"},
            {ResizableRole, "resizable"},
            {HandleOffsetRole, "handleOffset"}};
}

void SideBarMenuModel::setAvailableWidth(double width)
{
    // An unchanged width stops here too, since a rebuild would start the settle timer again.
    if (!std::isfinite(width) || width < 0 || width == m_availableWidth)
        return;
    m_availableWidth = width;
    rebuild();
}

void SideBarMenuModel::drag(int row, double dx)
{
    if (row < 0 || row >= int(m_states.size()) || m_states[std::size_t(row)].closing ||
        !m_states[std::size_t(row)].bar.isResizable())
        return;
    if (!dragSideBar(m_states, std::size_t(row), dx, m_availableWidth))
        return;
    // All rows are reported, because a handle's offset adds up the widths before it and one
    // dragged bar moves the handles after it.
    Q_EMIT dataChanged(index(0), index(int(m_states.size()) - 1), {WidthRole, HandleOffsetRole});
    Q_EMIT barsChanged();
}

void SideBarMenuModel::endDrag(int row)
{
    if (row < 0 || row >= int(m_states.size()))
        return;
    const auto &state = m_states[std::size_t(row)];
    // Later rebuilds pass this map to buildSideBars, so the width is remembered even when the
    // controller has no callback.
    m_remembered[state.bar.id] = state.width;
    if (m_controller && m_controller->onWidthUpdate())
        m_controller->onWidthUpdate()(state.bar.id, state.width);
}

double SideBarMenuModel::totalWidth() const
{
    double total = 0;
    for (const auto &state : m_states)
        total += state.width;
    return total;
}

double SideBarMenuModel::handleOffset(int row) const
{
    double sum = 0;
    // With widths 200, 150 (closing) and 300 the rows give 200, 200 and 500, while totalWidth()
    // gives 650.
    for (int i = 0; i <= row && i < int(m_states.size()); ++i)
        if (!m_states[std::size_t(i)].closing)
            sum += m_states[std::size_t(i)].width;
    return sum;
}

void SideBarMenuModel::rebuild()
{
    if (!m_controller)
        return;
    std::vector<SideBar> bars;
    // Hidden bars are simply an empty list, so they go through the same update as bars closed by a
    // selection.
    if (m_controller->isVisible())
        bars = buildSideBars(m_controller->openPath(), m_availableWidth, m_remembered,
                             m_controller->initialWidth());
    auto update = updateSideBarStates(m_states, bars);
    apply(std::move(update.states));
    // The callback reads the flag when it fires, not when the timer is made, so one timer serves
    // every rebuild and the latest update decides how to settle.
    if (!m_timer)
        m_timer = m_timers->createTimer([this] { settle(m_settlesSwitch); });
    m_settlesSwitch = update.inPlaceSwitch;
    m_timer->start(std::chrono::milliseconds{animationMs});
}

void SideBarMenuModel::settle(bool inPlaceSwitch)
{
    // apply() finds the differences against m_states, so the changes are made on a copy.
    auto next = m_states;
    if (inPlaceSwitch) {
        for (auto &state : next)
            state.previousContentId.reset();
    } else {
        std::erase_if(next, [](const SideBarState &state) { return state.closing; });
    }
    apply(std::move(next));
}

void SideBarMenuModel::apply(std::vector<SideBarState> next)
{
    // Bars keep their relative order across an update, so a walk of both lists finds the rows
    // to remove, insert and change.
    std::size_t row = 0;
    std::size_t j = 0;
    while (row < m_states.size() || j < next.size()) {
        // Tells a removed bar from one that only has new bars before it. Going from A B C to A C
        // D, A matches, B is nowhere in the rest and is removed, C matches, and D is inserted at
        // row 2.
        const bool inNextLater =
            row < m_states.size() &&
            std::any_of(next.begin() + std::ptrdiff_t(j), next.end(),
                        [&](const SideBarState &s) { return s.bar.id == m_states[row].bar.id; });
        if (row < m_states.size() && j < next.size() && m_states[row].bar.id == next[j].bar.id) {
            if (!(m_states[row] == next[j])) {
                m_states[row] = next[j];
                Q_EMIT dataChanged(index(int(row)), index(int(row)));
            }
            ++row;
            ++j;
        } else if (row < m_states.size() && !inNextLater) {
            beginRemoveRows({}, int(row), int(row));
            m_states.erase(m_states.begin() + std::ptrdiff_t(row));
            endRemoveRows();
        } else {
            // Here j is always inside next: either the old rows have run out, or this row's bar
            // was found further on in next.
            beginInsertRows({}, int(row), int(row));
            m_states.insert(m_states.begin() + std::ptrdiff_t(row), next[j]);
            endInsertRows();
            ++row;
            ++j;
        }
    }
    // An inserted, removed or resized row shifts the offsets of later rows that did not change
    // themselves.
    if (!m_states.empty())
        Q_EMIT dataChanged(index(0), index(int(m_states.size()) - 1), {HandleOffsetRole});
    Q_EMIT barsChanged();
}

} // namespace zavro

#include "moc_side_bar_menu_model.cpp"
