/*
 * Turns the answers of download sources into pauses and, for throttling, a worker limit, reading
 * time only through the clock it was given. Both classes raise a level for their backoff at each
 * new failure, but not for one that arrives during a pause, so requests failing together count as
 * one step. Throttling is worked off gradually by successes, while an outage ends at the first
 * answer that counts.
 */
#include "domain/features/downloads/download_backpressure.h"

#include "domain/features/downloads/jittered_backoff.h"

#include <algorithm>

namespace zavro {

using namespace std::chrono;

namespace {

QRandomGenerator generatorFor(std::optional<std::uint32_t> seed)
{
    return QRandomGenerator(seed ? *seed : QRandomGenerator::system()->generate());
}

} // namespace

DownloadBackpressure::DownloadBackpressure(DownloadClock clock, std::optional<std::uint32_t> seed)
    : m_clock(std::move(clock)), m_random(generatorFor(seed))
{}

BackpressureChange DownloadBackpressure::onThrottled(std::optional<milliseconds> retryAfter)
{
    m_successStreak = 0;
    // An answer during the pause belongs to the same throttling: it may extend the pause, but the
    // limit and the level stay as they are.
    if (pausedUntil()) {
        if (retryAfter)
            extendPause(retryAfterDelay(*retryAfter));
        return BackpressureChange::Absorbed;
    }
    const bool wasInEpisode = m_inEpisode;
    m_inEpisode = true;
    ++m_level;
    // Integer halving takes the limit from 3 straight to 1, and the floor of 1 keeps it from
    // reaching 0.
    m_workerLimit = std::max(1, m_workerLimit / 2);
    extendPause(retryAfter ? retryAfterDelay(*retryAfter)
                           : jitteredBackoff(baseDelay, maxDelay, m_random, m_level));
    return wasInEpisode ? BackpressureChange::Escalated : BackpressureChange::EpisodeStarted;
}

BackpressureRecovery DownloadBackpressure::onSuccess()
{
    if (!m_inEpisode)
        return BackpressureRecovery::None;
    if (++m_successStreak < successesPerStep)
        return BackpressureRecovery::None;
    m_successStreak = 0;
    m_level = std::max(0, m_level - 1);
    // After a drop to 1, twenty successes bring the limit to 2 (Grew) and twenty more to 3, which
    // ends the episode. A throttling in between restarts the streak.
    m_workerLimit = std::min(maxWorkers, m_workerLimit + 1);
    if (m_workerLimit < maxWorkers)
        return BackpressureRecovery::Grew;
    m_inEpisode = false;
    m_level = 0;
    return BackpressureRecovery::EpisodeEnded;
}

std::optional<steady_clock::time_point> DownloadBackpressure::pausedUntil()
{
    if (m_pausedUntil && *m_pausedUntil <= m_clock())
        m_pausedUntil.reset();
    return m_pausedUntil;
}

microseconds DownloadBackpressure::remainingPause()
{
    const auto until = pausedUntil();
    return until ? duration_cast<microseconds>(*until - m_clock()) : microseconds{0};
}

microseconds DownloadBackpressure::retryAfterDelay(milliseconds retryAfter)
{
    // A wait of 900 s is cut to 600 s and a negative one becomes 0. The 0 to 999 ms of jitter come
    // on top, so the result can pass maxRetryAfter by less than a second.
    const auto honoured = std::clamp<milliseconds>(retryAfter, milliseconds{0}, maxRetryAfter);
    return honoured + milliseconds{m_random.bounded(1000)};
}

void DownloadBackpressure::extendPause(microseconds delay)
{
    const auto candidate = m_clock() + delay;
    // The end only ever moves later: with 5 s left, a new delay of 2 s changes nothing.
    if (!m_pausedUntil || candidate > *m_pausedUntil)
        m_pausedUntil = candidate;
}

SourceOutageBackoff::SourceOutageBackoff(DownloadClock clock, std::optional<std::uint32_t> seed)
    : m_clock(std::move(clock)), m_random(generatorFor(seed))
{}

SourceOutageChange SourceOutageBackoff::onOutage()
{
    // Counted before the pause check, so absorbed answers are included in outageAnswers.
    ++m_outageAnswers;
    if (remainingPause() > microseconds{0})
        return SourceOutageChange::Absorbed;
    const auto now = m_clock();
    const bool started = !m_outageStartedAt;
    if (started)
        m_outageStartedAt = now;
    ++m_level;
    m_pausedUntil = now + jitteredBackoff(baseDelay, maxDelay, m_random, m_level);
    return started ? SourceOutageChange::Started : SourceOutageChange::Escalated;
}

std::optional<microseconds>
SourceOutageBackoff::onAnswer(std::optional<steady_clock::time_point> requestedAt)
{
    // For an outage that began at 10 s, an answer to a request sent at 8 s leaves the pause and
    // the level alone. Without a request time the answer always counts.
    if (m_outageStartedAt && requestedAt && *requestedAt < *m_outageStartedAt)
        return std::nullopt;
    const auto started = m_outageStartedAt;
    m_pausedUntil.reset();
    m_outageStartedAt.reset();
    m_level = 0;
    m_outageAnswers = 0;
    if (!started)
        return std::nullopt;
    return duration_cast<microseconds>(m_clock() - *started);
}

microseconds SourceOutageBackoff::remainingPause()
{
    if (!m_pausedUntil)
        return microseconds{0};
    const auto left = duration_cast<microseconds>(*m_pausedUntil - m_clock());
    if (left <= microseconds{0}) {
        m_pausedUntil.reset();
        return microseconds{0};
    }
    return left;
}

} // namespace zavro
