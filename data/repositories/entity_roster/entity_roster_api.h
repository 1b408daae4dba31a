#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/models/entity/entity_roster_slot.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class ZavroServerConnection;

/// Fetches a team's roster from the cloud for the signed-in user. Keeps nothing between calls:
/// caching is the callers' business. Main thread only.
class EntityRosterApi
{
public:
    /// The cloud connection of the signed-in user; a null one when nobody is signed in.
    using ApiProvider =
        std::function<QCoro::Task<Result<std::shared_ptr<ZavroServerConnection>>>()>;
    /// The bearer token of the current account session, none when there is none.
    using TokenProvider = std::function<QCoro::Task<std::optional<std::string>>()>;
    /// A connection to the cloud carrying a token.
    using Connect =
        std::function<Result<std::shared_ptr<ZavroServerConnection>>(std::optional<std::string>)>;

    /// A new connection for every fetch, so a token that changed since the last one is used.
    EntityRosterApi(TokenProvider tokens, Connect connect);
    /// For substitutes in place of the cloud API.
    static std::unique_ptr<EntityRosterApi> withApiProvider(ApiProvider provider);

    /// The roster in the server's order, slots without a text id dropped. Nobody signed in: an
    /// empty roster without a request. A failure of the call is logged and returned unchanged.
    QCoro::Task<Result<std::vector<EntityRosterSlot>>> fetchRoster(std::string entityId);

private:
    explicit EntityRosterApi(ApiProvider provider);

    ApiProvider m_provider;
    ZavroLogger m_log{"EntityRosterApi"};
};

} // namespace zavro
