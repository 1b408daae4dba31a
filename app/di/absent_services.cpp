#include "app/di/absent_services.h"

#include "app/features/rescue/unconfirmed_change_counter.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/notices_registration.h"
#include "app/shared/settings/settings_registration.h"
#include "core/async/timer_source.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/in_memory_key_value_store.h"
#include "core/platform/key_value_store.h"
#include "core/stream/stream.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/notifications/notification_service.h"

#include <memory>
#include <string>

namespace zavro {

namespace {

const ZavroLogger &logger()
{
    static const ZavroLogger log("AbsentServices");
    return log;
}

/// Replaced by the box discovery: no box is ever found.
class AbsentBoxDiscovery final : public WatchBoxDiscoveryStatusUseCase
{
public:
    Stream<BoxDiscoveryStatus> call() override { return m_status.stream(); }

private:
    BehaviorSubject<BoxDiscoveryStatus> m_status{BoxDiscoveryNotFound{}};
};

/// Replaced by the box connection: there is no box to reconnect to.
class AbsentBoxReconnect final : public ReestablishBoxConnectionUseCase
{
public:
    QCoro::Task<Result<void>> call() override { co_return Result<void>{}; }
};

/// Replaced by the box connection: no disconnect is ever announced.
class AbsentExpectedDisconnect final : public ExpectedBoxDisconnectNotifier
{
public:
    bool isExpected() const override { return false; }
    void expectDisconnect() override {}
    void clear() override {}
};

/// Replaced by the teams and clubs: no team is known.
class AbsentEntities final : public WatchEntitiesUseCase
{
public:
    Stream<Result<std::vector<Entity>>> call() override { return m_entities.stream(); }

private:
    BehaviorSubject<Result<std::vector<Entity>>> m_entities{std::vector<Entity>{}};
};

/// Replaced by the entity hub: no team is visible.
class AbsentEntityVisibility final : public EntityVisibilityRepository
{
public:
    Stream<std::set<std::string>> watchVisibleEntityIds() override { return m_visible.stream(); }
    Stream<std::vector<EntityVisibilityRecord>> watchAll() override { return m_records.stream(); }
    Stream<std::vector<KnownRecorder>> watchKnownRecorders() override
    {
        return m_recorders.stream();
    }

private:
    BehaviorSubject<std::set<std::string>> m_visible{std::set<std::string>{}};
    BehaviorSubject<std::vector<EntityVisibilityRecord>> m_records{
        std::vector<EntityVisibilityRecord>{}};
    BehaviorSubject<std::vector<KnownRecorder>> m_recorders{std::vector<KnownRecorder>{}};
};

/// Stands in where start-up registered no sync engine (an App brought up without the host's
/// start-up): it never connects. The account boundary still holds: the wipe empties the
/// account's local data through the account-local state store and the count reads the change
/// log; without a database (no start-up) both fail rather than report a wipe that did nothing.
class AbsentSyncManager final : public SyncManager
{
public:
    AbsentSyncManager(std::shared_ptr<AccountLocalStateStore> store,
                      std::optional<std::string> databasePath)
        : m_store(std::move(store)), m_databasePath(std::move(databasePath))
    {}
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> syncNow() override { co_return; }
    Stream<SyncState> syncState() override { return m_sync.stream(); }
    Stream<SyncConnectionState> dizuvorareConnectionState() override { return m_state.stream(); }
    Stream<SyncConnectionState> recorderConnectionState() override { return m_recorder.stream(); }
    QCoro::Task<> repairAuthenticatedEntityVisibility() override { co_return; }
    QCoro::Task<Result<void>> wipeLocalState() override
    {
        const auto store = m_store;
        if (!store)
            co_return Failure::notAvailable("AccountLocalStateStore");
        co_return co_await store->wipeUserScopedData();
    }
    QCoro::Task<Result<std::int64_t>> countUnconfirmedLocalChanges() override
    {
        if (!m_databasePath)
            co_return Failure::notAvailable("ZavroDb");
        const UnconfirmedChangeCounter counter(*m_databasePath);
        co_return co_await counter.count();
    }

private:
    std::shared_ptr<AccountLocalStateStore> m_store;
    std::optional<std::string> m_databasePath;
    BehaviorSubject<SyncState> m_sync{SyncState{}};
    BehaviorSubject<SyncConnectionState> m_state{SyncConnectionState::Disconnected};
    BehaviorSubject<SyncConnectionState> m_recorder{SyncConnectionState::Disconnected};
};

/// Replaced by the connectivity monitor: no online state is ever published.
class AbsentOnlineState final : public OnlineStateRepository
{
public:
    Stream<OnlineState> watch() override { return m_state.stream(); }
    QCoro::Task<> refreshNow(std::string) override { co_return; }

private:
    StreamController<OnlineState> m_state;
};

/// Stands in for the media server where start-up registered none (an App brought up without the
/// host's start-up): it starts and pauses without serving anything.
class AbsentMediaServer final : public MediaServer
{
public:
    QCoro::Task<Result<void>> start() override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> pause() override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> resume() override { co_return Result<void>{}; }
    bool hasLocalSnapshot(const std::string &, const std::string &) const override { return false; }
    MediaFormat localHlsMediaFormat(const std::string &, const std::string &type) const override
    {
        MediaFormat format;
        format.type = type;
        return format;
    }
    std::optional<MediaFormat> proxyHlsMediaFormat(const ProxyHlsRequest &) const override
    {
        return std::nullopt;
    }
    std::uint16_t port() const override { return 0; }
    Stream<MediaPlaybackFailure> failures() const override { return m_failures.stream(); }
    std::optional<std::chrono::microseconds> offlineViewDuration(const std::string &,
                                                                 const std::string &) const override
    {
        return std::nullopt;
    }
    Result<MediaFormat> registeredHlsMediaFormat(const std::string &,
                                                 const std::optional<std::string> &) const override
    {
        return Failure::notAvailable("MediaServer");
    }

private:
    StreamController<MediaPlaybackFailure> m_failures;
};

/// Replaced by the cloud account: nobody is signed in.
class AbsentAuthStates final : public AuthStateRepository
{
public:
    std::optional<AuthState> current() const override { return std::nullopt; }
    Stream<std::optional<AuthState>> watch() const override { return m_state.stream(); }

private:
    BehaviorSubject<std::optional<AuthState>> m_state{std::optional<AuthState>{}};
};

/// Replaced by the cloud account: no memberships.
class AbsentMemberships final : public WatchEntityMembershipsUseCase
{
public:
    Stream<std::vector<EntityMembership>> call() override { return m_memberships.stream(); }

private:
    BehaviorSubject<std::vector<EntityMembership>> m_memberships{std::vector<EntityMembership>{}};
};

/// Replaced by the cloud account: no membership hint.
class AbsentMembershipHint final : public WatchMembershipHintUseCase
{
public:
    Stream<std::optional<MembershipHint>> call() override { return m_hint.stream(); }

private:
    BehaviorSubject<std::optional<MembershipHint>> m_hint{std::nullopt};
};

/// Replaced by the roster: the own roster slots are unknown.
class AbsentRosterSlots final : public MyRosterSlotsRepository
{
public:
    Stream<std::optional<std::set<std::string>>> watchMySlotIds() override
    {
        return m_slots.stream();
    }

private:
    BehaviorSubject<std::optional<std::set<std::string>>> m_slots{std::nullopt};
};

/// A lazy stand-in for `Interface`, unless the locator has one; it says in the log, once, that
/// it stands in and what will replace it.
template <typename Interface, typename Absent>
void standIn(ServiceLocator &locator, const char *name, const char *replacedBy)
{
    if (locator.isRegistered<Interface>())
        return;
    locator.registerLazySingleton<Interface>([name, replacedBy]() -> std::shared_ptr<Interface> {
        logger().warning(std::string{name} + " stands in until " + replacedBy + " exists");
        return std::make_shared<Absent>();
    });
}

} // namespace

void registerAbsentServices(ServiceLocator &locator)
{
    standIn<WatchBoxDiscoveryStatusUseCase, AbsentBoxDiscovery>(
        locator, "WatchBoxDiscoveryStatusUseCase", "the box discovery");
    standIn<ReestablishBoxConnectionUseCase, AbsentBoxReconnect>(
        locator, "ReestablishBoxConnectionUseCase", "the box connection");
    standIn<ExpectedBoxDisconnectNotifier, AbsentExpectedDisconnect>(
        locator, "ExpectedBoxDisconnectNotifier", "the box connection");
    standIn<WatchEntitiesUseCase, AbsentEntities>(locator, "WatchEntitiesUseCase",
                                                  "the teams and clubs");
    standIn<EntityVisibilityRepository, AbsentEntityVisibility>(
        locator, "EntityVisibilityRepository", "the entity hub");
    if (!locator.isRegistered<SyncManager>()) {
        locator.registerLazySingleton<SyncManager>([&locator]() -> std::shared_ptr<SyncManager> {
            logger().warning("SyncManager stands in until the sync engine exists");
            const auto paths = locator.getIfRegistered<SourceGlobals>();
            return std::make_shared<AbsentSyncManager>(
                locator.getIfRegistered<AccountLocalStateStore>(),
                paths ? std::optional(paths->dbFilepath().string()) : std::nullopt);
        });
    }
    standIn<OnlineStateRepository, AbsentOnlineState>(locator, "OnlineStateRepository",
                                                      "the connectivity monitor");
    standIn<MediaServer, AbsentMediaServer>(locator, "MediaServer", "the media server");
    standIn<AuthStateRepository, AbsentAuthStates>(locator, "AuthStateRepository",
                                                   "the cloud account");
    standIn<WatchEntityMembershipsUseCase, AbsentMemberships>(
        locator, "WatchEntityMembershipsUseCase", "the cloud account");
    standIn<WatchMembershipHintUseCase, AbsentMembershipHint>(locator, "WatchMembershipHintUseCase",
                                                              "the cloud account");
    standIn<MyRosterSlotsRepository, AbsentRosterSlots>(locator, "MyRosterSlotsRepository",
                                                        "the roster");
    // Only an App started without a host lacks the preferences: it keeps them for this run.
    if (!locator.isRegistered<KeyValueStore>())
        locator.registerLazySingleton<KeyValueStore>([]() -> std::shared_ptr<KeyValueStore> {
            return std::make_shared<InMemoryKeyValueStore>();
        });
    // Without the start-up's app services the App still has its settings and its notices.
    if (!locator.isRegistered<SettingsRepo>())
        initSettings(locator);
    if (!locator.isRegistered<AppNoticeCenter>() && !locator.isRegistered<NotificationService>())
        initNotifications(locator, qtTimerSource());
}

} // namespace zavro
