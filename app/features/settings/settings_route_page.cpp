/*
 * Turns a settings-area route into a RoutedPage: a QML type name that doubles as the page key, the
 * router property and a callback that builds the page's containers later. The callback chooses by
 * type name and not by route, so the strings in pageTypeOf and those compared in settingsRoutePage
 * must stay equal. Each container passes through hand, which publishes a raw pointer as a property
 * and stores the owner in the same PageContainers. The storage and team management pages get one
 * container and return early; the others share a SettingsController, to which the data and about
 * pages add their own.
 */
#include "app/features/settings/settings_route_page.h"

#include "app/features/recorder_entity_setup/entity_management_model.h"
#include "app/features/settings/about_page_model.h"
#include "app/features/settings/app_update_cubit.h"
#include "app/features/settings/diagnostics_section_model.h"
#include "app/features/settings/settings_controller.h"
#include "app/features/settings/storage_budget_cubit.h"
#include "app/features/storage/storage_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/locator/service_locator.h"
#include "domain/features/app_update/app_update_service.h"
#include "domain/features/changelog/changelog_repository.h"
#include "domain/features/downloads/storage_budget_repository.h"

namespace zavro {

namespace {

/// Hands `container` to the page as `property` and keeps it for the page's life.
template <typename C> C *hand(PageContainers &built, const char *property, std::unique_ptr<C> c)
{
    // Taken before the move below, which leaves `c` null. The property and the returned pointer
    // only borrow; `owned` decides how long the object lives.
    auto *held = c.get();
    built.properties.insert(QString::fromLatin1(property), QVariant::fromValue(held));
    built.owned.push_back(std::move(c));
    return held;
}

// Makes a new cubit at each call, so the page's `updates` and whatever the `updateChecks` factory
// returns are separate objects with separate states.
std::unique_ptr<AppUpdateCubit> updateCheckOf(ServiceLocator &locator)
{
    return std::make_unique<AppUpdateCubit>(locator.get<AppUpdateService>(),
                                            locator.get<GetChangelogEntryUseCase>());
}

/// The about page's facts, its update banner and check, and the diagnostics section where the
/// host keeps a log.
void addAbout(PageContainers &built, const PageInputs &inputs)
{
    auto &locator = inputs.locator;
    hand(built, "about",
         std::make_unique<AboutPageModel>(AboutPageServices::from(locator, inputs.openUpdateFlow)));
    hand(built, "updates", updateCheckOf(locator));
    // The capture refers to the locator itself and not to the local name, so the factory stays
    // valid after this function returns, for as long as the locator lives.
    hand(built, "updateChecks",
         std::make_unique<AppUpdateChecks>([&locator] { return updateCheckOf(locator); }));
    // Only the host registers its log; without it the page shows no diagnostics.
    if (locator.isRegistered<DesktopDiagnostics>())
        hand(built, "diagnostics",
             std::make_unique<DiagnosticsSectionModel>(locator.get<DesktopDiagnostics>()));
}

/// The QML page of each settings-area route.
QString pageTypeOf(const AppRoute &route)
{
    // A route type without a branch here still compiles and ends with an empty page name, so a new
    // settings route needs a branch as well as its entry in isSettingsRoute.
    return std::visit(
        [](const auto &r) -> QString {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, SettingsRoute>)
                return QStringLiteral("SettingsPage");
            else if constexpr (std::is_same_v<R, SettingsAppearanceRoute>)
                return QStringLiteral("SettingsAppearancePage");
            else if constexpr (std::is_same_v<R, SettingsNotificationsRoute>)
                return QStringLiteral("SettingsNotificationsPage");
            else if constexpr (std::is_same_v<R, SettingsDataRoute>)
                return QStringLiteral("SettingsDataPage");
            else if constexpr (std::is_same_v<R, SettingsFeaturesRoute>)
                return QStringLiteral("SettingsFeaturesPage");
            else if constexpr (std::is_same_v<R, SettingsAboutRoute>)
                return QStringLiteral("SettingsAboutPage");
            else if constexpr (std::is_same_v<R, StorageRoute>)
                return QStringLiteral("StoragePage");
            else if constexpr (std::is_same_v<R, EntityManagementRoute>)
                return QStringLiteral("EntityManagementPage");
            else
                return QString();
        },
        route);
}

} // namespace

RoutedPage settingsRoutePage(const PageInputs &inputs, const AppRoute &route)
{
    RoutedPage page;
    page.type = pageTypeOf(route);
    // Two routes of one type get equal keys, whatever values they carry.
    page.key = page.type;
    page.properties = {{QStringLiteral("router"), QVariant::fromValue(inputs.router)}};
    const auto type = page.type;
    // Nothing is built until the callback runs. It holds `inputs` by reference, so the inputs must
    // outlive it, while the type name is copied.
    page.containers = [&inputs, type] {
        auto &locator = inputs.locator;
        PageContainers built;
        if (type == QLatin1String("StoragePage")) {
            hand(built, "cubit", std::make_unique<StorageCubit>(StorageServices::from(locator)));
            return built;
        }
        if (type == QLatin1String("EntityManagementPage")) {
            hand(built, "teams",
                 std::make_unique<EntityManagementModel>(EntityManagementServices::from(locator)));
            return built;
        }
        // SettingsDataRoute, for example, becomes "SettingsDataPage", passes both early returns
        // and ends up with `settings` and `budget`.
        hand(built, "settings",
             std::make_unique<SettingsController>(SettingsControllerServices::from(locator)));
        if (type == QLatin1String("SettingsDataPage"))
            hand(built, "budget",
                 std::make_unique<StorageBudgetCubit>(locator.get<StorageBudgetRepository>(),
                                                      inputs.timers));
        else if (type == QLatin1String("SettingsAboutPage"))
            addAbout(built, inputs);
        return built;
    };
    return page;
}

} // namespace zavro
