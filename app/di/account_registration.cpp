/*
 * Wires the account services into a `ServiceLocator` and runs them in three phases.
 * `registerAccount` adds the factories, most of them built around one `ServerRepo`; `startAccount`
 * awaits the stored session and then binds playback to its owner; `startAccountUpkeep` creates the
 * objects that keep token and memberships fresh. Registration has to come first, because the other
 * two phases skip whatever they do not find. Callbacks that may run after the locator has gone
 * hold either the services themselves or a weak `AccountUpkeepAnchor`, whose pointer is cleared
 * when the locator disposes of it.
 */
#include "app/di/account_registration.h"

#include "app/di/download_registration.h"
#include "app/di/lazy_registration.h"
#include "app/di/shared_ownership.h"
#include "app/features/account/jwt_refresh_scheduler.h"
#include "app/features/membership/highlight_push_notifier.h"
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/features/membership/permission_rejection_refresher.h"
#include "app/features/membership/user_channel_subscriber.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/root_view_localizations.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/secure_store.h"
#include "core/result/failure.h"
#include "data/repositories/account/auth_state_repository_impl.h"
#include "data/repositories/account/parked_account_repository.h"
#include "data/repositories/entity_roster/entity_roster_api.h"
#include "data/repositories/server/device_registration_repo.h"
#include "data/repositories/server/my_roster_slots_fetch.h"
#include "data/repositories/server/server_repo_impl.h"
#include "data/services/identity/keycloak_auth_service_impl.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/playback_account_boundary.h"
#include "data/services/push/sync_channel_subscribers.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "data/services/zavro_db/dao/server_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/account_streams.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/account/video_thumbnail_resolver_impl.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_authorization_refresh_notifier.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/notifications/notification_service.h"

