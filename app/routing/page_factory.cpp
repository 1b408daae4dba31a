/*
 * Turns a route into a `RoutedPage`: a key that identifies the page, the QML type name, plain
 * properties, and a function that builds the page's containers when it is called.
 * `PageFactory::build` picks the branch by route type at compile time; larger areas such as home,
 * workspace and settings have page functions of their own, and the rest go through `pageOver`. The
 * helpers above it fetch services from the locator, create a cubit or bloc, start its loading
 * where needed and hand it over with its ownership. Those functions run after `build` has
 * returned, so they hold copies of route data and a reference to the locator, which must outlive
 * them.
 */
#include "app/routing/page_factory.h"

#include "app/app/app_bloc.h"
#include "app/features/collection/collection_list_cubit.h"
#include "app/features/entity/entity_route_page.h"
#include "app/features/home/home_route_page.h"
#include "app/features/legal/legal_document_cubit.h"
#include "app/features/legal/legal_documents_api.h"
#include "app/features/legal/legal_documents_catalog.h"
#include "app/features/legal/log_info_model.h"
#include "app/features/my_highlights/my_highlights_cubit.h"
#include "app/features/my_profile/my_profile_cubit.h"
#include "app/features/opponent/opponent_page_cubit.h"
#include "app/features/recorder_setup/recorder_direct_pair_coordinator.h"
#include "app/features/recorder_setup/recorder_setup_bloc.h"
#include "app/features/roster_claim/roster_claim_landing_host.h"
#include "app/features/scene_container/view/workspace_route_page.h"
#include "app/features/settings/settings_route_page.h"
#include "app/features/sharing/share_landing_route_page.h"
#include "app/features/tags/tag_management_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/route_page.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "data/repositories/box/trusted_recorder_store.h"
#include "data/services/remote/recorder/recorder_setup_api.h"
#include "data/services/remote/router/glinet_api.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/recorder_setup/recorder_local_api.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"
#include "domain/notifications/notification_service.h"

#include <QPointer>

