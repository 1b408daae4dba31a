/*
 * Fills a session's engine-state row from the cloud's state, the sport mode's definition and the
 * names of the two sides. A pull writes all inputs together from cloud answers, seeding writes a
 * first row at version 0 when no definition is stored, and applying names rewrites the parties
 * alone. The pull asks for the definition directly and leaves the spec cache alone, while seeding
 * and refreshing go through fetchOnlineSpec, which also fills that cache. Every coroutine copies
 * the shared alive flag before its first wait and tests it after a wait before it touches a member
 * again.
 */
#include "data/repositories/sport_engine/sport_engine_api.h"

#include "core/json/bounded_json.h"
#include "data/services/remote/zavro_server_api.h"
#include "data/services/zavro_db/dao/sport_mode_spec_cache_dao.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace zavro {

using Json = nlohmann::ordered_json;

namespace {

constexpr std::string_view scheduled = "scheduled";

/// The trimmed name at `index`, none when it is missing or blank.
std::optional<std::string> nameAt(const SessionPartyNames &names, std::size_t index)
{
    // A definition may declare more roles than the two names the array holds, so index 2 and above
    // must end here instead of reading past it.
    if (index >= names.size() || !names[index])
        return std::nullopt;
    const auto trimmed = QString::fromStdString(*names[index]).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed.toStdString();
}

// QString folds letters outside ASCII too, so " GÄSTE " becomes "gäste"; both sides of the
// comparison in isNamedAfterRole pass through here.
std::string lowerTrimmed(const std::string &text)
{
    return QString::fromStdString(text).trimmed().toLower().toStdString();
}

// Both languages get the same text, so a given name replaces a translated default such as
// "Heim"/"Home" completely.
Json namesObject(const std::string &name)
{
    return Json{{"de", name}, {"en", name}};
}

/// The non-empty text roles of "vocabulary" → "parties" → "roles", in order.
std::vector<std::string> rolesOf(const Json &spec)
{
    std::vector<std::string> roles;
    // A definition that lacks a level of the path gives an empty list, not a failure; seeding and
    // renaming then leave the row as it is.
    if (!spec.is_object())
        return roles;
    const auto vocabulary = spec.find("vocabulary");
    if (vocabulary == spec.end() || !vocabulary->is_object())
        return roles;
    const auto parties = vocabulary->find("parties");
    if (parties == vocabulary->end() || !parties->is_object())
        return roles;
    const auto list = parties->find("roles");
    if (list == parties->end() || !list->is_array())
        return roles;
    // Skipped entries leave no gap: ["home", 3, "", "away"] gives two roles, so the second session
    // name still goes to "away".
    for (const auto &role : *list) {
        if (role.is_string() && !role.get_ref<const std::string &>().empty())
            roles.push_back(role.get<std::string>());
    }
    return roles;
}

/// A party the device made itself, or a server party that carries no team: either way its name
/// is ours to give.
bool isLocalDefaultParty(const Json &party)
{
    const auto local = party.find("local");
    if (local != party.end() && local->is_boolean() && local->get<bool>())
        return true;
    const auto id = party.find("id");
    const auto role = party.find("role");
    const auto entity = party.find("entity_id");
    // A party with id "home", role "home" and no entity counts as a default; the same party with
    // an entity_id set belongs to a real team and does not.
    return id != party.end() && id->is_string() && role != party.end() && *id == *role &&
           (entity == party.end() || entity->is_null());
}

/// Every name of the party is one of its role's own words ("Heim", "Home", "home_team").
bool isNamedAfterRole(const Json &party)
{
    std::vector<std::string> candidates;
    const auto role = party.find("role");
    if (role != party.end() && role->is_string()) {
        const auto &text = role->get_ref<const std::string &>();
        candidates.push_back(lowerTrimmed(text));
        candidates.push_back(lowerTrimmed(SportEngineApi::humanizeRole(text)));
        // The role's own text covers the English word only, so "Heim" and "Gast" are recognised
        // through these entries.
        if (text == "home") {
            candidates.emplace_back("home");
            candidates.emplace_back("heim");
        } else if (text == "away") {
            candidates.emplace_back("away");
            candidates.emplace_back("gast");
        }
    }
    std::vector<std::string> names;
    const auto name = party.find("name");
    const auto take = [&names](const Json &value) {
        if (!value.is_string())
            return;
        auto lowered = lowerTrimmed(value.get<std::string>());
        if (!lowered.empty())
            names.push_back(std::move(lowered));
    };
    if (name != party.end() && name->is_string())
        take(*name);
    else if (name != party.end() && name->is_object()) {
        for (const auto &[language, value] : name->items())
            take(value);
    }
    // One foreign name is enough to protect the party: {"de": "Heim", "en": "Tigers"} gives false.
    // A party without any non-blank name passes the loop and counts as named after its role, so it
    // can still receive a session name.
    for (const auto &candidate : names) {
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end())
            return false;
    }
    return true;
}

