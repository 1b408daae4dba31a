/*
 * Registers the sharing services and use cases, then offers separate steps that set them working.
 * registerSharingServices comes first, since the use cases of initSharing and the work in
 * startSharing look up what it registers. Both registration functions stop halfway when there is
 * no AppConfig, so whatever needs a configured address is then not registered by them. After that,
 * startSharing connects dropped links to a notice and starts the signing key bootstrapper, while
 * bootstrapGuestLiveRefs and drainSessionShareOutbox take up work left from before and do nothing
 * if their service is not registered.
 */
#include "app/di/sharing_registration.h"

#include "app/di/lazy_registration.h"
#include "app/features/sharing/share_cubit.h"
#include "app/features/sharing/share_token_beacon.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "core/async/timer_source.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "core/platform/secure_store.h"
#include "data/repositories/sharing/guest_live_ref_repository_impl.h"
#include "data/repositories/sharing/link_service_repo_impl.h"
#include "data/repositories/sharing/session_share_repo_impl.h"
#include "data/services/inbox/http_hls_playlist_fetcher.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/sharing/local_share_signing_key_store.h"
#include "data/services/sharing/session_share_registrar.h"
#include "data/services/sharing/share_signing_key_bootstrapper.h"
#include "data/services/sharing/short_link_registrar.h"
#include "data/services/zavro_db/dao/guest_live_ref_dao.h"
#include "data/services/zavro_db/dao/pending_session_share_dao.h"
#include "data/services/zavro_db/dao/pending_short_link_dao.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/watch_connectivity_status_use_case.h"
#include "domain/features/inbox/hls_mode_probe.h"
#include "domain/features/inbox/session_metadata.h"
#include "domain/features/inbox/share_landing_use_cases.h"
#include "domain/features/sharing/build_opponent_share_use_case.h"
#include "domain/features/sharing/create_session_share_use_case.h"
#include "domain/features/sharing/create_share_link_use_case_impl.h"
#include "domain/features/sharing/guest_live_ref_service.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/features/sharing/join_guest_box_use_case.h"
#include "domain/features/sharing/resolve_org_for_session_use_case.h"
#include "domain/features/sharing/share_code_generator.h"
#include "domain/features/sharing/share_urls.h"
#include "domain/features/sharing/wifi_join_service.h"

namespace zavro {

namespace {

/// The platform's Wi-Fi join service, looked up at each call: the host registers it once the
/// start-up has run, after the guest services that use it were made.
class LocatedWifiJoinService final : public WifiJoinService
{
public:
    // Holds only the locator, so separate instances behave alike and each user can be given its
    // own.
    explicit LocatedWifiJoinService(ServiceLocator &locator) : m_locator(locator) {}

