#pragma once

#include "domain/models/session/session_enums.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/stream/stream.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace zavro {

/// A session counts as live from this long before its scheduled start ...
inline constexpr auto liveWindowLead = std::chrono::seconds{3600};
/// ... until this long after its scheduled start plus its expected duration.
inline constexpr auto liveWindowTrail = std::chrono::seconds{10800};
/// How often a live stream looks at the clock again.
inline constexpr auto liveStreamInterval = std::chrono::seconds{1};

/// Archived wins over the clock; otherwise planned before the live window, finished after it and
/// live inside it, both ends included. Times are instants, so the caller's zone does not matter.
SessionStatus computeStatus(std::int64_t expectedDurationMinutes, bool isArchived,
                            std::chrono::system_clock::time_point now,
                            std::chrono::system_clock::time_point scheduledStart);

/// Whether the session is live, followed second by second. The answer for the moment of creation
/// is remembered and given first when the stream is listened to; each tick of the 1 s timer then
/// emits only a changed answer. The timer runs only while the stream has its listener, and the
/// stream is meant for one listener: a later one gets the answer last emitted, not a fresh one.
Stream<bool> sessionLiveStream(std::int64_t expectedDurationMinutes, bool isArchived,
                               std::chrono::system_clock::time_point scheduledStart,
                               WallClock clock = systemWallClock(),
                               std::shared_ptr<TimerSource> timers = qtTimerSource());

} // namespace zavro
