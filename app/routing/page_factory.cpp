#include "app/routing/page_factory.h"

#include "app/features/tags/tag_management_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "core/locator/service_locator.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"

namespace zavro {

namespace {

QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

/// The settings hub, its pages, the storage and the team management share one body.
template <typename R>
constexpr bool isSettingsRoute =
    std::is_same_v<R, SettingsRoute> || std::is_same_v<R, SettingsAppearanceRoute> ||
    std::is_same_v<R, SettingsNotificationsRoute> || std::is_same_v<R, SettingsDataRoute> ||
    std::is_same_v<R, SettingsFeaturesRoute> || std::is_same_v<R, SettingsAboutRoute> ||
    std::is_same_v<R, StorageRoute> || std::is_same_v<R, EntityManagementRoute>;

/// A page whose body still builds its own container: one page per QML type, the location and
/// route name handed on as properties.
RoutedPage routeView(QString type, QVariantMap properties)
{
    RoutedPage page;
    page.key = type;
    page.type = std::move(type);
    page.properties = std::move(properties);
    return page;
}

/// The tag vocabulary of a team, or the user's private one for an empty `entityId`.
std::unique_ptr<TagManagementCubit> tagManagement(ServiceLocator &l, std::string entityId)
{
    TagManagementServices services;
    services.watchCategories = l.get<WatchTagCategoriesUseCase>();
    services.watchDefinitions = l.get<WatchSceneTagDefinitionsUseCase>();
    services.createCategory = l.get<CreateTagCategoryUseCase>();
    services.updateCategory = l.get<UpdateTagCategoryUseCase>();
    services.deleteCategory = l.get<DeleteTagCategoryUseCase>();
    services.createDefinition = l.get<CreateSceneTagDefinitionUseCase>();
    services.updateDefinition = l.get<UpdateSceneTagDefinitionUseCase>();
    services.deleteDefinition = l.get<DeleteSceneTagDefinitionUseCase>();
    services.permissions = l.get<PermissionContextSource>();
    // The messenger is no service of its own: it speaks through the notice centre.
    services.reportRefusal = [centre = l.get<AppNoticeCenter>()](std::string text) {
        AppNoticeMessenger(centre.get()).showSnackBar(std::move(text));
    };
    return std::make_unique<TagManagementCubit>(std::move(entityId), std::move(services));
}

/// A page of `type` over containers that `entityId` picks: another id is another page.
RoutedPage pageOver(QString type, const std::string &entityId, QVariantMap properties,
                    std::function<PageContainers()> containers)
{
    RoutedPage page;
    page.key = type + QLatin1Char('/') + QString::fromStdString(entityId);
    page.type = std::move(type);
    page.properties = std::move(properties);
    page.containers = std::move(containers);
    return page;
}

RoutedPage tagPage(ServiceLocator &locator, std::string entityId, QObject *theme)
{
    return pageOver(QStringLiteral("TagManagementPage"), entityId,
                    {{QStringLiteral("theme"), object(theme)}}, [&locator, entityId] {
                        auto cubit = tagManagement(locator, entityId);
                        PageContainers built;
                        built.properties.insert(QStringLiteral("cubit"), object(cubit.get()));
                        built.owned.push_back(std::move(cubit));
                        return built;
                    });
}

} // namespace

PageFactory::PageFactory(Inputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{}

PageFactory::~PageFactory() = default;

RoutedPage PageFactory::build(const AppRoute &route, const std::string &location,
                              QObject *theme) const
{
    const auto name = QString::fromStdString(routeName(route));
    const QVariantMap common{{QStringLiteral("location"), QString::fromStdString(location)},
                             {QStringLiteral("theme"), object(theme)},
                             {QStringLiteral("router"), object(m_inputs.router)}};
    const auto with = [&](std::initializer_list<const char *> keys) {
        QVariantMap properties;
        for (const char *key : keys) {
            const auto k = QString::fromLatin1(key);
            properties.insert(k, k == QLatin1String("routeName") ? QVariant(name) : common[k]);
        }
        return properties;
    };
    return std::visit(
        [&](const auto &r) -> RoutedPage {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, SceneContainerRoute>) {
                return routeView(QStringLiteral("WorkspaceRoute"), with({"location", "theme"}));
            } else if constexpr (std::is_same_v<R, TagManagementRoute>) {
                return tagPage(m_inputs.locator, r.entityId, theme);
            } else if constexpr (std::is_same_v<R, PrivateTagsRoute>) {
                return tagPage(m_inputs.locator, std::string(), theme);
            } else if constexpr (std::is_same_v<R, HomeRoute>) {
                auto page = routeView(QStringLiteral("HomeRouteView"), with({"theme", "router"}));
                page.boxButton = true;
                return page;
            } else if constexpr (std::is_same_v<R, EntityRoute>) {
                auto page = routeView(QStringLiteral("EntityRouteView"),
                                      with({"location", "theme", "router"}));
                page.boxButton = true;
                return page;
            } else if constexpr (std::is_same_v<R, CollectionListRoute>) {
                return routeView(QStringLiteral("CollectionListRouteView"),
                                 with({"location", "theme", "router"}));
            } else if constexpr (std::is_same_v<R, OpponentRoute>) {
                return routeView(QStringLiteral("OpponentRouteView"),
                                 with({"location", "theme", "router"}));
            } else if constexpr (std::is_same_v<R, RecorderSetupRoute>) {
                return routeView(QStringLiteral("RecorderSetupRouteView"),
                                 with({"theme", "router"}));
            } else if constexpr (std::is_same_v<R, ShareLandingRoute>) {
                return routeView(QStringLiteral("ShareLandingRouteView"),
                                 with({"location", "theme", "router"}));
            } else if constexpr (std::is_same_v<R, LogInfoRoute>) {
                return routeView(QStringLiteral("LogInfoPage"), with({"router"}));
            } else if constexpr (std::is_same_v<R, RosterClaimRoute>) {
                return routeView(QStringLiteral("RosterClaimRouteView"),
                                 with({"location", "theme"}));
            } else if constexpr (std::is_same_v<R, MyProfileRoute>) {
                return routeView(QStringLiteral("MyProfileRouteView"), with({"theme", "router"}));
            } else if constexpr (std::is_same_v<R, MyHighlightsRoute>) {
                return routeView(QStringLiteral("MyHighlightsRouteView"),
                                 with({"location", "theme", "router"}));
            } else if constexpr (std::is_same_v<R, LegalDocumentsRoute> ||
                                 std::is_same_v<R, LegalDocumentRoute>) {
                return routeView(QStringLiteral("LegalRouteView"),
                                 with({"routeName", "location", "theme", "router"}));
            } else {
                static_assert(isSettingsRoute<R>, "every route has its page");
                return routeView(QStringLiteral("SettingsRouteView"),
                                 with({"routeName", "theme", "router"}));
            }
        },
        route);
}

} // namespace zavro

#include "moc_page_factory.cpp"
