/*
 * Keeps one menu tree for the page and swaps its root whenever different capabilities are applied,
 * so the controller, the model and the panels built on it go on using the same object. The panels
 * get that controller as a plain pointer in their inputs. Closing runs in the reverse order of
 * building: panels first, then the model, then the tree.
 */
#include "app/features/scene_container/view/container_page_menus.h"

#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_item.h"
#include "app/shared/side_bars/side_bar_menu_model.h"
#include "app/shared/side_bars/side_bar_width_preferences.h"

#include "core/async/timer_source.h"
#include "core/platform/key_value_store.h"

namespace zavro {

ContainerPageMenus::ContainerPageMenus(std::shared_ptr<KeyValueStore> preferences)
    : m_widths(std::make_unique<SideBarWidthPreferences>(std::move(preferences)))
{
    ContainerCapabilities placeholder;
    // Several video sources make containerMainMenu leave out the media panel, so the placeholder
    // tree has none.
    placeholder.hasMultipleVideoSources = true;
    placeholder.allowsTagFilter = true;
    // The callbacks hold this plain pointer; m_widths is declared before m_menu and so is
    // destroyed after it.
    auto *widths = m_widths.get();
    m_menu = std::make_unique<SideBarMenuController>(
        containerMainMenu(placeholder),
        [widths](const std::string &id) { return widths->read(id); },
        [widths](const std::string &id, double width) { widths->write(id, width); });
    m_model = std::make_unique<SideBarMenuModel>(*m_menu, qtTimerSource());
}

ContainerPageMenus::~ContainerPageMenus() = default;

void ContainerPageMenus::openPanels(ContainerMenuInputs inputs,
                                    const ContainerMenuServices &services)
{
    inputs.menu = m_menu.get();
    m_panels = std::make_unique<ContainerMenuController>(std::move(inputs), services);
}

void ContainerPageMenus::apply(const ContainerCapabilities &capabilities)
{
    // m_applied starts empty, so the first call rebuilds even for capabilities equal to the
    // placeholder's.
    if (m_applied == capabilities)
        return;
    m_applied = capabilities;
    if (!m_menu)
        return;
    m_menu->setRoot(containerMainMenu(capabilities));
    ++m_rebuilds;
}

void ContainerPageMenus::refresh()
{
    if (m_panels)
        m_panels->refresh();
}

void ContainerPageMenus::closePanels()
{
    m_panels->close();
}

void ContainerPageMenus::closeBars()
{
    // The model was built on *m_menu, so it goes first.
    m_model.reset();
    m_menu.reset();
}

} // namespace zavro
