/*
 * Gets a roster in two steps: a provider yields the connection, then the connection is asked for
 * the slots. The token and connect functions are folded into such a provider, so fetchRoster has a
 * single path and tells apart a failure, a null connection and a live one.
 */
#include "data/repositories/entity_roster/entity_roster_api.h"

#include "data/services/remote/zavro_server_api.h"
#include "data/services/remote/zavro_server_connection.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Takes both functions by value, so the coroutine's frame owns them across the wait for the token,
// even if the provider that started it is gone.
QCoro::Task<Result<std::shared_ptr<ZavroServerConnection>>>
connectWithToken(EntityRosterApi::TokenProvider tokens, EntityRosterApi::Connect connect)
{
    auto reading = tokens();
    const auto token = co_await std::move(reading);
    if (!token)
        co_return std::shared_ptr<ZavroServerConnection>{};
    co_return connect(*token);
}

} // namespace

EntityRosterApi::EntityRosterApi(TokenProvider tokens, Connect connect)
    : EntityRosterApi(ApiProvider([tokens = std::move(tokens), connect = std::move(connect)] {
          return connectWithToken(tokens, connect);
      }))
{}

EntityRosterApi::EntityRosterApi(ApiProvider provider) : m_provider(std::move(provider)) {}

std::unique_ptr<EntityRosterApi> EntityRosterApi::withApiProvider(ApiProvider provider)
{
    return std::unique_ptr<EntityRosterApi>(new EntityRosterApi(std::move(provider)));
}

QCoro::Task<Result<std::vector<EntityRosterSlot>>>
EntityRosterApi::fetchRoster(std::string entityId)
{
    auto providing = m_provider();
    auto connection = co_await std::move(providing);
    if (!connection) {
        m_log.warning("fetchRoster(" + entityId + ") failed: " + connection.failure().toString());
        co_return connection.failure();
    }
    // Holding the shared pointer here keeps the connection alive until the request below has been
    // answered.
    const auto live = connection.value();
    if (!live) {
        m_log.debug("fetchRoster(" + entityId + ") skipped \u2014 no auth token (Community)");
        co_return std::vector<EntityRosterSlot>{};
    }
    // The id is not moved, since the failure log after the wait still names it.
    auto asking = live->api().getEntityRosterSlots(entityId);
    const auto answer = co_await std::move(asking);
    if (!answer) {
        m_log.warning("fetchRoster(" + entityId + ") failed: " + answer.failure().toString());
        co_return answer.failure();
    }
    std::vector<EntityRosterSlot> slots;
    for (const auto &item : answer.value())
        if (auto slot = EntityRosterSlot::fromApiMap(item))
            slots.push_back(std::move(*slot));
    co_return slots;
}

} // namespace zavro
