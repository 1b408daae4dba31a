/*
 * Builds the menu's nodes and links the children to their parent while the parent is being
 * constructed.
 */
#include "app/shared/side_bars/side_bar_menu_item.h"

namespace zavro {

std::shared_ptr<SideBarMenuItem> SideBarMenuItem::make(std::string id, double minimumWidth,
                                                       double maximumWidth,
                                                       SideBarMenuItemOptions options)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<SideBarMenuItem>(
        new SideBarMenuItem(std::move(id), minimumWidth, maximumWidth, std::move(options)));
}

SideBarMenuItem::SideBarMenuItem(std::string id, double minimumWidth, double maximumWidth,
                                 SideBarMenuItemOptions options)
    : m_id(std::move(id)), m_minimumWidth(minimumWidth), m_maximumWidth(maximumWidth),
      m_initialWidth(options.initialWidth), m_alignment(options.alignment),
      m_children(std::move(options.children))
{
    // The link upwards is a bare pointer: the parent already shares ownership of its children, and
    // owning links both ways would keep them all alive forever.
    for (const auto &child : m_children)
        if (child)
            child->m_parent = this;
}

} // namespace zavro
