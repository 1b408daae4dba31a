#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Where an open item lies relative to its open descendants: `After` nearer the window edge,
/// `Before` farther from it (nearer the main content).
enum class SideBarMenuAlignment { Before, After };

class SideBarMenuItem;

/// The optional parts of a menu item.
struct SideBarMenuItemOptions
{
    std::optional<double> initialWidth;
    std::vector<std::shared_ptr<SideBarMenuItem>> children;
    SideBarMenuAlignment alignment = SideBarMenuAlignment::After;
};

/// One node of a side-bar menu tree: a panel with its width limits. What the panel shows is the
/// page's: its view picks the content by the item's id. The constructor takes the children and
/// sets itself as their parent, so a tree is built bottom-up and never re-parented.
class SideBarMenuItem
{
public:
    static std::shared_ptr<SideBarMenuItem>
    make(std::string id, double minimumWidth, double maximumWidth,
         SideBarMenuItemOptions options = SideBarMenuItemOptions{});

    const std::string &id() const { return m_id; }
    double minimumWidth() const { return m_minimumWidth; }
    double maximumWidth() const { return m_maximumWidth; }
    std::optional<double> initialWidth() const { return m_initialWidth; }
    SideBarMenuAlignment alignment() const { return m_alignment; }
    const std::vector<std::shared_ptr<SideBarMenuItem>> &children() const { return m_children; }
    /// None for a root.
    const SideBarMenuItem *parent() const { return m_parent; }
    /// Minimum at or above maximum: shown at its minimum, without a handle, outside the budget.
    bool isFixed() const { return m_minimumWidth >= m_maximumWidth; }

private:
    SideBarMenuItem(std::string id, double minimumWidth, double maximumWidth,
                    SideBarMenuItemOptions options);

    std::string m_id;
    double m_minimumWidth;
    double m_maximumWidth;
    std::optional<double> m_initialWidth;
    SideBarMenuAlignment m_alignment;
    std::vector<std::shared_ptr<SideBarMenuItem>> m_children;
    const SideBarMenuItem *m_parent = nullptr;
};

} // namespace zavro