// Party i is matched with name i. A party stays as it is when its name is blank or missing or when
// it already carries a name of its own; count, order and the other fields are kept in either case.
Json withSessionNames(const Json &parties, const SessionPartyNames &names)
{
    Json renamed = Json::array();
    for (std::size_t i = 0; i < parties.size(); ++i) {
        const auto &party = parties[i];
        const auto name = nameAt(names, i);
        if (!name || !isNamedAfterRole(party)) {
            renamed.push_back(party);
            continue;
        }
        Json copy = party;
        copy["name"] = namesObject(*name); // an existing key keeps its position
        renamed.push_back(std::move(copy));
    }
    return renamed;
}

/// The object elements of a stored parties text; other elements and other values give none.
Result<Json> decodeParties(const std::optional<std::string> &text)
{
    Json parties = Json::array();
    if (!text)
        return parties;
    auto decoded = BoundedJson::parse(*text);
    if (!decoded)
        return decoded.failure();
    // Valid text of the wrong kind counts as no parties, whereas text that does not parse is a
    // failure and stops the caller.
    if (!decoded->is_array())
        return parties;
    for (auto &element : *decoded) {
        if (element.is_object())
            parties.push_back(std::move(element));
    }
    return parties;
}

/// The state's version as an integer: a real is truncated, anything else is 0; a number that
/// does not fit 64 bits is no version at all.
Result<std::int64_t> versionOf(const Json &state)
{
    const auto version = state.find("engine_state_version");
    if (version == state.end() || !version->is_number())
        return std::int64_t{0};
    // The unsigned test must come first, because nlohmann's is_number_integer is also true for
    // unsigned values, and reading one above 2^63-1 as signed would turn it negative.
    if (version->is_number_unsigned()) {
        const auto value = version->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Failure::decoding("engine_state_version is past the 64-bit range");
        return static_cast<std::int64_t>(value);
    }
    if (version->is_number_integer())
        return version->get<std::int64_t>();
    // Truncation goes towards zero: 3.9 becomes 3 and -0.5 becomes 0.
    const double real = std::trunc(version->get<double>());
    // 2^63 is exact as a double; the range is [-2^63, 2^63).
    constexpr double limit = 9223372036854775808.0;
    // The check has to precede the cast, since converting a double outside the target's range is
    // undefined in C++. NaN needs isfinite, as both comparisons are false for it.
    if (!std::isfinite(real) || real < -limit || real >= limit)
        return Failure::decoding("engine_state_version is past the 64-bit range");
    return static_cast<std::int64_t>(real);
}

// A missing or null status reads as "scheduled", the status a locally seeded row starts with. Any
// other kind than text is a failure, which keeps the pull from writing the row.
Result<std::string> engineStatusOf(const Json &state)
{
    const auto status = state.find("engine_status");
    if (status == state.end() || status->is_null())
        return std::string(scheduled);
    if (!status->is_string())
        return Failure::decoding("engine_status is not text");
    return status->get<std::string>();
}

} // namespace

// Both access objects are held by reference and must outlive this object.
SportEngineApi::SportEngineApi(ApiProvider api, SportSessionEngineStateDao &states,
                               SportModeSpecCacheDao &specs)
    : m_api(std::move(api)), m_states(states), m_specs(specs)
{}

// Suspended calls hold their own pointer to the flag, so the bool outlives this object and can
// still be read when they resume.
SportEngineApi::~SportEngineApi()
{
    *m_alive = false;
}

