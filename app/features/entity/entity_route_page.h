#pragma once

#include "app/routing/page_factory.h"

namespace zavro {

/// The team page of `route` over its controller, built from the App's services when the page
/// opens; another team is another page.
RoutedPage entityRoutePage(const PageFactory::Inputs &inputs, const EntityRoute &route);

} // namespace zavro
