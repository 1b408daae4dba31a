#pragma once

#include "app/routing/routed_page.h"

#include <memory>

namespace zavro {

class HomePageCubit;

/// The home page over its container, the app bar's account menu and the logo's hidden tap
/// series, all built from the App's services when the page opens.
RoutedPage homeRoutePage(const PageInputs &inputs);

/// The home page's container over the App's services and state.
std::unique_ptr<HomePageCubit> homePageCubit(const PageInputs &inputs);

} // namespace zavro
