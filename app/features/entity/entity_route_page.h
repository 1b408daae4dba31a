#pragma once

#include "app/routing/app_route.h"
#include "app/routing/routed_page.h"

namespace zavro {

/// The team page of `route` over its controller, built from the App's services when the page
/// opens; another team is another page.
RoutedPage entityRoutePage(const PageInputs &inputs, const EntityRoute &route);

} // namespace zavro
