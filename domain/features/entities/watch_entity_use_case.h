#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/entity/entity.h"

#include <memory>
#include <string>
#include <vector>

namespace zavro {

class BoxRepo;
class InboxRepo;
class ServerRepo;

/// The entity of one of the two sources for one id, for `WatchEntityUseCase`:
/// the server's when it has the entity, else the first of the connected box's visible teams
/// with that id (a failing box list counts as none), else the server's failure.
Result<Entity> chooseEntity(const std::string &entityId, const Result<Entity> &server,
                            const Result<std::vector<Entity>> &recorderEntities);

/// One team by id, live: from the account's entity documents, else from the connected box's
/// teams shown on this device; the inbox id gives the inbox entity. Each call builds a shared
/// stream that replays its latest value; before the sources answer it holds a not-found
/// failure without message (the inbox entity for the inbox id). Main thread only.
class WatchEntityUseCase
{
public:
    /// `box` may be null: then only the server's entities count.
    WatchEntityUseCase(std::shared_ptr<ServerRepo> server, std::shared_ptr<BoxRepo> box,
                       std::shared_ptr<InboxRepo> inbox);

    Stream<Result<Entity>> call(std::string entityId);

private:
    std::shared_ptr<ServerRepo> m_server;
    std::shared_ptr<BoxRepo> m_box;
    std::shared_ptr<InboxRepo> m_inbox;
};

} // namespace zavro