std::string SportEngineApi::humanizeRole(std::string_view role)
{
    QStringList pieces;
    // Empty pieces are dropped, so "_home__team" also gives "Home Team" with a single space; a
    // role of underscores alone gives an empty text.
    for (const auto &piece : QString::fromUtf8(role.data(), static_cast<qsizetype>(role.size()))
                                 .split(QLatin1Char('_'), Qt::SkipEmptyParts)) {
        // Only the first letter changes; the rest keeps its case, so "homeTEAM" becomes
        // "HomeTEAM".
        pieces.push_back(piece.left(1).toUpper() + piece.mid(1));
    }
    return pieces.join(QLatin1Char(' ')).toStdString();
}

Json SportEngineApi::defaultPartiesFromSpec(const Json &spec, const SessionPartyNames &names)
{
    Json parties = Json::array();
    const auto roles = rolesOf(spec);
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // With the roles home, away and referee and the names {"Tigers", none}, the parties are
        // called "Tigers", "Away" and "Referee".
        const auto name = nameAt(names, i).value_or(humanizeRole(roles[i]));
        Json party = Json::object();
        // Appended rather than `"p" + std::to_string(...)`: GCC 12's release build warns falsely
        // of an oversized copy in that operator.
        std::string id = "p";
        id += std::to_string(i + 1);
        party["id"] = std::move(id);
        party["role"] = roles[i];
        party["name"] = namesObject(name);
        party["entity_id"] = nullptr;
        // This flag lets isLocalDefaultParty recognise the party later; its id, such as "p1", does
        // not equal a role like "home", so the id test would miss it.
        party["local"] = true;
        parties.push_back(std::move(party));
    }
    return parties;
}

// None means that no state was obtained or that the service went away during a wait. Once the
// state is there, a later failure skips the write but still hands the state to the caller.
QCoro::Task<std::optional<Json>> SportEngineApi::pullStateAndPersist(std::string sessionId)
{
    const auto alive = m_alive;
    const std::string label = "pullStateAndPersist(" + sessionId + ")";
    auto providing = m_api();
    // The local pointer keeps the API object alive across both requests below.
    const auto api = co_await std::move(providing);
    if (!*alive)
        co_return std::nullopt;
    if (!api) {
        m_log.debug(label + " skipped: no sign-in token");
        co_return std::nullopt;
    }
    auto fetching = api->getSportSessionState(sessionId);
    auto fetched = co_await std::move(fetching);
    if (!*alive)
        co_return std::nullopt;
    if (!fetched) {
        m_log.warning(label + " /state failed: " + fetched.failure().toString());
        co_return std::nullopt;
    }
    const Json state = std::move(fetched).value();
    const auto mode = state.find("sport_mode_id");
    if (mode == state.end() || !mode->is_string()) {
        m_log.debug(label + " — no sport_mode_id, session is non-sport; nothing to project");
        co_return state;
    }
    const auto modeId = mode->get<std::string>();
    // A state that breaks the wire's kinds is refused before anything else is asked for.
    const auto status = engineStatusOf(state);
    const auto version = versionOf(state);
    if (!status || !version) {
        // Just one failure is logged: the version's when the status is good, otherwise the
        // status's.
        m_log.warning(label + " state malformed: " +
                      (status ? version.failure() : status.failure()).toString());
        co_return state;
    }

    auto asking = api->getSportMode(modeId);
    auto modeAnswer = co_await std::move(asking);
    if (!*alive)
        co_return std::nullopt;
    if (!modeAnswer) {
        m_log.warning(label + " /sport-modes/" + modeId +
                      " failed: " + modeAnswer.failure().toString());
        co_return state;
    }
    const auto spec = modeAnswer->find("spec");
    // Without a definition object the row is not written at all, so an earlier row keeps its state
    // and definition together.
    if (spec == modeAnswer->end() || !spec->is_object()) {
        m_log.warning(label + " sport-mode response missing spec");
        co_return state;
    }

    // A non-empty list from the cloud wins. Otherwise the stored parties are read and passed back
    // in, because the write below takes a parties text in any case and "[]" would stand in for
    // names kept on the device.
    std::string parties;
    if (const auto sent = state.find("parties");
        sent != state.end() && sent->is_array() && !sent->empty()) {
        parties = BoundedJson::dump(*sent);
    } else {
        auto reading = m_states.findBySession(sessionId);
        const auto row = co_await std::move(reading);
        if (!*alive)
            co_return std::nullopt;
        if (!row) {
            // An unreadable row is not the same as an absent one: going on with "[]" here could
            // lose stored parties.
            m_log.warning(label + " reading the stored row failed", row.failure());
            co_return state;
        }
        parties = *row && (*row)->partiesJson ? *(*row)->partiesJson : std::string("[]");
    }
    const auto engineState = state.find("engine_state");
    // A missing or null engine state becomes an empty object, the same text that seeding writes.
    const std::string stateJson = engineState == state.end() || engineState->is_null()
                                      ? std::string("{}")
                                      : BoundedJson::dump(*engineState);
    auto writing = m_states.upsertInputs(sessionId, *version, *status, stateJson,
                                         std::move(parties), BoundedJson::dump(*spec));
    const auto written = co_await std::move(writing);
    if (!*alive)
        co_return std::nullopt;
    if (!written)
        m_log.warning(label + " upsertInputs failed", written.failure());
    co_return state;
}

