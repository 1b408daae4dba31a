#pragma once

#include "app/features/scene_container/view/scene_container_page_lookup.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "core/locator/service_locator.h"

#include <memory>

namespace zavro::test {

/// A test's locator as the workspace page's lookup: a service the test did not register stays
/// empty, and the page goes without it.
struct RegisteredOrEmpty
{
    ServiceLocator &locator;
    template <typename T> std::shared_ptr<T> get() { return locator.getIfRegistered<T>(); }
};

/// The workspace page's services from what the test registered, asked for by the same list the
/// App's page builder uses.
inline SceneContainerPageServices pageServicesOf(ServiceLocator &locator)
{
    RegisteredOrEmpty lookup{locator};
    return sceneContainerPageServicesWith(locator, lookup);
}

/// The workspace page's builder for `ref` with the services the test registered.
inline std::unique_ptr<WorkspacePageBuilder> pageBuilderOf(SceneContainerRef ref,
                                                           ServiceLocator &locator)
{
    return std::make_unique<WorkspacePageBuilder>(std::move(ref), pageServicesOf(locator));
}

} // namespace zavro::test
