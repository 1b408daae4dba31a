/*
 * Describes a share landing page without building its controller yet: the controller is created
 * only when the page's `containers` function runs. That function takes the services from the
 * locator, then sets navigation and the update flow from the page inputs.
 */
#include "app/features/sharing/share_landing_route_page.h"

#include "app/features/sharing/share_landing_controller.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"

#include <QPointer>

namespace zavro {

RoutedPage shareLandingRoutePage(const PageInputs &inputs, const ShareLandingRoute &,
                                 const std::string &location)
{
    RoutedPage page;
    page.type = QStringLiteral("ShareLandingPage");
    page.key = page.type + QLatin1Char('/') + QString::fromStdString(location);
    // The locator is captured by reference and must outlive this function; the router sits in a
    // QPointer, so navigating after its destruction does nothing.
    page.containers = [&locator = inputs.locator, router = QPointer(inputs.router),
                       openUpdateFlow = inputs.openUpdateFlow, location] {
        auto services = ShareLandingController::servicesFrom(locator);
        // The link's outcome replaces the landing page, so that back does not land here again.
        services.navigate = [router](std::string to) {
            if (router)
                router->go(QString::fromStdString(to));
        };
        services.openUpdateFlow = openUpdateFlow;
        auto controller = std::make_unique<ShareLandingController>(
            std::move(services), QString::fromStdString(location));
        PageContainers built;
        // The raw pointer has to be read before the move below, which leaves `controller` null.
        built.properties.insert(QStringLiteral("controller"),
                                QVariant::fromValue(static_cast<QObject *>(controller.get())));
        built.owned.push_back(std::move(controller));
        return built;
    };
    return page;
}

} // namespace zavro