// No sign-in, a failed request and an answer without a definition object all give none, which
// sends fetchModeSpec to the cache and makes refreshStoredSpec stop.
QCoro::Task<std::optional<Json>> SportEngineApi::fetchOnlineSpec(std::string sportModeId)
{
    const auto alive = m_alive;
    auto providing = m_api();
    const auto api = co_await std::move(providing);
    if (!*alive || !api)
        co_return std::nullopt;
    auto asking = api->getSportMode(sportModeId);
    auto answer = co_await std::move(asking);
    if (!*alive)
        co_return std::nullopt;
    if (!answer) {
        m_log.debug("fetchModeSpec(" + sportModeId + ") online fetch failed: " +
                    answer.failure().toString() + " — falling back to cache");
        co_return std::nullopt;
    }
    const auto spec = answer->find("spec");
    // Leaving before the cache write keeps an unusable answer from replacing a definition cached
    // earlier.
    if (spec == answer->end() || !spec->is_object())
        co_return std::nullopt;
    Json definition = *spec;
    auto caching = m_specs.upsert(sportModeId, BoundedJson::dump(definition));
    const auto cached = co_await std::move(caching);
    if (!*alive)
        co_return std::nullopt;
    // A failed cache write costs only the offline copy; the fetched definition is still returned.
    if (!cached)
        m_log.warning("cacheSpec(" + sportModeId + ") failed", cached.failure());
    co_return definition;
}

QCoro::Task<std::optional<Json>> SportEngineApi::fetchModeSpec(std::string sportModeId)
{
    const auto alive = m_alive;
    auto fetching = fetchOnlineSpec(sportModeId);
    auto online = co_await std::move(fetching);
    // A none from fetchOnlineSpec can also mean that the service is gone, so the flag is tested
    // before the cache is read through a member.
    if (!*alive)
        co_return std::nullopt;
    if (online)
        co_return online;
    auto reading = m_specs.find(sportModeId);
    const auto stored = co_await std::move(reading);
    if (!*alive)
        co_return std::nullopt;
    if (!stored) {
        m_log.warning("cachedSpec(" + sportModeId + ") read failed", stored.failure());
        co_return std::nullopt;
    }
    if (!*stored)
        co_return std::nullopt;
    auto decoded = BoundedJson::parse(**stored);
    if (!decoded) {
        m_log.warning("cachedSpec(" + sportModeId + ") decode failed", decoded.failure());
        co_return std::nullopt;
    }
    // Cached text that parses to something other than an object is treated like an empty cache.
    if (!decoded->is_object())
        co_return std::nullopt;
    co_return std::move(decoded).value();
}

// Uses the online definition alone: falling back to the cache could put an older definition over
// the stored one.
QCoro::Task<> SportEngineApi::refreshStoredSpec(std::string sessionId, std::string sportModeId,
                                                std::string storedSpec)
{
    const auto alive = m_alive;
    auto fetching = fetchOnlineSpec(sportModeId);
    const auto online = co_await std::move(fetching);
    if (!*alive || !online)
        co_return;
    auto text = BoundedJson::dump(*online);
    // The comparison is textual. ordered_json keeps the order of keys, so the same definition with
    // its keys in another order counts as changed and is written.
    if (text == storedSpec)
        co_return;
    auto writing = m_states.updateSpec(sessionId, std::move(text));
    const auto written = co_await std::move(writing);
    if (!*alive)
        co_return;
    if (!written)
        m_log.warning("refreshStoredSpec(" + sessionId + ") failed", written.failure());
}

