#pragma once

#include "domain/models/scene_container/container_capabilities.h"

#include <memory>
#include <optional>

namespace zavro {

class ContainerMenuController;
class KeyValueStore;
class SideBarMenuController;
class SideBarMenuModel;
class SideBarWidthPreferences;
struct ContainerMenuInputs;
struct ContainerMenuServices;

/// The side bars of a workspace page: the menu tree with the widths stored in the App's
/// preferences, the model the bars read, and the rail with its panels. The bars start on a
/// placeholder tree that the first ready state replaces before they first show; the tree is
/// rebuilt only when the container's capabilities change. The rail comes with `openPanels`.
/// `closePanels` closes the rail, `closeBars` then drops the tree and its model. Main thread
/// only.
class ContainerPageMenus
{
public:
    explicit ContainerPageMenus(std::shared_ptr<KeyValueStore> preferences);
    ~ContainerPageMenus();

    SideBarMenuController *bars() const { return m_menu.get(); }
    SideBarMenuModel *model() const { return m_model.get(); }
    ContainerMenuController *panels() const { return m_panels.get(); }
    /// How often the tree was rebuilt for new capabilities.
    int rebuilds() const { return m_rebuilds; }

    void openPanels(ContainerMenuInputs inputs, const ContainerMenuServices &services);
    /// The tree for `capabilities`, unless it already is.
    void apply(const ContainerCapabilities &capabilities);
    /// The rail and its panels read the page again.
    void refresh();
    void closePanels();
    void closeBars();

private:
    std::unique_ptr<SideBarWidthPreferences> m_widths;
    std::unique_ptr<SideBarMenuController> m_menu;
    std::unique_ptr<SideBarMenuModel> m_model;
    std::unique_ptr<ContainerMenuController> m_panels;
    std::optional<ContainerCapabilities> m_applied;
    int m_rebuilds = 0;
};

} // namespace zavro
