#pragma once

#include "domain/features/downloads/upload_progress.h"
#include "domain/features/downloads/upload_progress_source.h"

#include "core/stream/stream.h"

#include <map>
#include <optional>
#include <set>
#include <string>

namespace zavro {

/// Every upload progress the client has heard of: per progress key (a video id, or the seed key
/// of a session) its latest progress, and per session the keys that belong to it.
struct UploadProgressState
{
    std::map<std::string, UploadProgress> progressByKey;
    std::map<std::string, std::set<std::string>> keysBySession;
    bool operator==(const UploadProgressState &) const = default;
};

/// How good a phase is when the best of several progresses is chosen: uploaded 4, uploading 3,
/// error 2, excluded 1, pending 0. The rank, not the declared order of the phases, decides.
int uploadPhaseRank(UploadPhase phase);
/// The better of several: a higher rank, or on equal ranks a strictly greater share (a NaN never
/// wins); the first met stays on a tie. None for no progress at all.
std::optional<UploadProgress> bestUploadProgress(const std::optional<UploadProgress> &best,
                                                 const UploadProgress &candidate);

/// The process-wide place where the upload progress of recordings is collected: the cloud push
/// listener feeds it video by video, the entity pages' polling seeds whole sessions. Main thread
/// only; one instance for the process.
class UploadProgressBus final : public UploadProgressSource
{
public:
    /// The key under which a session's polled progress is kept: "__seed:" and the session id.
    static std::string seedKey(const std::string &sessionId) { return "__seed:" + sessionId; }

    UploadProgressBus() : m_state(UploadProgressState{}) {}
    ~UploadProgressBus() override { m_state.close(); }

    /// Records the progress of one key of a session, replacing the key's older progress; nothing
    /// is ever removed.
    void update(const std::string &key, const std::string &sessionId, UploadProgress progress);
    /// Per session its polled progress under its seed key, or none to remove the seed key (and
    /// the session once it has no key left). Video keys are never touched; an empty map changes
    /// nothing and publishes nothing, any other publishes once.
    void seedSessions(const std::map<std::string, std::optional<UploadProgress>> &seeds);

    const UploadProgressState &current() const { return m_state.value(); }
    /// Replayed.
    Stream<UploadProgressState> state() const { return m_state.stream(); }
    Stream<std::optional<UploadProgress>> watchSession(const std::string &sessionId) const override;

    /// The best progress among the session's keys, walked in set order.
    static std::optional<UploadProgress> bestForSession(const UploadProgressState &state,
                                                        const std::string &sessionId);

private:
    BehaviorSubject<UploadProgressState> m_state;
};

} // namespace zavro
