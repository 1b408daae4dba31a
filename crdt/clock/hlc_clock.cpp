/*
 * Issues stamps that keep rising even when the wall clock stalls or steps back. HlcState holds the
 * arithmetic and takes the wall time as an argument; HlcClock puts a mutex and a time source
 * around it. create checks the seed, next advances from the last stamp, and observeRemote
 * validates a foreign stamp before folding it in, so a refused one leaves the state alone.
 */
#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace zavro {

namespace {

// The counter after `counter` in millisecond `millis`; past the six wire digits the stamp moves to
// the next millisecond instead, which still orders after everything seen in `millis`.
Hlc successor(std::int64_t millis, std::int64_t counter, const std::string &nodeId)
{
    if (counter >= maxWireCounter)
        return Hlc{millis + 1, 0, nodeId};
    return Hlc{millis, counter + 1, nodeId};
}

} // namespace

std::int64_t SystemClock::currentTimeMs() const
{
    const auto now =
        std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
    // floor keeps the rounding direction before the epoch as well: -1500 microseconds give -2,
    // where duration_cast would give -1.
    return std::chrono::floor<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

// Recognises the failure by the "exception" entry that HlcState::validate attaches, not by its
// message, so the two strings must stay equal. The object check comes first because value() throws
// on other JSON types.
bool isClockDrift(const Failure &failure)
{
    const auto *data = failure.supportData();
    return data != nullptr && data->is_object() &&
           data->value("exception", "") == "ClockDriftException";
}

Hlc HlcState::now(std::int64_t wall)
{
    // With last at (100, 3), wall 101 gives (101, 0), while wall 100 or 99 gives (100, 4).
    last = wall > last.millis ? Hlc{wall, 0, nodeId} : successor(last.millis, last.counter, nodeId);
    return last;
}

Result<void> HlcState::validate(const Hlc &remote, std::int64_t wall) const
{
    // Wide arithmetic: a remote stamp may hold any 64-bit value.
    if (static_cast<__int128>(remote.millis) - wall > maxClockDriftMs) {
        return Failure::make(FailureKind::Validation, clockDriftMessage, {},
                             nlohmann::ordered_json{{"exception", "ClockDriftException"},
                                                    {"remote", remote.toString()},
                                                    {"wall", wall}});
    }
    return {};
}

Hlc HlcState::receive(const Hlc &remote, std::int64_t wall)
{
    // The counter restarts only when the wall is ahead of both stamps. Otherwise the later
    // millisecond wins with its own counter, and on a tie the higher counter is taken: last (200,
    // 3) and remote (200, 7) at wall 150 give (200, 8). The result carries this node's id in each
    // case.
    if (wall > last.millis && wall > remote.millis)
        last = Hlc{wall, 0, nodeId};
    else if (last.millis > remote.millis)
        last = successor(last.millis, last.counter, nodeId);
    else if (remote.millis > last.millis)
        last = successor(remote.millis, remote.counter, nodeId);
    else
        last = successor(last.millis, std::max(last.counter, remote.counter), nodeId);
    return last;
}

// m_nodeId is copied from m_state, not from the moved-from parameter, which relies on m_state
// being declared first. The separate copy lets nodeId() return a reference without the lock.
HlcClock::HlcClock(HlcState state, std::shared_ptr<const SystemClock> clock)
    : m_state(std::move(state)), m_nodeId(m_state.nodeId), m_clock(std::move(clock))
{}

// The mutex is not copied; the new clock has its own, and only the source can be in use by other
// threads. Afterwards the two clocks advance independently.
HlcClock::HlcClock(const HlcClock &other)
{
    std::lock_guard lock(other.m_mutex);
    m_state = other.m_state;
    m_nodeId = other.m_nodeId;
    m_clock = other.m_clock;
}

// The source loses its time source, so it must not issue stamps afterwards.
HlcClock::HlcClock(HlcClock &&other) noexcept
{
    std::lock_guard lock(other.m_mutex);
    m_state = std::move(other.m_state);
    m_nodeId = std::move(other.m_nodeId);
    m_clock = std::move(other.m_clock);
}

HlcClock &HlcClock::operator=(const HlcClock &other)
{
    if (this != &other) {
        // scoped_lock takes both mutexes without deadlock even if another thread assigns the other
        // way round. The self check above is needed because one mutex cannot be locked twice here.
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_state = other.m_state;
        m_nodeId = other.m_nodeId;
        m_clock = other.m_clock;
    }
    return *this;
}

HlcClock &HlcClock::operator=(HlcClock &&other) noexcept
{
    if (this != &other) {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        m_state = std::move(other.m_state);
        m_nodeId = std::move(other.m_nodeId);
        m_clock = std::move(other.m_clock);
    }
    return *this;
}

Hlc HlcClock::last() const
{
    std::lock_guard lock(m_mutex);
    return m_state.last;
}

Result<HlcClock> HlcClock::create(std::string nodeId, std::optional<Hlc> initial,
                                  std::shared_ptr<const SystemClock> clock)
{
    if (!clock)
        clock = std::make_shared<const SystemClock>();
    if (initial && initial->nodeId != nodeId) {
        return Failure::validation({{"initial", {initial->toString()}}},
                                   "Initial HLC must belong to " + nodeId);
    }
    // A seed comes from stored data; one beyond the wire's 13 digits is corrupt and would leave
    // every later local stamp unsendable.
    if (initial && initial->millis > maxWireMillis) {
        return Failure::validation({{"initial", {initial->toString()}}},
                                   "Initial HLC is beyond the wire range: " + initial->toString());
    }
    // Without a seed the clock starts at (0, 0) under its own node id, so the first stamp comes
    // from the wall clock.
    HlcState state{initial.value_or(Hlc{0, 0, nodeId}), nodeId};
    return HlcClock(std::move(state), std::move(clock));
}

Hlc HlcClock::next()
{
    // The lock covers reading the last stamp and storing the next, so two threads cannot be given
    // the same one.
    std::lock_guard lock(m_mutex);
    return m_state.now(m_clock->currentTimeMs());
}

Result<Hlc> HlcClock::observeRemote(const Hlc &remote)
{
    std::lock_guard lock(m_mutex);
    if (auto checked = m_state.validate(remote, m_clock->currentTimeMs()); !checked)
        return checked.failure();
    return m_state.receive(remote, m_clock->currentTimeMs());
}

} // namespace zavro
