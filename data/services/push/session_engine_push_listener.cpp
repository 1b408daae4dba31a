/*
 * Turns the state events of one session's push channel into stored rows. Starting opens the
 * channel and then subscribes to its event stream; each event is checked for name, session and
 * field types, its version is brought into a signed 64-bit integer, and the write runs as a
 * separate task so the event callback never waits for the database. Events that fail a check are
 * logged and dropped.
 */
#include "data/services/push/session_engine_push_listener.h"

#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"

#include <nlohmann/json.hpp>

namespace zavro {

using nlohmann::ordered_json;

namespace {

// Takes its arguments by value because the coroutine can still be suspended after the event that
// started it is gone. A failed write ends in a warning, without a retry.
QCoro::Task<> store(std::shared_ptr<SportSessionEngineStateDao> states, std::string sessionId,
                    std::int64_t version, std::string status, std::string state, ZavroLogger log)
{
    auto stored =
        co_await states->upsertIfNewer(sessionId, version, std::move(status), std::move(state));
    if (!stored)
        log.warning("persist sport-engine:state failed for " + sessionId, stored.failure());
}

// Lists key names only, so a warning shows the payload's shape without its values: {"a":1,"b":2}
// gives "[a, b]", a non-object "[]".
std::string keysOf(const ordered_json &data)
{
    std::string keys = "[";
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
            keys += (keys.size() > 1 ? ", " : "") + it.key();
    return keys + "]";
}

} // namespace

SessionEnginePushListener::SessionEnginePushListener(
    std::shared_ptr<ReverbPushChannel> channel, std::shared_ptr<SportSessionEngineStateDao> states,
    std::string sessionId)
    : m_channel(std::move(channel)), m_states(std::move(states)), m_sessionId(std::move(sessionId))
{}

SessionEnginePushListener::~SessionEnginePushListener()
{
    // The stream callbacks capture this, so the subscription must end before the members they use
    // are destroyed.
    m_events.cancel();
    m_tasks.close();
}

QCoro::Task<> SessionEnginePushListener::start()
{
    co_await m_channel->connect();
    // The stream has no replay, so events that arrive before this call are not seen.
    m_events = m_channel->events().listen([this](const PushEvent &event) { onEvent(event); },
                                          [this](std::exception_ptr) {
                                              m_log.warning("push channel error for session " +
                                                            m_sessionId);
                                          });
    m_log.info("session-engine push listener started for " + m_sessionId);
}

QCoro::Task<> SessionEnginePushListener::stop()
{
    // Writes already started are left in the task set; only the destructor closes it.
    m_events.cancel();
    co_await m_channel->disconnect();
}

void SessionEnginePushListener::onEvent(const PushEvent &event)
{
    if (event.name != "sport-engine:state") {
        m_log.debug("ignoring " + event.name + " on session " + m_sessionId);
        return;
    }
    const auto &data = event.data;
    const auto session = data.is_object() ? data.find("session_id") : data.end();
    if (!data.is_object() || session == data.end() || !session->is_string() ||
        session->get<std::string>() != m_sessionId) {
        const std::string got = !data.is_object() || session == data.end() ? "null"
                                : session->is_string() ? session->get<std::string>()
                                                       : session->dump();
        m_log.warning("sport-engine:state session_id mismatch — expected " + m_sessionId +
                      ", got " + got);
        return;
    }
    const auto version = data.find("engine_state_version");
    const auto status = data.find("engine_status");
    const auto state = data.find("engine_state");
    if (version == data.end() || !version->is_number() || status == data.end() ||
        !status->is_string() || state == data.end()) {
        m_log.warning("sport-engine:state malformed payload for " + m_sessionId + ": " +
                      keysOf(data));
        return;
    }
    std::int64_t stateVersion = 0;
    if (version->is_number_float()) {
        // A real version must be finite and in range before it becomes an integer.
        const double value = version->get<double>();
        // Written as a negated range test because NaN fails both comparisons and is thus rejected
        // too. In-range fractions are truncated: 12.9 becomes 12.
        if (!(value > -9.0e18 && value < 9.0e18)) {
            m_log.warning("sport-engine:state malformed payload for " + m_sessionId + ": " +
                          keysOf(data));
            return;
        }
        stateVersion = static_cast<std::int64_t>(value);
    } else if (version->is_number_unsigned()) {
        // Values above INT64_MAX are clamped, since a plain cast would turn 2^63 into a negative
        // version that looks older than the rest.
        stateVersion = static_cast<std::int64_t>(
            std::min<std::uint64_t>(version->get<std::uint64_t>(), std::uint64_t(INT64_MAX)));
    } else {
        stateVersion = version->get<std::int64_t>();
    }
    // A string is stored as it stands, without added quotes; other JSON is serialised, so null
    // becomes the text "null".
    auto text = state->is_string() ? state->get<std::string>() : state->dump();
    if (m_states)
        m_tasks.start(store(m_states, m_sessionId, stateVersion, status->get<std::string>(),
                            std::move(text), m_log));
}

} // namespace zavro
