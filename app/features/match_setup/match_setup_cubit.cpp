/*
 * Holds the choices made before a match and sends the line-up as one session action. The
 * constructor starts loading the roster; edits copy the state, change the copy and set it, so
 * listeners see whole states. `start()` takes the party from the schema, turns the line-up into
 * JSON and awaits the use case. Both coroutines check after their wait that the object still
 * exists and is open before they touch its state.
 */
#include "app/features/match_setup/match_setup_cubit.h"

#include "domain/features/sessions/use_cases/create_session_action_use_case.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include <algorithm>

namespace zavro {

using Json = nlohmann::ordered_json;

MatchSetupState MatchSetupState::initial(MatchSetupSchema schema)
{
    MatchSetupState state;
    state.schema = std::move(schema);
    return state;
}

// An empty `clock`, the default, is replaced by the system clock, so `m_clock` can be called
// without a check.
MatchSetupCubit::MatchSetupCubit(CreateSessionActionUseCase &create, std::string entityId,
                                 MatchRosterLoader loadRoster, std::string ownerId,
                                 MatchSetupSchema schema, std::string sessionId, WallClock clock,
                                 QObject *parent)
    : Cubit(MatchSetupState::initial(std::move(schema)), parent), m_create(create),
      m_ownerId(std::move(ownerId)), m_sessionId(std::move(sessionId)),
      m_clock(clock ? std::move(clock) : WallClock([] { return std::chrono::system_clock::now(); }))
{
    // `this->` selects the member function, whose name the constructor's parameter hides.
    tasks().start(this->loadRoster(std::move(loadRoster), std::move(entityId)));
}

MatchSetupCubit::~MatchSetupCubit() = default;

QCoro::Task<> MatchSetupCubit::loadRoster(MatchRosterLoader loader, std::string entityId)
{
    QPointer self(this);
    std::vector<EntityRosterSlot> roster;
    if (loader) {
        auto loading = loader(std::move(entityId));
        auto loaded = co_await std::move(loading);
        if (!self || isClosed())
            co_return;
        // A failed load and a missing loader both end as an empty roster with `loadingRoster`
        // false.
        if (loaded)
            roster = std::move(loaded).value();
    }
    // Copied after the wait, so texts and players entered meanwhile are kept.
    auto next = state();
    next.loadingRoster = false;
    next.roster = std::move(roster);
    setState(std::move(next));
}

void MatchSetupCubit::setText(const std::string &fieldKey, const std::string &text)
{
    auto next = state();
    next.textValues[fieldKey] = text;
    setState(std::move(next));
}

void MatchSetupCubit::assign(const std::string &slotId, const EntityRosterSlot &player)
{
    auto next = state();
    auto &lineup = next.lineup;
    // The target slot is spared, so assigning a player to his own slot keeps its place in the
    // order. With A in "p1:0" and B in "p1:1", assigning A to "p1:1" first removes "p1:0", then
    // replaces B, and leaves one entry.
    std::erase_if(lineup, [&](const auto &entry) {
        return entry.second.id == player.id && entry.first != slotId;
    });
    const auto it = std::find_if(lineup.begin(), lineup.end(),
                                 [&](const auto &entry) { return entry.first == slotId; });
    if (it != lineup.end())
        it->second = player; // the slot keeps its place in the order
    else
        lineup.emplace_back(slotId, player);
    setState(std::move(next));
}

void MatchSetupCubit::unassign(const std::string &slotId)
{
    auto next = state();
    std::erase_if(next.lineup, [&](const auto &entry) { return entry.first == slotId; });
    setState(std::move(next));
}

QCoro::Task<bool> MatchSetupCubit::start()
{
    const auto *field = state().schema.lineupField();
    const auto partyId = field ? field->lineupPartyId() : std::nullopt;
    if (!partyId) {
        logger().warning("start() — no lineup-picker field; nothing to emit");
        co_return false;
    }
    if (state().submitting)
        co_return false;
    auto submitting = state();
    submitting.submitting = true;
    // Set before the wait, so a second call meets the flag above and returns false.
    setState(submitting);

    // The line-up is read before the wait: edits made while the action is being written stay in
    // the state but are not part of it.
    Json players = Json::array();
    for (const auto &[slotId, player] : state().lineup) {
        Json entry = Json::object();
        entry["slot_id"] = slotId;
        // A player without a number keeps the "number" key, with null as its value.
        entry["number"] = player.number ? Json(*player.number) : Json(nullptr);
        entry["name"] = player.name;
        entry["roster_slot_id"] = player.id;
        players.push_back(std::move(entry));
    }
    CreateSessionActionRequest request;
    request.sessionId = m_sessionId;
    request.eventType = "SET_LINEUP";
    request.ownerId = m_ownerId;
    request.timestamp = m_clock();
    request.metadata = JsonValue{Json{{"party_id", *partyId}, {"players", std::move(players)}}};
    QPointer self(this);
    auto creating = m_create.call(std::move(request));
    auto created = co_await std::move(creating);
    // The caller still learns the outcome of the write, though there is no state left to update.
    if (!self || isClosed())
        co_return created.ok();
    // A fresh copy again keeps later edits. After a failure the line-up is still there and
    // `submitting` is false, so `start()` can be called again.
    auto next = state();
    next.submitting = false;
    if (!created) {
        logger().warning("start() SET_LINEUP failed: " + created.failure().toString());
        setState(std::move(next));
        co_return false;
    }
    next.submitted = true;
    setState(std::move(next));
    co_return true;
}

} // namespace zavro

#include "moc_match_setup_cubit.cpp"
