#pragma once

#include "crdt/clock/hlc.h"

#include "core/result/result.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zavro {

/// The wall clock the hybrid logical clock reads. Tests hand `HlcClock` their own.
class SystemClock
{
public:
    virtual ~SystemClock() = default;
    /// Unix epoch milliseconds, rounded towards minus infinity.
    virtual std::int64_t currentTimeMs() const;
};

/// How far a remote clock may run ahead of ours before its stamps are refused.
inline constexpr std::int64_t maxClockDriftMs = 60000;
/// The highest counter a stamp may carry on the wire, which takes exactly six counter digits.
inline constexpr std::int64_t maxWireCounter = 999999;
/// The highest milliseconds that still fit the wire's thirteen digits.
inline constexpr std::int64_t maxWireMillis = 9999999999999;

/// The message of a refused remote stamp; its failure is recognised by `isClockDrift`.
inline constexpr const char *clockDriftMessage = "Clock drift exceeds maximum (60s)";
bool isClockDrift(const Failure &failure);

/// The mutable part of the clock: the last issued stamp and this node's id.
struct HlcState
{
    Hlc last;
    std::string nodeId;

    /// A new local stamp, always greater than `last`, with `wall` the current wall clock.
    Hlc now(std::int64_t wall);
    /// Refuses a remote stamp more than `maxClockDriftMs` ahead of `wall`; `last` stays as it was.
    Result<void> validate(const Hlc &remote, std::int64_t wall) const;
    /// Folds a remote stamp in; the result is greater than both `last` and `remote`.
    Hlc receive(const Hlc &remote, std::int64_t wall);
};

/// Issues the stamps of local edits and absorbs remote ones. One per process, created at start-up
/// with the highest stamp this node issued before. Any thread: a local write stamps its changed
/// fields on the database thread while the main thread may stamp others, so a mutex guards the
/// state.
class HlcClock
{
public:
    HlcClock(const HlcClock &other);
    HlcClock(HlcClock &&other) noexcept;
    HlcClock &operator=(const HlcClock &other);
    HlcClock &operator=(HlcClock &&other) noexcept;
    ~HlcClock() = default;

    /// Fails (argument "initial") when the seed belongs to another node, or when its milliseconds
    /// are past what the wire can carry, since nothing this clock issued after it could be sent.
    static Result<HlcClock> create(std::string nodeId, std::optional<Hlc> initial = std::nullopt,
                                   std::shared_ptr<const SystemClock> clock = nullptr);

    /// A stamp greater than every stamp issued or observed before. When the counter would pass
    /// the six wire digits the milliseconds advance instead, so a local stamp is always sendable.
    Hlc next();
    /// Absorbs a remote stamp and returns the resulting local one; a remote clock more than 60000
    /// ms ahead fails (see `isClockDrift`) and changes nothing.
    Result<Hlc> observeRemote(const Hlc &remote);
    std::int64_t wallTimeMs() const { return m_clock->currentTimeMs(); }

    Hlc last() const;
    /// Set at creation and never changed.
    const std::string &nodeId() const { return m_nodeId; }

private:
    HlcClock(HlcState state, std::shared_ptr<const SystemClock> clock);

    mutable std::mutex m_mutex;
    HlcState m_state;
    std::string m_nodeId;
    std::shared_ptr<const SystemClock> m_clock;
};

} // namespace zavro