QCoro::Task<> SportEngineApi::seedLocalInputsFromMode(std::string sessionId,
                                                      std::string sportModeId,
                                                      SessionPartyNames names)
{
    const auto alive = m_alive;
    const std::string label = "seedLocalInputsFromMode(" + sessionId + ")";
    auto reading = m_states.findBySession(sessionId);
    const auto row = co_await std::move(reading);
    if (!*alive)
        co_return;
    if (!row) {
        m_log.warning(label + " reading the stored row failed", row.failure());
        co_return;
    }
    // A row that exists without a definition is seeded like a missing one.
    if (*row && (*row)->sportModeSpecJson) {
        auto refreshing = refreshStoredSpec(sessionId, sportModeId, *(*row)->sportModeSpecJson);
        co_await std::move(refreshing);
        // Nothing of this object is used after the wait, so no alive check is needed here.
        co_return;
    }
    auto fetching = fetchModeSpec(sportModeId);
    const auto spec = co_await std::move(fetching);
    if (!*alive || !spec)
        co_return;
    const auto parties = defaultPartiesFromSpec(*spec, names);
    // Nothing is stored for a definition without roles, so a later call starts over and fetches
    // the definition again.
    if (parties.empty()) {
        m_log.debug(label + " — spec declares no party roles");
        co_return;
    }
    // Version 0 and "scheduled" are also what a cloud state without those two fields yields.
    auto writing = m_states.upsertInputs(sessionId, 0, std::string(scheduled), "{}",
                                         BoundedJson::dump(parties), BoundedJson::dump(*spec));
    const auto written = co_await std::move(writing);
    if (!*alive)
        co_return;
    if (!written)
        m_log.warning(label + " upsertInputs failed", written.failure());
}

QCoro::Task<> SportEngineApi::applySessionPartyNames(std::string sessionId, SessionPartyNames names)
{
    const auto alive = m_alive;
    const std::string label = "applySessionPartyNames(" + sessionId + ")";
    auto reading = m_states.findBySession(sessionId);
    const auto row = co_await std::move(reading);
    if (!*alive)
        co_return;
    if (!row) {
        m_log.warning(label + " reading the stored row failed", row.failure());
        co_return;
    }
    // A row without a definition is left to seedLocalInputsFromMode, which takes the session names
    // itself.
    if (!*row || !(*row)->sportModeSpecJson)
        co_return;
    // The reference points into the row held by this coroutine's frame, so it stays valid across
    // the wait below.
    const auto &stored = **row;
    const auto parties = decodeParties(stored.partiesJson);
    if (!parties) {
        m_log.warning(label + " inputs malformed", parties.failure());
        co_return;
    }
    // An empty list satisfies all_of, so a row with a definition but no parties gets the defaults
    // built for it.
    const bool allDefaults = std::all_of(parties->begin(), parties->end(), [](const Json &party) {
        return isLocalDefaultParty(party);
    });
    Json renamed;
    if (allDefaults) {
        const auto spec = BoundedJson::parse(*stored.sportModeSpecJson);
        if (!spec) {
            m_log.warning(label + " inputs malformed", spec.failure());
            co_return;
        }
        if (!spec->is_object())
            co_return;
        // The rebuild sets every name afresh: with home and away stored as "Tigers" and "Bears",
        // the names {"Lions", none} give "Lions" and "Away". In the other branch a party that
        // already has its own name is left alone.
        renamed = defaultPartiesFromSpec(*spec, names);
        // A definition without roles must not wipe the parties already stored.
        if (renamed.empty())
            co_return;
    } else {
        renamed = withSessionNames(*parties, names);
    }
    auto text = BoundedJson::dump(renamed);
    // Equal text ends the call without a write; a row whose parties are null has nothing to
    // compare with and is written.
    if (stored.partiesJson && text == *stored.partiesJson)
        co_return;
    auto writing = m_states.updateParties(sessionId, std::move(text));
    const auto written = co_await std::move(writing);
    if (!*alive)
        co_return;
    if (!written)
        m_log.warning(label + " updateParties failed", written.failure());
}

} // namespace zavro
