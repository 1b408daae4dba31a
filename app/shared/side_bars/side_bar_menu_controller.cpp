/*
 * Holds the state of a side-bar menu: the tree, an id map over it, the selected id and the open
 * path derived from that selection. After construction, each change ends in changed(), on which
 * listeners such as SideBarMenuModel read the path afresh. A successful select() builds the whole
 * path anew instead of editing the old one. The root must not be null: it is dereferenced as soon
 * as it is set.
 */
#include "app/shared/side_bars/side_bar_menu_controller.h"

#include "app/shared/side_bars/side_bar_menu_item.h"

#include <deque>

namespace zavro {

SideBarMenuController::SideBarMenuController(std::shared_ptr<SideBarMenuItem> root,
                                             InitialWidth initialWidth, WidthUpdate onWidthUpdate,
                                             QObject *parent)
    : QObject(parent), m_initialWidth(std::move(initialWidth)),
      m_onWidthUpdate(std::move(onWidthUpdate))
{
    m_root = std::move(root);
    index(m_root);
    m_openPath = {m_root};
    m_current = m_root->id();
}

SideBarMenuController::~SideBarMenuController() = default;

void SideBarMenuController::index(const std::shared_ptr<SideBarMenuItem> &item)
{
    // Depth first, parent before children: of two items with one id the later one wins.
    m_items[item->id()] = item;
    for (const auto &child : item->children())
        index(child);
}

void SideBarMenuController::select(const QString &id)
{
    select(id.toStdString());
}

void SideBarMenuController::select(const std::string &id)
{
    const auto it = m_items.find(id);
    if (it == m_items.end())
        return;
    m_current = id;
    // Parents are reached through the tree's own pointers; the id map only finds the start.
    std::deque<std::shared_ptr<SideBarMenuItem>> path;
    // parent() gives a bare pointer while the open path holds shared ones, so the tree is walked
    // once to pair each item's address with its shared pointer.
    std::map<const SideBarMenuItem *, std::shared_ptr<SideBarMenuItem>> owners;
    const std::function<void(const std::shared_ptr<SideBarMenuItem> &)> own =
        [&](const std::shared_ptr<SideBarMenuItem> &item) {
            owners[item.get()] = item;
            for (const auto &child : item->children())
                own(child);
        };
    own(m_root);
    for (const SideBarMenuItem *visit = it->second.get(); visit; visit = visit->parent()) {
        const auto owner = owners.find(visit);
        if (owner == owners.end())
            break;
        // Going upwards, each ancestor joins one end of the path so far. With A under the root R,
        // both After, and B selected under A, it grows from B to A B to R A B; were A Before, it
        // would end as R B A.
        if (visit->alignment() == SideBarMenuAlignment::Before)
            path.push_back(owner->second);
        else
            path.push_front(owner->second);
    }
    m_openPath.assign(path.begin(), path.end());
    Q_EMIT changed();
}

bool SideBarMenuController::contains(const QString &id) const
{
    const auto text = id.toStdString();
    for (const auto &item : m_openPath)
        if (item->id() == text)
            return true;
    return false;
}

void SideBarMenuController::toggle(const QString &id)
{
    // An ancestor of the selected item counts as open too, so toggling it closes it together with
    // everything below it.
    select(contains(id) ? m_root->id() : id.toStdString());
}

void SideBarMenuController::setRoot(std::shared_ptr<SideBarMenuItem> root)
{
    m_root = std::move(root);
    // Without this, ids of the old tree could still be selected.
    m_items.clear();
    index(m_root);
    m_openPath = {m_root};
    m_current = m_root->id();
    Q_EMIT changed();
}

void SideBarMenuController::toggleVisibility()
{
    // The path is left alone, so showing the bars again brings back the same items.
    m_visible = !m_visible;
    Q_EMIT changed();
}

QString SideBarMenuController::rootId() const
{
    return QString::fromStdString(m_root->id());
}

} // namespace zavro

#include "moc_side_bar_menu_controller.cpp"
