#pragma once

#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/entity_hub/entity_visibility_record.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <memory>
#include <optional>
#include <set>

namespace zavro {

class AuthStateRepository;
class EntityVisibilityRepository;
class InboxRepo;
class ServerRepo;
struct AuthState;

/// The inbox as a team: "Geteilt mit mir", everything else empty.
Entity inboxEntity();

/// The teams this device lists, from one combination of the inputs: the server's teams that a
/// visible decision or a membership allows (a hidden decision wins over a membership, the
/// personal entity never shows), then a stub for each visible decision no document is known for,
/// then the inbox while it holds items. A failing server list gives the inbox alone when there is
/// one, else the failure.
Result<std::vector<Entity>> listEntities(const Result<std::vector<Entity>> &serverEntities,
                                         const Result<int> &inboxCount,
                                         const std::vector<EntityVisibilityRecord> &records,
                                         const std::set<std::string> &knownEntityIds,
                                         const std::optional<AuthState> &auth);

/// Combines the server's teams, the inbox count, the device's decisions, the known entity ids
/// and the account into the team list. Each call builds its own shared, replayed pipeline,
/// seeded with an empty success. Main thread only.
class WatchEntitiesUseCaseImpl final : public WatchEntitiesUseCase
{
public:
    WatchEntitiesUseCaseImpl(std::shared_ptr<ServerRepo> server, std::shared_ptr<InboxRepo> inbox,
                             std::shared_ptr<EntityVisibilityRepository> visibility,
                             std::shared_ptr<AuthStateRepository> auth);
    Stream<Result<std::vector<Entity>>> call() override;

private:
    std::shared_ptr<ServerRepo> m_server;
    std::shared_ptr<InboxRepo> m_inbox;
    std::shared_ptr<EntityVisibilityRepository> m_visibility;
    std::shared_ptr<AuthStateRepository> m_auth;
};

} // namespace zavro