namespace zavro {

namespace {

/// The token of the stored account session; none without one or when it cannot be read.
QCoro::Task<std::optional<std::string>> storedToken(std::shared_ptr<ServerRepo> server)
{
    // `server` is a by-value parameter, so the coroutine frame owns a reference and the repository
    // stays alive while the read is suspended.
    auto reading = server->getAuthSession();
    const auto stored = co_await std::move(reading);
    // Three cases end as none: a failed read, a successful read without a session, and a session
    // with an empty token. The order matters, since each test guards the dereference in the next
    // one.
    if (!stored || !stored.value() || stored.value()->token.empty())
        co_return std::nullopt;
    co_return std::string(stored.value()->token);
}

/// An optional service: none when it is not registered or its factory lacks a dependency.
template <typename T> std::shared_ptr<T> optionalService(ServiceLocator &locator)
{
    // The lookup may run a lazy factory, and that factory's own `get` calls can throw. The catch
    // turns such an exception into null, so callers test for null only. A warning is logged just
    // for the exception; a service that was not registered gives null silently.
    try {
        return locator.getIfRegistered<T>();
    } catch (const std::exception &error) {
        ZavroLogger("AccountUpkeep").warning("A service of the account upkeep is missing", error);
        return nullptr;
    }
}

/// The locator as the membership refresh reaches it: its media and roster services are looked
/// up when a refresh needs them, so that nothing starts them early (a downloader started at
/// start-up writes to the database of a test that never downloads), and a refresh that runs on
/// after the locator went finds nothing instead of reading a dead locator.
struct AccountUpkeepAnchor
{
    // Not owned. The disposal callback given at registration sets it to null, so check it before
    // every use, even while holding a strong reference to the anchor.
    ServiceLocator *locator = nullptr;
};

// Returns a weak handle, so that a callback capturing it does not prolong the anchor's life; the
// strong reference stays with the locator. Both `registerAccount` and `startAccountUpkeep` come
// here, and the registration check lets the second call reuse the anchor of the first.
std::weak_ptr<AccountUpkeepAnchor> upkeepAnchorOf(ServiceLocator &locator)
{
    // Made at the first use; every later use finds the same one.
    if (!locator.isRegistered<AccountUpkeepAnchor>())
        locator.registerSingleton<AccountUpkeepAnchor>(
            std::make_shared<AccountUpkeepAnchor>(AccountUpkeepAnchor{&locator}),
            [](AccountUpkeepAnchor &anchor) { anchor.locator = nullptr; });
    return locator.get<AccountUpkeepAnchor>();
}

// Resolves `T` at the moment of the call, not when the callback was made. Two guards come first:
// the lock fails once the anchor is destroyed, and the pointer is null once it was disposed of
// while someone still held it. Either way the result is null, the same answer as for a service
// that is not registered, so callers need one check.
template <typename T>
std::shared_ptr<T> upkeepService(const std::weak_ptr<AccountUpkeepAnchor> &anchor)
{
    const auto held = anchor.lock();
    return held && held->locator ? optionalService<T>(*held->locator) : nullptr;
}

// A missing downloader counts as success: the caller gets an empty `Result<void>` and sees a
// failure only if a real deletion reports one.
Result<void> deleteAllMediaOf(const std::shared_ptr<SegmentDownloadService> &downloader)
{
    if (!downloader)
        return Result<void>{};
    return downloader->deleteAllMedia();
}

} // namespace

// The factories run at the first lookup, so the order of the registrations among themselves is
// free, and a factory may ask for services registered elsewhere, such as `ServerDao` or
// `BaseGlobals`. What does run at once is the lookup of the configuration and the making of the
// anchor.
void registerAccount(ServiceLocator &locator)
{
    registerLazy<AccountLocalStateStore, AccountLocalStateStore>(locator, [&locator] {
        auto db = locator.get<ZavroDb>();
        auto secrets = locator.get<SecureStore>();
        auto media = downloadedMediaDeleter(locator);
        // The store is given the dereferenced services, not their shared pointers. The owners are
        // therefore handed to `keepingAlive` together with it; drop one from the list and that
        // service could be destroyed while the store still uses it.
        return keepingAlive(new AccountLocalStateStore(*db, *media, *secrets), db, secrets, media);
    });
    // Read at once, not in a factory, because it decides whether the rest is registered at all.
    // The factories below capture this shared pointer by value, which keeps the configuration
    // valid for connections opened late. After the early return `startAccountUpkeep` finds no
    // `ServerRepo` from here and creates nothing either.
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        return;

    // The identity server and account API client of the sign-in, sign-up and reset sheets.
    registerLazy<KeycloakAuthService, KeycloakAuthServiceImpl>(
        locator, [config] { return std::make_shared<KeycloakAuthServiceImpl>(*config); });
    // The box link looks up this same type, so an expired session noticed there and one noticed by
    // the account repository go through one registration.
    registerLazy<SessionExpiredNotifier, SessionExpiredNotifier>(
        locator, [] { return std::make_shared<SessionExpiredNotifier>(); });
    const auto anchor = upkeepAnchorOf(locator);
    // The captured locator reference is used only while the factory itself runs. Whatever the
    // repository calls later goes through `seams`, which capture the configuration, the globals or
    // the weak anchor; a seam that captured `locator` could read it after its end.
    registerLazy<ServerRepo, ServerRepoImpl>(locator, [&locator, config, anchor] {
        auto dao = locator.get<ServerDao>();
        auto store = locator.get<AccountLocalStateStore>();
        ServerRepoSeams seams;
        // The globals are taken now: a reestablishment can end after the locator has gone.
        seams.connect = [globals = locator.get<BaseGlobals>(),
                         config](std::optional<std::string> token) {
            // The connection takes a raw pointer to the globals. The shared pointer captured by
            // the callback is what keeps that pointer valid while the callback exists.
            return ZavroServerConnection::create(config->apiBaseUrl, globals.get(),
                                                 std::move(token));
        };
        // The repository can outlive the locator (a sign-out or reestablishment still running
        // when the App ends): its other services are reached through the anchor, which finds
        // nothing once the locator has gone.
        seams.sync = [anchor] { return upkeepService<SyncManager>(anchor); };
        // Resolving at each call also means that making the repository does not make these
        // services. Null is a possible answer at any call, and a service registered after the
        // repository was made is still found.
        seams.expiredNotifier = [anchor] { return upkeepService<SessionExpiredNotifier>(anchor); };
        seams.playbackBoundary = [anchor] {
            return upkeepService<PlaybackAccountBoundary>(anchor);
        };
        seams.grants = [anchor] { return upkeepService<CloudGrantRegistry>(anchor); };
        seams.documents = [anchor] { return upkeepService<DocumentRepository>(anchor); };
        return keepingAlive(new ServerRepoImpl(*dao, *store, std::move(seams)), dao, store);
    });
    // No second object is made: the `ServerRepo` itself is handed out under its thumbnail
    // interface. The explicit return type is what converts the pointer to that interface.
    registerLazy<VideoThumbnailRepository, VideoThumbnailRepository>(
        locator, [&locator]() -> std::shared_ptr<VideoThumbnailRepository> {
            return locator.get<ServerRepo>();
        });
    registerLazy<AuthStateRepository, AuthStateRepositoryImpl>(locator, [&locator] {
        return std::make_shared<AuthStateRepositoryImpl>(locator.get<ServerRepo>());
    });
    registerLazy<ParkedAccountRepository, ParkedAccountRepository>(locator, [&locator] {
        return std::make_shared<ParkedAccountRepository>(locator.get<AccountLocalStateStore>());
    });

    registerLazy<LoginServerUseCase, LoginServerUseCase>(locator, [&locator] {
        return std::make_shared<LoginServerUseCase>(locator.get<ServerRepo>());
    });
    registerLazy<DiscardParkedAccountAndLoginUseCase, DiscardParkedAccountAndLoginUseCase>(
        locator, [&locator] {
            return std::make_shared<DiscardParkedAccountAndLoginUseCase>(locator.get<ServerRepo>());
        });
    registerLazy<LogoutServerUseCase, LogoutServerUseCase>(locator, [&locator] {
        // The repository is required, while the notification service may be missing, in which case
        // null is passed. Both are settled when the use case is made, so a notification service
        // registered afterwards does not reach it.
        return std::make_shared<LogoutServerUseCase>(locator.get<ServerRepo>(),
                                                     locator.getIfRegistered<NotificationService>(),
                                                     logoutDownloadSteps(locator));
    });
    registerLazy<ReestablishServerSessionUseCase, ReestablishServerSessionUseCaseImpl>(
        locator, [&locator] {
            return std::make_shared<ReestablishServerSessionUseCaseImpl>(locator.get<ServerRepo>());
        });
    registerLazy<DisconnectServerUseCase, DisconnectServerUseCase>(locator, [&locator] {
        return std::make_shared<DisconnectServerUseCase>(locator.get<ServerRepo>());
    });
    registerLazy<ReconnectServerUseCase, ReconnectServerUseCase>(locator, [&locator] {
        return std::make_shared<ReconnectServerUseCase>(locator.get<ServerRepo>());
    });
    registerLazy<WatchServerConnectionStatusUseCase, WatchServerConnectionStatusUseCase>(
        locator, [&locator] {
            return std::make_shared<WatchServerConnectionStatusUseCase>(locator.get<ServerRepo>());
        });
    registerLazy<StartCommunityModeUseCase, StartCommunityModeUseCase>(locator, [&locator] {
        return std::make_shared<StartCommunityModeUseCase>(locator.get<ServerRepo>());
    });

    registerLazy<WatchEntityMembershipsUseCase, WatchEntityMembershipsUseCaseImpl>(
        locator, [&locator] {
            return std::make_shared<WatchEntityMembershipsUseCaseImpl>(
                locator.get<AuthStateRepository>());
        });
    // The watching and the refreshing use case below both look up this repository. They have to
    // share it, since a refresh made on a separate instance would not show in the hint being
    // watched.
    registerLazy<MembershipHintRepo, MembershipHintRepo>(locator, [&locator] {
        return std::make_shared<MembershipHintRepo>(locator.get<ServerRepo>(),
                                                    locator.get<AuthStateRepository>());
    });
    registerLazy<WatchMembershipHintUseCase, WatchMembershipHintUseCaseImpl>(locator, [&locator] {
        return std::make_shared<WatchMembershipHintUseCaseImpl>(locator.get<MembershipHintRepo>());
    });
    registerLazy<RefreshMembershipHintUseCase, RefreshMembershipHintUseCase>(locator, [&locator] {
        return std::make_shared<RefreshMembershipHintUseCase>(locator.get<MembershipHintRepo>());
    });
    registerLazy<VideoThumbnailResolver, VideoThumbnailResolverImpl>(locator, [&locator] {
        return std::make_shared<VideoThumbnailResolverImpl>(locator.get<AuthStateRepository>(),
                                                            locator.get<VideoThumbnailRepository>(),
                                                            qtTimerSource());
    });
    // The user's roster slots follow the account from their first lookup on.
    registerLazy<MyRosterSlotsRepository, MyRosterSlotsRepositoryImpl>(locator, [&locator, config] {
        auto repository = std::make_shared<MyRosterSlotsRepositoryImpl>(
            locator.get<AuthStateRepository>(),
            myRosterSlotsFetch(
                locator.get<ServerRepo>(),
                [config, globals = locator.get<BaseGlobals>()](std::optional<std::string> token) {
                    return ZavroServerConnection::create(config->apiBaseUrl, globals.get(),
                                                         std::move(token));
                }));
        // Started before it is returned, so the first caller already gets a running repository. No
        // other start-up step here does this for it.
        repository->start();
        return repository;
    });
    // A team's roster, with a connection of the stored session's token for every fetch.
    registerLazy<EntityRosterApi, EntityRosterApi>(locator, [&locator, config] {
        // The first callback reads the stored token and the second opens a connection with it.
        // Keeping them apart lets a later fetch pick up a changed session instead of a token
        // frozen when the API object was made. Both capture services, not the locator.
        return std::make_shared<EntityRosterApi>(
            [server = locator.get<ServerRepo>()] { return storedToken(server); },
            [config, globals = locator.get<BaseGlobals>()](std::optional<std::string> token) {
                return ZavroServerConnection::create(config->apiBaseUrl, globals.get(),
                                                     std::move(token));
            });
    });
    registerLazy<DeviceRegistrationRepo, DeviceRegistrationRepo>(locator, [&locator, config] {
        // A registration can still be on its way when the locator goes away at the end of
        // the process: the connection's inputs are held here, not looked up then.
        return std::make_shared<DeviceRegistrationRepo>(
            locator.get<ServerRepo>(),
            [config, globals = locator.get<BaseGlobals>()](std::optional<std::string> token) {
                return ZavroServerConnection::create(config->apiBaseUrl, globals.get(),
                                                     std::move(token));
            });
    });
}

// The order of the steps is fixed by their lookups: the coordinator is registered before the
// refresher and the channel subscriber, which call it, and the highlight notifier before the
// subscriber. Unlike the anchor, these objects are registered without checking for earlier ones,
// so call this once per locator.
void startAccountUpkeep(ServiceLocator &locator)
{
    const auto auth = locator.getIfRegistered<AuthStateRepository>();
    const auto server = locator.getIfRegistered<ServerRepo>();
    if (!auth || !server)
        return;
    auto scheduler = std::make_shared<JwtRefreshScheduler>(auth, server);
    scheduler->start();
    // The local pointer ends with this function; the registration is what keeps the scheduler
    // alive afterwards.
    locator.registerSingleton(scheduler);
    MembershipRefreshCoordinator::Operations operations;
    // The anchor is fetched here, while the locator surely exists, but the downloader is looked up
    // only when the operation runs.
    operations.deleteAllMedia = [anchor = upkeepAnchorOf(locator)] {
        return deleteAllMediaOf(upkeepService<SegmentDownloadService>(anchor));
    };
    operations.refreshRosterSlots = [anchor = upkeepAnchorOf(locator)] {
        // The cast gives null both when no repository is found and when a different implementation
        // is registered, so `refreshRosterSlotsOf` receives null in either case.
        return refreshRosterSlotsOf(std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            upkeepService<MyRosterSlotsRepository>(anchor)));
    };
    locator.registerSingleton(
        std::make_shared<MembershipRefreshCoordinator>(auth, server, std::move(operations)));
    // Held weakly by the callbacks below, so that they do not keep the coordinator alive beyond
    // the locator. A request that arrives after its end fails to lock and is dropped.
    const std::weak_ptr<MembershipRefreshCoordinator> coordinator =
        locator.get<MembershipRefreshCoordinator>();
    const auto notifier = optionalService<SyncAuthorizationRefreshNotifier>(locator);
    const auto rejected = optionalService<WatchPermissionRejectedDocumentsUseCase>(locator);
    // The two callbacks have the same signature, so swapping them would still compile: the first
    // asks for a refresh after a reconnect, the second for an immediate one. A missing notifier or
    // rejection use case is replaced by a default-constructed stream, so the refresher is built
    // either way.
    auto refresher = std::make_shared<PermissionRejectionRefresher>(
        [coordinator](std::string reason) {
            if (const auto target = coordinator.lock())
                target->refreshAfterReconnect(std::move(reason));
        },
        [coordinator](std::string reason) {
            if (const auto target = coordinator.lock())
                target->refreshNow(std::move(reason));
        },
        notifier ? notifier->requests() : Stream<std::string>(),
        rejected ? rejected->call() : Stream<std::vector<RejectedLocalDocument>>());
    refresher->start();
    locator.registerSingleton(refresher);
    // Registered even if the localizations or the notice center are missing, in which case it is
    // given null for them. It has to precede the channel block, which fetches it with `get`.
    locator.registerSingleton(
        std::make_shared<HighlightPushNotifier>(optionalService<RootViewLocalizations>(locator),
                                                optionalService<AppNoticeCenter>(locator)));
    // The user's private channel: membership changes and tagged scenes.
    const auto channels = optionalService<ReverbPushChannelFactory>(locator);
    // Without a channel factory only the subscriber is left out; the scheduler, coordinator and
    // refresher made above stay in place.
    if (channels) {
        const std::weak_ptr<MembershipRefreshCoordinator> coordinator =
            locator.get<MembershipRefreshCoordinator>();
        // Within this block the name hides the outer `notifier`, which is the sync authorization
        // notifier. The scene callback below means this one.
        const std::weak_ptr<HighlightPushNotifier> notifier = locator.get<HighlightPushNotifier>();
        UserChannelActions actions;
        actions.refreshNow = [coordinator](std::string reason) {
            if (const auto target = coordinator.lock())
                target->refreshNow(std::move(reason));
        };
        actions.refreshAfterReconnect = [coordinator](std::string reason) {
            if (const auto target = coordinator.lock())
                target->refreshAfterReconnect(std::move(reason));
        };
        // Slot and scene are both optional and are passed on as received, absent values included.
        // They are moved only once the lock has succeeded.
        actions.onSceneTagged = [notifier](std::optional<std::string> slot,
                                           std::optional<std::string> scene) {
            if (const auto target = notifier.lock())
                target->onSceneTagged(std::move(slot), std::move(scene));
        };
        auto subscriber = std::make_shared<UserChannelSubscriber>(
            auth, channels, std::move(actions), optionalService<OnlineStateRepository>(locator));
        subscriber->start();
        locator.registerSingleton(subscriber);
    }
}

