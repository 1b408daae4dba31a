#pragma once

#include "domain/features/downloads/upload_progress.h"

#include "core/stream/stream.h"

#include <map>
#include <set>
#include <string>

namespace zavro {

/// Every upload progress the client has heard of: per progress key (a video id) its latest
/// progress, and per session the keys that belong to it.
struct UploadProgressState
{
    std::map<std::string, UploadProgress> progressByKey;
    std::map<std::string, std::set<std::string>> keysBySession;
    bool operator==(const UploadProgressState &) const = default;
};

/// The process-wide place where the upload progress of recordings is collected; the cloud push
/// listener feeds it video by video. Main thread only; one instance for the process.
class UploadProgressBus
{
public:
    UploadProgressBus() : m_state(UploadProgressState{}) {}
    ~UploadProgressBus() { m_state.close(); }

    /// Records the progress of one key of a session, replacing the key's older progress; nothing
    /// is ever removed.
    void update(const std::string &key, const std::string &sessionId, UploadProgress progress)
    {
        auto next = m_state.value();
        next.progressByKey.insert_or_assign(key, progress);
        next.keysBySession[sessionId].insert(key);
        m_state.add(next);
    }
    const UploadProgressState &current() const { return m_state.value(); }
    /// Replayed.
    Stream<UploadProgressState> state() const { return m_state.stream(); }

private:
    BehaviorSubject<UploadProgressState> m_state;
};

} // namespace zavro
