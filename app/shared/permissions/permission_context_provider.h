#pragma once

#include "core/log/zavro_logger.h"
#include "core/state/cubit.h"
#include "domain/features/account/entity_membership.h"
#include "domain/features/account/membership_hint.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/permissions/permission_context_provider_registry.h"
#include "domain/features/settings/app_settings.h"
#include "domain/models/entity/entity.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;
class MyRosterSlotsRepository;
class ServiceLocator;
class SettingsRepo;
class WatchBoxDiscoveryStatusUseCase;
class WatchEntitiesUseCase;
class WatchEntityMembershipsUseCase;
class WatchMembershipHintUseCase;

/// Keeps the one current permission context: who is signed in, in which teams with which roles,
/// the box on the local network and whether this user administers it, the user's roster slots
/// and the debug switch. Recomputed on every change of any input; an equal context is not
/// published again. Every input counts from a neutral first value (signed out, no teams, no box,
/// slots not yet known), so the context exists at once, also offline at the pitch. Main thread
/// only; owned by the App and registered in its locator.
class PermissionContextProvider : public Cubit<PermissionContext>,
                                  public PermissionContextProviderRegistry
{
public:
    struct Inputs
    {
        std::shared_ptr<AuthStateRepository> authStates;
        std::shared_ptr<MyRosterSlotsRepository> rosterSlots;
        std::shared_ptr<SettingsRepo> settings;
        std::shared_ptr<WatchBoxDiscoveryStatusUseCase> boxDiscovery;
        std::shared_ptr<WatchEntitiesUseCase> entities;
        std::shared_ptr<WatchMembershipHintUseCase> membershipHint;
        std::shared_ptr<WatchEntityMembershipsUseCase> memberships;
    };

    /// The latest value of every input.
    struct Snapshot
    {
        std::optional<AuthState> authState;
        std::vector<EntityMembership> memberships;
        BoxDiscoveryStatus boxStatus = BoxDiscoveryUnknown{};
        std::vector<Entity> entities;
        AppSettings settings;
        std::optional<MembershipHint> membershipHint;
        std::optional<std::set<std::string>> ownRosterSlotIds;
    };

    /// Starts from the empty context and subscribes to every input at once.
    explicit PermissionContextProvider(Inputs inputs, QObject *parent = nullptr);
    ~PermissionContextProvider() override;

    /// The context of one set of inputs: the connected box goes into the connected recorders, and
    /// into the administered ones when it grants admin rights; then every listed team counts as
    /// administered through it.
    static PermissionContext buildContext(const Snapshot &inputs);

    PermissionContext current() const override { return state(); }
    /// The current context first, then every later one.
    Stream<PermissionContext> watch() const override { return m_contexts.stream(); }

    void close() override;

private:
    void publish();

    Inputs m_inputs;
    std::unique_ptr<Snapshot> m_latest;
    BehaviorSubject<PermissionContext> m_contexts;
    bool m_subscribing = true;
    ZavroLogger m_log{"PermissionContextProvider"};
};

/// Registers `provider` under PermissionContextProviderRegistry and PermissionContextSource, each
/// replacing whatever was registered there before.
void registerPermissionContextProvider(ServiceLocator &locator,
                                       const std::shared_ptr<PermissionContextProvider> &provider);

} // namespace zavro
