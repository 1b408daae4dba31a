/*
 * Collects upload figures per key and reduces them to one figure per session. Both writers copy
 * the current state, change the copy and publish it whole with a single add, so a listener never
 * sees a half-applied batch. The two maps move together: a key is listed under its session in the
 * same step that stores its progress. Reading folds bestUploadProgress over a session's keys, and
 * watchSession repeats that fold for the published states.
 */
#include "domain/features/downloads/upload_progress_bus.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

int uploadPhaseRank(UploadPhase phase)
{
    switch (phase) {
    case UploadPhase::Uploaded: return 4;
    case UploadPhase::Uploading: return 3;
    case UploadPhase::Error: return 2;
    case UploadPhase::Excluded: return 1;
    case UploadPhase::Pending: return 0;
    }
    // Reached only by a value outside the five enumerators, which then ranks like pending.
    return 0;
}

std::optional<UploadProgress> bestUploadProgress(const std::optional<UploadProgress> &best,
                                                 const UploadProgress &candidate)
{
    if (!best)
        return candidate;
    const auto rank = uploadPhaseRank(candidate.phase);
    const auto bestRank = uploadPhaseRank(best->phase);
    // Rank outweighs share: uploading at 0.2 (rank 3) replaces an error at 0.9 (rank 2), while a
    // second uploading at 0.2 leaves the first in place.
    if (rank > bestRank || (rank == bestRank && candidate.progress > best->progress))
        return candidate;
    return best;
}

void UploadProgressBus::update(const std::string &key, const std::string &sessionId,
                               UploadProgress progress)
{
    auto next = m_state.value();
    next.progressByKey.insert_or_assign(key, progress);
    next.keysBySession[sessionId].insert(key);
    m_state.add(next);
}

void UploadProgressBus::seedSessions(
    const std::map<std::string, std::optional<UploadProgress>> &seeds)
{
    if (seeds.empty())
        return;
    auto next = m_state.value();
    for (const auto &[sessionId, progress] : seeds) {
        const auto key = seedKey(sessionId);
        if (progress) {
            next.progressByKey.insert_or_assign(key, *progress);
            next.keysBySession[sessionId].insert(key);
            continue;
        }
        // Erasing a key that was never seeded does nothing, so a none for an unknown session is
        // harmless, though the state is still published.
        next.progressByKey.erase(key);
        if (const auto keys = next.keysBySession.find(sessionId);
            keys != next.keysBySession.end()) {
            keys->second.erase(key);
            if (keys->second.empty())
                next.keysBySession.erase(keys);
        }
    }
    m_state.add(next);
}

std::optional<UploadProgress> UploadProgressBus::bestForSession(const UploadProgressState &state,
                                                                const std::string &sessionId)
{
    const auto keys = state.keysBySession.find(sessionId);
    if (keys == state.keysBySession.end())
        return std::nullopt;
    std::optional<UploadProgress> best;
    for (const auto &key : keys->second)
        if (const auto progress = state.progressByKey.find(key);
            progress != state.progressByKey.end())
            best = bestUploadProgress(best, progress->second);
    return best;
}

Stream<std::optional<UploadProgress>>
UploadProgressBus::watchSession(const std::string &sessionId) const
{
    // The session id is captured by value because the stream outlives this call and its reference
    // parameter.
    return distinct(map(m_state.stream(), [sessionId](const UploadProgressState &state) {
        return bestForSession(state, sessionId);
    }));
}

} // namespace zavro