// The locator is taken by reference and used again after each suspension, so it must outlive the
// returned task. The steps are awaited one after the other, not started together, because the
// playback binding depends on what the first one read.
QCoro::Task<> startAccount(ServiceLocator &locator)
{
    // Must finish before `current()` is read further down. Otherwise the stored session might not
    // be there yet, and playback would be bound to no account although one is stored.
    if (const auto auth = locator.getIfRegistered<AuthStateRepositoryImpl>())
        co_await auth->init();
    if (const auto parked = locator.getIfRegistered<ParkedAccountRepository>())
        co_await parked->init();
    // Playback is bound to the stored account once the stored session is read; from then on the
    // account session repository moves it at every change of account.
    const auto boundary = locator.getIfRegistered<PlaybackAccountBoundary>();
    // Ends only the playback part; the session and the parked account have been initialised by
    // now.
    if (!boundary)
        co_return;
    // Asked for by its interface, so another implementation can still name the owner even when no
    // `AuthStateRepositoryImpl` was found to initialise above.
    const auto auth = locator.getIfRegistered<AuthStateRepository>();
    const auto state = auth ? auth->current() : std::nullopt;
    // A state whose user id is "u1" gives an owner of "u1"; no repository or no state gives none.
    // The boundary is initialised in both cases, so it also learns that nobody is signed in.
    const auto owner = state ? std::optional(state->session.userId) : std::nullopt;
    // A failure here is logged and not passed on, so the caller's start-up continues.
    const auto bound = co_await boundary->initialize(owner);
    if (!bound)
        ZavroLogger("AccountStart")
            .warning("Playback starts without an account until the next sign-in", bound.failure());
}

} // namespace zavro
