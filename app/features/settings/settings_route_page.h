#pragma once

#include "app/routing/app_route.h"
#include "app/routing/routed_page.h"

namespace zavro {

/// The routes of the settings area: the hub, its pages, the storage and the team management.
template <typename R>
constexpr bool isSettingsRoute =
    std::is_same_v<R, SettingsRoute> || std::is_same_v<R, SettingsAppearanceRoute> ||
    std::is_same_v<R, SettingsNotificationsRoute> || std::is_same_v<R, SettingsDataRoute> ||
    std::is_same_v<R, SettingsFeaturesRoute> || std::is_same_v<R, SettingsAboutRoute> ||
    std::is_same_v<R, StorageRoute> || std::is_same_v<R, EntityManagementRoute>;

/// The page of a settings-area route over its containers, built from the App's services when
/// the page opens; `route` holds one of the `isSettingsRoute` types.
RoutedPage settingsRoutePage(const PageInputs &inputs, const AppRoute &route);

} // namespace zavro
