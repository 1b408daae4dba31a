#pragma once

#include "app/routing/routed_page.h"

#include <string>

class QObject;

namespace zavro {

struct ShareLandingRoute;

/// The landing page of a share link at `location`, with its controller built from the factory's
/// services. Another link is another page, resolved anew.
RoutedPage shareLandingRoutePage(const PageInputs &inputs, const ShareLandingRoute &route,
                                 const std::string &location);

} // namespace zavro