namespace zavro {

namespace {

// Wraps the pointer as a `QObject *`, the form in which QML can use it as an object. The variant
// does not own the object; something else has to keep it alive.
QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

/// The tag vocabulary of a team, or the user's private one for an empty `entityId`.
std::unique_ptr<TagManagementCubit> tagManagement(ServiceLocator &l, std::string entityId)
{
    // The services are collected in one struct that is moved into the cubit at the end, so a new
    // dependency is added here and in `TagManagementServices`.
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
    // The callback captures its own handle on the messenger instead of the locator reference, so
    // it can report a refusal long after this function has returned.
    services.reportRefusal = [messenger = l.get<AppNoticeMessenger>()](std::string text) {
        messenger->showSnackBar(std::move(text));
    };
    return std::make_unique<TagManagementCubit>(std::move(entityId), std::move(services));
}

/// A page of `type` over containers that `entityId` picks: another id is another page.
RoutedPage pageOver(QString type, const std::string &entityId, QVariantMap properties,
                    std::function<PageContainers()> containers)
{
    // Nothing is built here: `containers` is stored uncalled. The key is written before `type` is
    // moved away, and joins both parts: type "CollectionListPage" with id "e1" gives
    // "CollectionListPage/e1". Pages without an id pass an empty one and get a constant key such
    // as "LogInfoPage/".
    RoutedPage page;
    page.key = type + QLatin1Char('/') + QString::fromStdString(entityId);
    page.type = std::move(type);
    page.properties = std::move(properties);
    page.containers = std::move(containers);
    return page;
}

RoutedPage tagPage(ServiceLocator &locator, std::string entityId, AppRouterController *router)
{
    // The id is captured by value and the locator by reference. An empty id, used for the private
    // tags, gives the key "TagManagementPage/", which differs from that of a team page such as
    // "TagManagementPage/e1".
    return pageOver(QStringLiteral("TagManagementPage"), entityId,
                    {{QStringLiteral("router"), object(router)}}, [&locator, entityId] {
                        auto cubit = tagManagement(locator, entityId);
                        PageContainers built;
                        // The raw pointer has to be taken before the cubit is moved into `owned`;
                        // after the move `cubit` is null. The property stays valid only as long as
                        // `owned` holds the cubit.
                        built.properties.insert(QStringLiteral("cubit"), object(cubit.get()));
                        built.owned.push_back(std::move(cubit));
                        return built;
                    });
}

/// A page's one container and the property that hands it over.
template <typename C> PageContainers single(const char *property, std::unique_ptr<C> container)
{
    // `property` is the name under which the QML page receives the container, so it must match the
    // property declared there. As in `tagPage`, the pointer is read first and the ownership moved
    // second.
    PageContainers built;
    built.properties.insert(QString::fromLatin1(property), object(container.get()));
    built.owned.push_back(std::move(container));
    return built;
}

QCoro::Task<> factoryRefreshRosterOf(std::weak_ptr<MyRosterSlotsRepositoryImpl> held)
{
    // The weak pointer is taken by value so that it lives in the coroutine frame. The strong one
    // made here keeps the repository alive until the refresh has finished; if the repository is
    // already gone, there is nothing to refresh and the task ends at once.
    const auto roster = held.lock();
    if (!roster)
        co_return;
    auto refreshing = roster->refresh();
    co_await std::move(refreshing);
}

std::unique_ptr<MyProfileCubit> myProfile(ServiceLocator &locator)
{
    // The refresh is called on the implementation class, hence the cast from the interface. If
    // another implementation is registered, the cast gives an empty pointer, the later lock fails
    // and the refresh does nothing. Holding it weakly keeps the cubit's callback from prolonging
    // the repository's life.
    std::weak_ptr<MyRosterSlotsRepositoryImpl> roster =
        std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            locator.get<MyRosterSlotsRepository>());
    auto cubit =
        std::make_unique<MyProfileCubit>(locator.get<MyProfileApi>(), locator.get<RosterClaimApi>(),
                                         [roster] { return factoryRefreshRosterOf(roster); });
    // Loading is started before the cubit is handed over, so the page does not have to ask for its
    // first load.
    cubit->reload();
    return cubit;
}

std::optional<std::string> personalEntityOf(const std::optional<AuthState> &state)
{
    // No state at all and a session without a personal entity give the same answer, none.
    return state ? state->session.personalEntityId : std::nullopt;
}

std::unique_ptr<MyHighlightsCubit> myHighlights(ServiceLocator &locator)
{
    // The cubit gets the personal entity as it is now together with a stream of later values. Both
    // go through `personalEntityOf`, so a sign-in or sign-out is read by the same rule as the
    // initial state.
    const auto auth = locator.get<AuthStateRepository>();
    auto cubit = std::make_unique<MyHighlightsCubit>(
        locator.get<MyProfileApi>(), locator.get<DocumentRepository>(),
        personalEntityIdsOf(personalEntityOf(auth->current()),
                            map(auth->watch(), personalEntityOf)));
    cubit->reload();
    return cubit;
}

/// Pins a box the set-up verified at the numeric address it answered at.
QCoro::Task<> pinIn(std::shared_ptr<TrustedRecorderStore> store,
                    std::shared_ptr<NetworkFingerprintWatcher> fingerprints, std::string recorderId,
                    RecorderVerification verification, std::string baseUrl)
{
    // The parameters are taken by value because the coroutine can outlive its caller's variables.
    // An address without a numeric form ends the task here, with nothing pinned and nothing
    // logged.
    const auto numeric = numericUrl(baseUrl);
    if (!numeric)
        co_return;
    // The network fingerprint is read before the store is awaited, so the record describes the
    // network at this moment and not the one in use when the write completes.
    TrustedRecorder record{verification, *numeric, fingerprints->current()};
    auto pinning = store->pin(recorderId, std::move(record));
    const auto pinned = co_await std::move(pinning);
    // The task carries no result, so a failed pin shows up only in this log entry and the caller
    // is not told.
    if (!pinned)
        ZavroLogger("RecorderSetupPage")
            .warning("The box could not be pinned", ErrorInfo(pinned.failure()));
}

QCoro::Task<std::optional<std::string>> tokenIn(std::shared_ptr<RecorderAdminTokenStore> store,
                                                std::string recorderId)
{
    // The store handle is a by-value parameter and so stays in the coroutine frame while the read
    // is under way.
    auto reading = store->getToken(std::move(recorderId));
    const auto token = co_await std::move(reading);
    // A failed read is turned into none; its error is neither logged nor passed on.
    if (!token)
        co_return std::nullopt;
    std::optional<std::string> value = token.value();
    co_return value;
}

/// A new set-up wizard, started; the account's token is read from the App's state at each tap.
std::unique_ptr<RecorderSetupBloc> recorderSetup(ServiceLocator &locator, QObject *appBloc)
{
    // All the services have to be filled in before the bloc is created, because the struct is
    // moved into it at the end.
    RecorderSetupServices services;
    services.network = locator.get<NetworkDetector>();
    services.router = locator.get<GlinetApi>();
    services.routerPassword = locator.get<RouterPasswordStore>();
    services.box = locator.get<RecorderLocalApi>();
    services.cloud = locator.get<RecorderSetupApi>();
    services.connect = locator.get<ConnectToRecorderUseCase>();
    services.notifications = locator.get<NotificationService>();
    // This use case is run here and the bloc receives what the call returns, whereas `connect` is
    // handed over uncalled.
    services.membership = locator.get<WatchMembershipHintUseCase>()->call();
    RecorderDirectPairDeps pairing;
    pairing.cloudBaseUrl = locator.get<AppConfig>()->apiBaseUrl;
    // The callback owns a handle on the token store, so later reads need neither the locator nor
    // this function's variables.
    pairing.boxToken = [tokens = locator.get<RecorderAdminTokenStore>()](std::string recorderId) {
        return tokenIn(tokens, std::move(recorderId));
    };
    services.directPair = std::make_shared<RecorderDirectPairCoordinator>(std::move(pairing));
    // Both the store and the watcher are captured here and copied into the task on each call, so a
    // pin in progress keeps its own handles on them.
    services.pin = [trusted = locator.get<TrustedRecorderStore>(),
                    fingerprints = locator.get<NetworkFingerprintWatcher>()](
                       std::string recorderId, RecorderVerification verification,
                       std::string baseUrl) {
        return pinIn(trusted, fingerprints, std::move(recorderId), verification,
                     std::move(baseUrl));
    };
    // The cast gives null when the object is missing or of another class, and the `QPointer` turns
    // null when the bloc is destroyed. The token callback treats these cases alike.
    QPointer<AppBloc> app(qobject_cast<AppBloc *>(appBloc));
    services.accessToken = [app]() -> std::string {
        // The state is a variant, and only `AppRunning` can carry an account. Without the bloc, in
        // another state or with nobody signed in, the token is an empty string.
        const auto *running = app ? std::get_if<AppRunning>(&app->state()) : nullptr;
        if (!running || !running->authState)
            return {};
        return running->authState->session.token;
    };
    auto bloc = std::make_unique<RecorderSetupBloc>(std::move(services));
    // The bloc is started before it is returned, so whoever receives it must not start it again.
    bloc->start();
    return bloc;
}

} // namespace

