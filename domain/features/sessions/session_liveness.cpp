/*
 * Derives a session's status from the clock and turns it into a stream of live or not live. The
 * stream asks computeStatus again at each timer tick, so both follow the same window. Per-listener
 * state sits in Ticking, while the last emitted answer is shared across listeners.
 */
#include "domain/features/sessions/session_liveness.h"

#include "core/stream/stream_combinators.h"

#include <utility>

namespace zavro {

SessionStatus computeStatus(std::int64_t expectedDurationMinutes, bool isArchived,
                            std::chrono::system_clock::time_point now,
                            std::chrono::system_clock::time_point scheduledStart)
{
    if (isArchived)
        return SessionStatus::Archived;
    // A 90 minute session scheduled for 12:00 opens at 11:00 and closes at 16:30 (12:00 + 1:30 +
    // 3:00). The strict comparisons below keep both of those instants live.
    const auto opens = scheduledStart - liveWindowLead;
    const auto closes =
        scheduledStart + std::chrono::minutes{expectedDurationMinutes} + liveWindowTrail;
    if (now < opens)
        return SessionStatus::Planned;
    if (now > closes)
        return SessionStatus::Finished;
    return SessionStatus::Live;
}

Stream<bool> sessionLiveStream(std::int64_t expectedDurationMinutes, bool isArchived,
                               std::chrono::system_clock::time_point scheduledStart,
                               WallClock clock, std::shared_ptr<TimerSource> timers)
{
    struct Ticking
    {
        bool last = false;
        std::unique_ptr<OneShotTimer> timer;
    };
    const auto isLive = [=, clock = std::move(clock)] {
        return computeStatus(expectedDurationMinutes, isArchived, clock(), scheduledStart) ==
               SessionStatus::Live;
    };
    // The answer of the moment of creation, kept for the (first) listener.
    auto remembered = std::make_shared<bool>(isLive());
    return detail::derivedStream<bool>([isLive, remembered, timers = std::move(timers)](
                                           const std::shared_ptr<detail::StreamCore<bool>> &out) {
        auto ticking = std::make_shared<Ticking>();
        // Starts from the remembered answer, not a fresh one, so a change between creation and
        // listening shows up as a difference at the first tick.
        ticking->last = *remembered;
        // The timer lives in `ticking`; its callback holds both weakly, so it does nothing once
        // the listener has gone.
        std::weak_ptr<Ticking> weakTicking = ticking;
        std::weak_ptr<detail::StreamCore<bool>> weakOut = out;
        ticking->timer = timers->createTimer([weakTicking, weakOut, isLive, remembered] {
            const auto t = weakTicking.lock();
            const auto o = weakOut.lock();
            if (!t || !o)
                return;
            // The timer fires once per start, so it is armed again before the early return;
            // otherwise the first unchanged answer would end the ticking.
            t->timer->start(liveStreamInterval);
            const bool now = isLive();
            if (now == t->last)
                return;
            // Both copies are updated before the emission, so whatever the listener does in
            // response already sees the new answer.
            t->last = now;
            *remembered = now;
            o->add(now);
        });
        ticking->timer->start(liveStreamInterval);
        out->add(ticking->last);
        detail::Upstream upstream;
        // This becomes the owning reference to the ticking state once the function returns.
        // Dropping the upstream therefore destroys the timer, and without it the timer would be
        // gone at once.
        upstream.state = ticking;
        return upstream;
    });
}

} // namespace zavro
