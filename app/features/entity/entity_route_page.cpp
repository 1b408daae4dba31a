/*
 * Describes the team page to the router: its type, key and properties now, and its controller
 * later, when the `containers` closure runs. Each run of that closure builds a new controller with
 * freshly gathered services.
 */
#include "app/features/entity/entity_route_page.h"

#include "app/features/account/account_sheets.h"
#include "app/features/entity/entity_page_controller.h"
#include "app/routing/app_router_controller.h"

namespace zavro {

RoutedPage entityRoutePage(const PageInputs &inputs, const EntityRoute &route)
{
    RoutedPage page;
    page.type = QStringLiteral("EntityPage");
    // The id makes the key differ per team: team `a1` gives `EntityPage/a1`.
    page.key = page.type + QLatin1Char('/') + QString::fromStdString(route.entityId);
    page.properties = {{QStringLiteral("router"), QVariant::fromValue(inputs.router)}};
    page.boxButton = true;
    // `inputs` is captured by reference and must outlive the page description, while the id is
    // copied because the route may be gone by then.
    page.containers = [&inputs, entityId = route.entityId] {
        auto controller = std::make_unique<EntityPageController>(
            entityId, EntityPageControllerServices::from(inputs.locator));
        // The user menu's sign-in opens the App's account sheet.
        if (inputs.accountSheets)
            QObject::connect(controller.get(), &EntityPageController::signInRequested,
                             inputs.accountSheets, &AccountSheets::openSignIn);
        PageContainers built;
        built.properties.insert(QStringLiteral("controller"),
                                QVariant::fromValue(controller.get()));
        // The property above holds a raw pointer, so it is taken before the move; ownership passes
        // to the page's containers.
        built.owned.push_back(std::move(controller));
        return built;
    };
    return page;
}

} // namespace zavro