PageFactory::PageFactory(Inputs inputs, QObject *parent)
    : QObject(parent), m_inputs(std::move(inputs))
{}

PageFactory::~PageFactory() = default;

RoutedPage PageFactory::build(const AppRoute &route, const std::string &location) const
{
    // What most pages start with: the router they navigate through.
    const QVariantMap withRouter{{QStringLiteral("router"), object(m_inputs.router)}};
    // The lambda is compiled once per route type, and `if constexpr` discards the branches that do
    // not apply. That is why a branch can use fields such as `r.entityId` that other routes lack.
    // The return type is spelled out so that all branches agree on `RoutedPage`.
    return std::visit(
        [&](const auto &r) -> RoutedPage {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, SceneContainerRoute>) {
                // The location is passed along with the route because it may hold more than the
                // route does, such as a query.
                return workspaceRoutePage(m_inputs, r, location);
            } else if constexpr (std::is_same_v<R, TagManagementRoute>) {
                return tagPage(m_inputs.locator, r.entityId, m_inputs.router);
            } else if constexpr (std::is_same_v<R, PrivateTagsRoute>) {
                return tagPage(m_inputs.locator, std::string(), m_inputs.router);
            } else if constexpr (std::is_same_v<R, HomeRoute>) {
                return homeRoutePage(m_inputs);
            } else if constexpr (std::is_same_v<R, EntityRoute>) {
                return entityRoutePage(m_inputs, r);
            } else if constexpr (std::is_same_v<R, CollectionListRoute>) {
                auto &locator = m_inputs.locator;
                // `r` refers to the caller's route, which may be gone when the containers are
                // built, so the id is copied into the lambda.
                return pageOver(QStringLiteral("CollectionListPage"), r.entityId, withRouter,
                                [&locator, id = r.entityId] {
                                    return single("cubit",
                                                  std::make_unique<CollectionListCubit>(
                                                      id, CollectionListServices::from(locator)));
                                });
            } else if constexpr (std::is_same_v<R, OpponentRoute>) {
                auto &locator = m_inputs.locator;
                // Both ids go into the key, since either one changes the page: team "e1" and
                // opponent "o2" give "OpponentPage/e1/o2". The lambda captures a copy of the whole
                // route.
                return pageOver(QStringLiteral("OpponentPage"), r.entityId + '/' + r.opponentId,
                                withRouter, [&locator, r] {
                                    return single("cubit",
                                                  std::make_unique<OpponentPageCubit>(
                                                      r.entityId, r.opponentId,
                                                      locator.get<WatchListedSessionsUseCase>()));
                                });
            } else if constexpr (std::is_same_v<R, RecorderSetupRoute>) {
                // A new wizard each time the page opens.
                auto &locator = m_inputs.locator;
                return pageOver(QStringLiteral("RecorderSetupRouteView"), {}, withRouter,
                                [&locator, app = m_inputs.appBloc] {
                                    return single("bloc", recorderSetup(locator, app));
                                });
            } else if constexpr (std::is_same_v<R, ShareLandingRoute>) {
                return shareLandingRoutePage(m_inputs, r, location);
            } else if constexpr (std::is_same_v<R, LogInfoRoute>) {
                // The process's log, which every App of the process shares.
                return pageOver(QStringLiteral("LogInfoPage"), {}, withRouter,
                                [] { return single("model", std::make_unique<LogInfoModel>()); });
            } else if constexpr (std::is_same_v<R, RosterClaimRoute>) {
                auto &locator = m_inputs.locator;
                // The QML page gets no router property; the router goes to the host through its
                // services. The token is part of the key, so another claim is another page.
                return pageOver(QStringLiteral("RosterClaimLandingPage"), r.token, {},
                                [&locator, router = m_inputs.router, r] {
                                    return single("host", std::make_unique<RosterClaimLandingHost>(
                                                              RosterClaimLandingHost::servicesFrom(
                                                                  locator, router),
                                                              r.token));
                                });
            } else if constexpr (std::is_same_v<R, MyProfileRoute>) {
                auto &locator = m_inputs.locator;
                return pageOver(QStringLiteral("MyProfilePage"), {}, withRouter,
                                [&locator] { return single("cubit", myProfile(locator)); });
            } else if constexpr (std::is_same_v<R, MyHighlightsRoute>) {
                // Another scene to emphasise is the same page.
                auto properties = withRouter;
                // The scene travels as a property and is left out of the key, which is
                // "MyHighlightsPage/" with or without one. A missing scene becomes an empty
                // string. `properties` is a copy because `withRouter` is const.
                properties.insert(QStringLiteral("emphasisedScene"),
                                  QString::fromStdString(r.scene.value_or(std::string())));
                auto &locator = m_inputs.locator;
                return pageOver(QStringLiteral("MyHighlightsPage"), {}, std::move(properties),
                                [&locator] { return single("cubit", myHighlights(locator)); });
            } else if constexpr (std::is_same_v<R, LegalDocumentsRoute>) {
                return pageOver(QStringLiteral("LegalDocumentsPage"), {}, withRouter, [] {
                    return single("catalog", std::make_unique<LegalDocumentsCatalog>());
                });
            } else if constexpr (std::is_same_v<R, LegalDocumentRoute>) {
                // The slug is resolved while the page is being described, as the outcome decides
                // which QML type is used.
                const auto type = legalDocumentTypeFromSlug(r.type);
                if (!type) {
                    auto properties = withRouter;
                    properties.insert(QStringLiteral("slug"), QString::fromStdString(r.type));
                    // The last argument is an empty function: this page has no container, so the
                    // function must be tested before it is called. The slug is still part of the
                    // key, so two unknown slugs are two pages.
                    return pageOver(QStringLiteral("LegalUnknownDocumentPage"), r.type,
                                    std::move(properties), {});
                }
                // The document in the language the App speaks when it opens.
                const auto language =
                    legalDocumentLanguage(m_inputs.language ? m_inputs.language() : QString());
                const auto baseUrl = m_inputs.locator.get<AppConfig>()->apiBaseUrl;
                // The document type, language and base URL are fixed now and captured by value, so
                // a language change before the containers are built has no effect on them. The key
                // holds the slug but not the language.
                return pageOver(QStringLiteral("LegalDocumentPage"), r.type, withRouter,
                                [type = *type, language, baseUrl] {
                                    auto cubit = std::make_unique<LegalDocumentCubit>(
                                        type, language,
                                        std::make_shared<LegalDocumentsApi>(baseUrl));
                                    // The load has to start before the next line, which moves the
                                    // cubit away.
                                    cubit->load();
                                    return single("cubit", std::move(cubit));
                                });
            } else {
                // The condition depends on `R`, so it is checked only for types that reach this
                // branch. A route added to `AppRoute` without a branch of its own fails to compile
                // here unless `isSettingsRoute` accepts it. `StorageRoute` also ends up here,
                // although its path is "/storage". The whole variant is passed on, so that one
                // function can serve all of these types.
                static_assert(isSettingsRoute<R>, "every route has its page");
                return settingsRoutePage(m_inputs, route);
            }
        },
        route);
}

} // namespace zavro

#include "moc_page_factory.cpp"
