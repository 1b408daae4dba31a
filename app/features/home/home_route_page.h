#pragma once

#include "app/routing/page_factory.h"

#include <memory>

namespace zavro {

class HomePageCubit;

/// The home page over its container, the app bar's account menu and the logo's hidden tap
/// series, all built from the App's services when the page opens.
RoutedPage homeRoutePage(const PageFactory::Inputs &inputs);

/// The home page's container over the App's services and state.
std::unique_ptr<HomePageCubit> homePageCubit(const PageFactory::Inputs &inputs);

} // namespace zavro
