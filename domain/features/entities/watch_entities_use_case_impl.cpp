/*
 * Builds the list of teams the user sees from five inputs: server entities, known entity ids,
 * inbox count, visibility records and sign-in state. combineLatest joins two streams at a time
 * here, so the small structs carry the partial results up to the last step. There listEntities, a
 * plain function of its arguments, recomputes the whole list on every change. The result goes out
 * through a replayed stream that starts with an empty list.
 */
#include "domain/features/entities/watch_entities_use_case_impl.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/entities/replayed_stream.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/sharing/inbox_repo.h"

#include <utility>

namespace zavro {

namespace {

using Entities = Result<std::vector<Entity>>;

struct ServerSide
{
    Entities entities;
    std::set<std::string> knownIds;
};

struct DeviceSide
{
    Result<int> inboxCount;
    std::vector<EntityVisibilityRecord> records;
};

struct AllButAuth
{
    ServerSide server;
    DeviceSide device;
};

} // namespace

Entity inboxEntity()
{
    Entity entity;
    entity.id = inboxEntityId;
    entity.name = "Geteilt mit mir";
    return entity;
}

// Decides in two passes: first which ids are allowed, from visibility records and memberships,
// then which entities to list. Server entities come first in their own order, then stubs in record
// order, then the inbox.
Result<std::vector<Entity>> listEntities(const Result<std::vector<Entity>> &serverEntities,
                                         const Result<int> &inboxCount,
                                         const std::vector<EntityVisibilityRecord> &records,
                                         const std::set<std::string> &knownEntityIds,
                                         const std::optional<AuthState> &auth)
{
    // A failed count is treated as an empty inbox, so its error is not passed on.
    const bool withInbox = inboxCount && inboxCount.value() >= 1;
    // A server failure is reported only when there is no inbox to show. With inbox items the list
    // is a success holding just the inbox, and no stubs are added.
    if (!serverEntities) {
        if (withInbox)
            return std::vector<Entity>{inboxEntity()};
        return serverEntities.failure();
    }

    std::vector<std::string> allowed;
    std::set<std::string> allowedSet, hidden;
    const auto allow = [&](const std::string &id) {
        if (allowedSet.insert(id).second)
            allowed.push_back(id);
    };
    // All records are read before the memberships, because the membership loop relies on the
    // complete hidden set.
    for (const auto &record : records) {
        if (record.status == EntityVisibilityStatus::Hidden)
            hidden.insert(record.entityId);
        else
            allow(record.entityId);
    }
    // A membership makes a team visible without any record, unless a record hides it. The personal
    // entity is not let in by its membership, only by a record that isn't hidden. While signed
    // out, records alone decide.
    if (auth) {
        const auto &personal = auth->session.personalEntityId;
        for (const auto &membership : auth->session.entityMemberships) {
            if ((personal && membership.entityId == *personal) ||
                hidden.contains(membership.entityId))
                continue;
            allow(membership.entityId);
        }
    }

    std::vector<Entity> listed;
    std::set<std::string> keptIds;
    for (const auto &entity : serverEntities.value()) {
        if (!allowedSet.contains(entity.id))
            continue;
        listed.push_back(entity);
        keptIds.insert(entity.id);
    }
    // A visible decision for a team whose document has not arrived yet shows a stub; one whose
    // document is known (also a deleted one) shows nothing more.
    for (const auto &record : records) {
        if (record.status == EntityVisibilityStatus::Hidden || keptIds.contains(record.entityId) ||
            knownEntityIds.contains(record.entityId))
            continue;
        // Remembering the id here keeps a second record for the same entity from adding another
        // stub.
        keptIds.insert(record.entityId);
        listed.push_back(Entity::stubFromVisibility(record));
    }
    if (withInbox)
        listed.push_back(inboxEntity());
    return listed;
}

WatchEntitiesUseCaseImpl::WatchEntitiesUseCaseImpl(
    std::shared_ptr<ServerRepo> server, std::shared_ptr<InboxRepo> inbox,
    std::shared_ptr<EntityVisibilityRepository> visibility,
    std::shared_ptr<AuthStateRepository> auth)
    : m_server(std::move(server)), m_inbox(std::move(inbox)), m_visibility(std::move(visibility)),
      m_auth(std::move(auth))
{}

// The combining lambdas capture nothing, so they do not depend on this object staying alive.
Stream<Result<std::vector<Entity>>> WatchEntitiesUseCaseImpl::call()
{
    auto server = combineLatest(m_server->watchEntities(), m_server->watchKnownEntityIds(),
                                [](const Entities &entities, const std::set<std::string> &ids) {
                                    return ServerSide{entities, ids};
                                });
    auto device = combineLatest(
        m_inbox->watchInboxItemCount(), m_visibility->watchAll(),
        [](const Result<int> &count, const std::vector<EntityVisibilityRecord> &records) {
            return DeviceSide{count, records};
        });
    auto inputs = combineLatest(std::move(server), std::move(device),
                                [](const ServerSide &server, const DeviceSide &device) {
                                    return AllButAuth{server, device};
                                });
    auto listed = combineLatest(
        std::move(inputs), m_auth->watch(),
        [](const AllButAuth &inputs, const std::optional<AuthState> &auth) -> Entities {
            return listEntities(inputs.server.entities, inputs.device.inboxCount,
                                inputs.device.records, inputs.server.knownIds, auth);
        });
    // The seed is a successful empty list, which a listener gets until all five inputs have
    // delivered once. An empty list can therefore mean "not loaded yet" as well as "no teams".
    return replayed<Entities>(std::move(listed), Entities(std::vector<Entity>{}));
}

} // namespace zavro
