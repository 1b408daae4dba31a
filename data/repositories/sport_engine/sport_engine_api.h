#pragma once

#include "core/log/zavro_logger.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class SportModeSpecCacheDao;
class SportSessionEngineStateDao;
class ZavroServerApi;

/// The home and the away name of a session; either may be none.
using SessionPartyNames = std::array<std::optional<std::string>, 2>;

/// Gathers and stores the sport engine's inputs of a session apart from its actions: the cloud's
/// engine state, the sport mode's definition and the parties, all in the session's engine-state
/// row; definitions fetched online are also kept in the spec cache, so that a device offline or
/// signed out can still seed a session from a mode it has seen. Failures of the cloud and of the
/// writes are logged and swallowed: the callers only prime inputs again later. The state only
/// moves forward (the access object's version rule), parties and definition are compared before
/// they are written, so repeated calls are harmless. Main thread only; a process-wide singleton.
class SportEngineApi
{
public:
    /// The cloud API of the stored sign-in, or none without one; a new connection per call.
    using ApiProvider = std::function<QCoro::Task<std::shared_ptr<const ZavroServerApi>>()>;

    SportEngineApi(ApiProvider api, SportSessionEngineStateDao &states,
                   SportModeSpecCacheDao &specs);
    ~SportEngineApi();

    /// The cloud's state object of the session, none when nothing was fetched. Writes the row
    /// only when the sport mode's definition came with it; a malformed state writes nothing.
    QCoro::Task<std::optional<nlohmann::ordered_json>> pullStateAndPersist(std::string sessionId);
    /// A session whose row has no definition gets one and default parties from its sport mode
    /// (online, else the cache); a row with one has it refreshed online, parties untouched.
    QCoro::Task<> seedLocalInputsFromMode(std::string sessionId, std::string sportModeId,
                                          SessionPartyNames names);
    /// Puts the session's team names into parties that are still called after their role.
    QCoro::Task<> applySessionPartyNames(std::string sessionId, SessionPartyNames names);
    /// The mode's definition: online first (and then cached), else the cache; none when neither.
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchModeSpec(std::string sportModeId);

    /// One party per role of the definition ("vocabulary" → "parties" → "roles"), the first two
    /// named by `names`, the others after their role; an empty list without roles.
    static nlohmann::ordered_json defaultPartiesFromSpec(const nlohmann::ordered_json &spec,
                                                         const SessionPartyNames &names);
    /// "home_team" → "Home Team".
    static std::string humanizeRole(std::string_view role);

private:
    QCoro::Task<std::optional<nlohmann::ordered_json>> fetchOnlineSpec(std::string sportModeId);
    QCoro::Task<> refreshStoredSpec(std::string sessionId, std::string sportModeId,
                                    std::string storedSpec);

    ApiProvider m_api;
    SportSessionEngineStateDao &m_states;
    SportModeSpecCacheDao &m_specs;
    ZavroLogger m_log{"SportEngineApi"};
    // Calls still in flight when the service goes (a locator torn down mid-pull) end at their
    // next step instead of touching the freed service.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
