#pragma once

#include "core/result/result.h"
#include "data/repositories/sync/permission_reoffer_schedule.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/permissions/permission_context.h"

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AccountLocalStateStore;
class AuthStateRepository;
class DizuvorareSessionConfirmationNotifier;
class EntityVisibilityRepository;
class HlcClock;
class MyRosterSlotsRepository;
class OnlineStateRepository;
class PermissionContextSource;
class PermissionService;
class RecorderPullHintNotifier;
class RecorderTrust;
class RejectedLocalChangesRepository;
class ServerRepo;
class SyncAuthorizationRefreshNotifier;
class TacticsBoardDraftDao;
class TimerSource;

/// The engine's collaborators, each resolved at the moment of use, so that a service registered
/// after the engine was built is still found. A getter that is empty, or gives null, means the
/// service is not there; a step that needs it does nothing.
struct SyncManagerDeps
{
    std::function<std::shared_ptr<ServerRepo>()> serverRepo;
    std::function<std::shared_ptr<AuthStateRepository>()> authStates;
    std::function<std::shared_ptr<HlcClock>()> hlcClock;
    std::function<std::shared_ptr<EntityVisibilityRepository>()> entityVisibility;
    std::function<std::shared_ptr<PermissionService>()> permissionService;
    std::function<std::shared_ptr<RecorderPullHintNotifier>()> pullHints;
    std::function<std::shared_ptr<TacticsBoardDraftDao>()> tacticsBoardDrafts;
    std::function<std::shared_ptr<AccountLocalStateStore>()> accountLocalState;
    std::function<std::shared_ptr<OnlineStateRepository>()> onlineState;
    /// Which boxes have proven who they are; none trusts no box.
    std::function<std::shared_ptr<RecorderTrust>()> recorderTrust;
    /// Who the user is now, for the visibility of received scenes; none: nobody signed in.
    std::function<std::shared_ptr<PermissionContextSource>()> permissionContext;
    /// The user's roster slots; each newly published set decides scenes that waited for them.
    std::function<std::shared_ptr<MyRosterSlotsRepository>()> rosterSlots;
    /// Asks for the user's roster slots again; none: nothing to ask.
    std::function<void()> refreshRosterSlots;
    /// This device's refused changes; none: refusals are quarantined without a reason and nothing
    /// is offered again.
    std::function<std::shared_ptr<RejectedLocalChangesRepository>()> rejectedLocalChanges;
    /// Where the engine asks for a fresh access token; none asks nobody.
    std::function<std::shared_ptr<SyncAuthorizationRefreshNotifier>()> authorizationRefresh;
    /// "Now" of the re-offer schedule; the system clock when none.
    PermissionReofferSchedule::Clock reofferClock;
    /// Hears of the sessions the cloud confirmed; none: nobody listens.
    std::function<std::shared_ptr<DizuvorareSessionConfirmationNotifier>()> sessionConfirmations;
    /// The start's retries, the box re-pulls and the re-offer waits; Qt timers when none.
    std::shared_ptr<TimerSource> timers;
};

/// The service a getter gives, or null when the getter is empty.
template <typename T>
std::shared_ptr<T> resolveDep(const std::function<std::shared_ptr<T>()> &getter)
{
    return getter ? getter() : nullptr;
}

/// What a part of the engine answers once the engine is gone.
inline Failure syncEngineClosed()
{
    return Failure::cancelled("SyncManager closed");
}

/// Who is signed in now; none without an auth state repository or signed out.
std::optional<ServerAuthSession> signedInSessionOf(const SyncManagerDeps &deps);
/// Who the user is now for permission decisions; none without a source.
std::optional<PermissionContext> permissionContextOf(const SyncManagerDeps &deps);

} // namespace zavro
