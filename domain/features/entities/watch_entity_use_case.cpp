/*
 * Follows one entity by id. The server's entity and the box's team list are joined, and
 * chooseEntity picks between them again on each change of either. The inbox id bypasses both
 * sources and gives a constant entity. Each path seeds its replayed stream, so a listener has a
 * value at once.
 */
#include "domain/features/entities/watch_entity_use_case.h"

#include "core/stream/stream_combinators.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/entities/replayed_stream.h"
#include "domain/features/entities/watch_entities_use_case_impl.h"
#include "domain/features/sharing/inbox_repo.h"
#include "domain/models/scene_container/scene_container_ref.h"

namespace zavro {

Result<Entity> chooseEntity(const std::string &entityId, const Result<Entity> &server,
                            const Result<std::vector<Entity>> &recorderEntities)
{
    if (server)
        return server;
    if (recorderEntities) {
        for (const auto &entity : recorderEntities.value()) {
            if (entity.id == entityId)
                return entity;
        }
    }
    // `server` holds a failure at this point. It is also the answer when the box list failed, so
    // the caller sees the server's reason and not the box's.
    return server;
}

WatchEntityUseCase::WatchEntityUseCase(std::shared_ptr<ServerRepo> server,
                                       std::shared_ptr<BoxRepo> box,
                                       std::shared_ptr<InboxRepo> inbox)
    : m_server(std::move(server)), m_box(std::move(box)), m_inbox(std::move(inbox))
{}

Stream<Result<Entity>> WatchEntityUseCase::call(std::string entityId)
{
    if (entityId == inboxEntityId) {
        // Whatever the count holds, the inbox is the inbox.
        auto inbox = map(m_inbox->watchInboxItemCount(),
                         [](const Result<int> &) { return Result<Entity>(inboxEntity()); });
        return replayed(std::move(inbox), std::optional(Result<Entity>(inboxEntity())));
    }
    Stream<Result<std::vector<Entity>>> recorderEntities;
    if (m_box) {
        recorderEntities = m_box->watchRecorderEntities();
    } else {
        // Without a box, a subject that already holds an empty list stands in. A stream that never
        // gives a value would hold back the combineLatest below, and with it the server's entity.
        BehaviorSubject<Result<std::vector<Entity>>> none{
            Result<std::vector<Entity>>(std::vector<Entity>{})};
        recorderEntities = none.stream();
    }
    auto chosen = combineLatest(
        m_server->watchEntity(entityId), std::move(recorderEntities),
        [entityId](const Result<Entity> &server, const Result<std::vector<Entity>> &recorder) {
            return chooseEntity(entityId, server, recorder);
        });
    return replayed(std::move(chosen), std::optional(Result<Entity>(Failure::notFound())));
}

} // namespace zavro