    QCoro::Task<WifiJoinResult> join(std::string ssid, std::string passphrase) override
    {
        // The local shared pointer lives in the coroutine frame and keeps the host's service alive
        // while the join is awaited. This wrapper must not be registered as WifiJoinService, or
        // the lookup would return the wrapper and call it again without end.
        auto service = m_locator.getIfRegistered<WifiJoinService>();
        // Having no service is an ordinary outcome, not an error: the caller gets unsupported and
        // no second value.
        if (!service)
            co_return WifiJoinResult{WifiJoinOutcome::unsupported, std::nullopt};
        auto joining = service->join(std::move(ssid), std::move(passphrase));
        co_return co_await std::move(joining);
    }
    QCoro::Task<> leave(std::string ssid) override
    {
        // Without a service there is nothing to leave, as join could only have answered
        // unsupported, so this finishes quietly.
        auto service = m_locator.getIfRegistered<WifiJoinService>();
        if (!service)
            co_return;
        auto leaving = service->leave(std::move(ssid));
        co_await std::move(leaving);
    }

private:
    ServiceLocator &m_locator;
};

// Gives the connectivity stream, or nullopt when no use case for it is registered. It is evaluated
// while a registrar is being built, so a use case registered after that does not reach the
// registrar.
std::optional<Stream<Result<ConnectivityStatus>>> connectivityOf(ServiceLocator &locator)
{
    if (auto watch = locator.getIfRegistered<WatchConnectivityStatusUseCase>())
        return watch->call();
    return std::nullopt;
}

} // namespace

void registerSharingServices(ServiceLocator &locator)
{
    registerLazy<HlsPlaylistFetcher, HttpHlsPlaylistFetcher>(
        locator, [] { return std::make_shared<HttpHlsPlaylistFetcher>(); });
    registerLazy<ShareTokenBeacon, ShareTokenBeacon>(
        locator, [] { return std::make_shared<ShareTokenBeacon>(); });
    // Registered before the configuration check because it needs only the local DAO and the secure
    // store. GuestLiveRefService and JoinGuestBoxUseCase both work over this repository.
    locator.registerLazySingleton<GuestLiveRefRepository>([&locator] {
        return std::make_shared<GuestLiveRefRepositoryImpl>(locator.get<GuestLiveRefDao>(),
                                                            locator.get<SecureStore>());
    });
    // Everything below depends on this check. The shared pointer is copied into the lambdas that
    // need it, so the configuration stays alive until they run.
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        return;
    registerLazy<LinkServiceRepo, LinkServiceRepoImpl>(locator, [&locator] {
        return std::make_shared<LinkServiceRepoImpl>(locator.get<ZavroLinkConnection>());
    });
    // Every call takes the account's bearer at that moment, so no share request carries the
    // token of an account signed out meanwhile.
    registerLazy<SessionShareRepo, SessionShareRepoImpl>(locator, [&locator, config] {
        return std::make_shared<SessionShareRepoImpl>(config->apiBaseUrl,
                                                      locator.get<BaseGlobals>().get(),
                                                      locator.get<AuthStateRepository>());
    });
    registerLazy<ShareLinkEnqueuer, ShortLinkRegistrar>(locator, [&locator] {
        // The connectivity stream is optional here, as it is for the session share registrar
        // below; both are also given the Qt timer source.
        return std::make_shared<ShortLinkRegistrar>(locator.get<PendingShortLinkDao>(),
                                                    locator.get<LinkServiceRepo>(), qtTimerSource(),
                                                    connectivityOf(locator));
    });
    registerLazy<SessionShareOutbox, SessionShareRegistrar>(locator, [&locator] {
        return std::make_shared<SessionShareRegistrar>(
            locator.get<PendingSessionShareDao>(), locator.get<SessionShareRepo>(),
            ShareCodeGenerator(), qtTimerSource(), connectivityOf(locator));
    });
    registerLazy<ShareSigningKeyStore, LocalShareSigningKeyStore>(locator, [&locator] {
        // The secure store is required, but the database is not: without a registered ZavroDb the
        // key store is built with a null pointer in its place.
        return std::make_shared<LocalShareSigningKeyStore>(locator.get<SecureStore>(),
                                                           locator.getIfRegistered<ZavroDb>());
    });
    // Links handed out while the service could not be reached are retried at every start.
    if (auto registrar = locator.getIfRegistered<ShortLinkRegistrar>())
        registrar->drainSoon();
}

// Adds the use cases on top of the services. It awaits nothing, and its lambdas refer to the
// caller's locator, so they remain usable once the task has ended.
QCoro::Task<> initSharing(ServiceLocator &locator)
{
    registerLazy<HlsModeProbe, HlsModeProbe>(locator, [&locator] {
        return std::make_shared<HlsModeProbe>(locator.get<HlsPlaylistFetcher>());
    });
    // What the share landing page writes into the inbox.
    registerLazy<SaveSharedSceneUseCase, SaveSharedSceneUseCase>(locator, [&locator] {
        return std::make_shared<SaveSharedSceneUseCase>(locator.get<InboxRepo>());
    });
    registerLazy<ImportSessionShareUseCase, ImportSessionShareUseCase>(locator, [&locator] {
        return std::make_shared<ImportSessionShareUseCase>(locator.get<InboxRepo>(),
                                                           locator.get<SessionShareRepo>());
    });
    registerLazy<ImportSharedSessionUseCase, ImportSharedSessionUseCase>(locator, [&locator] {
        return std::make_shared<ImportSharedSessionUseCase>(
            locator.get<InboxRepo>(), locator.get<SessionMetadataFetcher>(),
            locator.get<SessionMetadataMaterializer>());
    });
    // The use cases above are registered with or without a configuration; those below are not,
    // even the ones that do not read it themselves.
    const auto config = locator.getIfRegistered<AppConfig>();
    if (!config)
        co_return;
    locator.registerFactory<CreateShareLinkUseCase>(
        [&locator, config]() -> std::shared_ptr<CreateShareLinkUseCase> {
            // The two builders use different bases: long links start from landingBaseUrl and short
            // ones from shortLinkBaseUrl. The use case gets both the link service and the
            // enqueuer.
            return std::make_shared<CreateShareLinkUseCaseImpl>(
                ShareCodeGenerator(), LongUrlBuilder(config->landingBaseUrl),
                ShortUrlBuilder(config->shortLinkBaseUrl), locator.get<LinkServiceRepo>(),
                locator.get<ShareLinkEnqueuer>());
        });
    // Factories: each share is made by its own use case, with nothing left from the one before.
    locator.registerFactory<CreateSessionShareUseCase>([&locator] {
        return std::make_shared<CreateSessionShareUseCase>(
            SessionShareTokenGenerator(), ShareCodeGenerator(), locator.get<SessionShareOutbox>());
    });
    locator.registerFactory<BuildOpponentShareUseCase>([&locator, config] {
        // The opponent token is bound to the purpose named in the configuration, while the link
        // around it uses the same landing base as an ordinary share.
        return std::make_shared<BuildOpponentShareUseCase>(
            locator.get<ShareSigningKeyStore>(), LongUrlBuilder(config->landingBaseUrl),
            OpponentShareTokenBuilder(config->opponentTokenPurpose));
    });
    // A lazy singleton, not a factory, so that the instance bootstrapGuestLiveRefs restores is the
    // one later lookups receive.
    registerLazy<GuestLiveRefService, GuestLiveRefService>(locator, [&locator] {
        return std::make_shared<GuestLiveRefService>(
            locator.get<GuestLiveRefRepository>(), locator.getIfRegistered<GuestBoxRegistry>(),
            std::make_shared<LocatedWifiJoinService>(locator));
    });
    locator.registerFactory<JoinGuestBoxUseCase>([&locator] {
        // The resolver and the box registry are optional and may be passed as null. The Wi-Fi
        // service is wrapped instead, so one registered after this use case was made is still
        // found.
        return std::make_shared<JoinGuestBoxUseCase>(
            std::make_shared<LocatedWifiJoinService>(locator),
            locator.getIfRegistered<GuestBoxResolver>(), locator.get<GuestLiveRefRepository>(),
            locator.getIfRegistered<GuestBoxRegistry>());
    });
    // A factory: each lookup reads the account's memberships as they are at that moment.
    locator.registerFactory<ResolveOrgForSessionUseCase>([&locator] {
        return std::make_shared<ResolveOrgForSessionUseCase>(locator.get<DocumentRepository>(),
                                                             locator.get<AuthStateRepository>());
    });
}

void startSharing(ServiceLocator &locator)
{
    if (auto registrar = locator.getIfRegistered<ShortLinkRegistrar>()) {
        // A weak pointer, so the callback stored in the registrar does not prolong the life of the
        // notice centre. It is taken once: if no centre is registered at this point it stays
        // empty, and a dropped link then shows no notice.
        std::weak_ptr<AppNoticeCenter> notices = locator.getIfRegistered<AppNoticeCenter>();
        registrar->setOnLinkDropped([notices] {
            if (auto centre = notices.lock())
                AppNoticeMessenger(centre.get())
                    .showSnackBar(ShareCubit::droppedText().toStdString(),
                                  shareFailedNoticeDuration);
        });
    }
    // These are required lookups, so registerSharingServices must already have registered the
    // share repository and the key store, which it does only with an AppConfig.
    auto bootstrapper = std::make_shared<ShareSigningKeyBootstrapper>(
        locator.get<AuthStateRepository>(), locator.get<SessionShareRepo>(),
        locator.get<ShareSigningKeyStore>());
    bootstrapper->start();
    // Hands the bootstrapper to the locator; otherwise the only pointer held here would go with
    // the end of this function. start() has to come first, because the move leaves the local
    // pointer empty.
    locator.registerSingleton(std::move(bootstrapper));
}

// Restores the guest streams through the shared service. A failure is logged as a warning and goes
// no further, so the caller's start-up continues either way.
QCoro::Task<> bootstrapGuestLiveRefs(ServiceLocator &locator)
{
    // Kept in the coroutine frame so the service cannot be destroyed while its bootstrap is
    // awaited.
    auto service = locator.getIfRegistered<GuestLiveRefService>();
    if (!service)
        co_return;
    auto booting = service->bootstrap();
    const auto booted = co_await std::move(booting);
    if (!booted)
        ZavroLogger("GuestLiveRefService")
            .warning("restoring borrowed guest streams failed", booted.failure());
}

// The counterpart for session shares of the drain at the end of registerSharingServices, left as a
// separate call so the caller decides when it runs. Without a registered registrar it does
// nothing.
void drainSessionShareOutbox(ServiceLocator &locator)
{
    if (auto registrar = locator.getIfRegistered<SessionShareRegistrar>())
        registrar->drainSoon();
}

} // namespace zavro
