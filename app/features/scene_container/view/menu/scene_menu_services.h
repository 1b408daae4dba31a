#pragma once

#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/models/scene/session_event.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class CollectionListCubit;
class CreateShareLinkUseCase;
class EntityRosterCache;
class PlayerPositionCubit;
class SessionEventModificationBloc;
class SessionPageBloc;
class SetSessionActionMetadataFieldUseCase;
class SideBarMenuController;
class TimerSource;
struct ServerAuthSession;
struct SportEngineView;

/// What the scene menu works with.
struct SceneMenuServices
{
    /// The session page; without one (a container that may edit scenes but has no session page)
    /// the menu shows its title buttons over an empty list.
    SessionPageBloc *page = nullptr;
    /// Where renames, tag changes and deletions go; none hides those actions.
    SessionEventModificationBloc *edits = nullptr;
    /// The page's player position; none leaves the playhead where it started.
    PlayerPositionCubit *position = nullptr;
    SideBarMenuController *menu = nullptr;
    std::shared_ptr<TimerSource> timers;
    /// Rights; each missing one counts as not allowed.
    std::function<bool(const Scene &)> mayEditScene;
    std::function<bool()> mayEditSessionActions;
    std::function<bool()> mayUseCollections;
    /// The team's collections, for the sheet that adds a scene to one; none leaves "Add to
    /// collection" out.
    CollectionListCubit *collections = nullptr;
    /// Sharing a scene; none leaves the share item out.
    std::shared_ptr<CreateShareLinkUseCase> share;
    std::function<std::optional<ServerAuthSession>()> account;
    std::function<std::shared_ptr<AppNoticeCenter>()> notices;
    /// The documents whose own changes the server refused for want of permission; none leaves
    /// every scene transferred.
    std::optional<Stream<std::vector<RejectedLocalDocument>>> rejected;
    /// Throws away this device's refused changes of a document; none leaves the discard out.
    std::function<QCoro::Task<Result<void>>(std::string documentId)> discardRejected;
    /// The session's sport definition and UI manifest once loaded; none: built-in labels only.
    std::function<const SportEngineView *()> sportEngine;
    /// The team's roster, for the athletes of the actions; none: the line-up players only.
    std::shared_ptr<EntityRosterCache> roster;
    /// Writes an action's athlete; none leaves the athlete button out.
    std::shared_ptr<SetSessionActionMetadataFieldUseCase> setField;
    std::function<void(const Failure &)> showFailure;
};

} // namespace zavro
