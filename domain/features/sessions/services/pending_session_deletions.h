#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <set>
#include <string>

namespace zavro {

struct SessionDeletionRequest
{
    std::string entityId;
    std::string sessionId;

    bool operator==(const SessionDeletionRequest &) const = default;
};

/// The undoable deletions of sessions: a scheduled deletion waits before it is committed, and
/// until then it can be cancelled. Main thread only.
class PendingSessionDeletions
{
public:
    virtual ~PendingSessionDeletions() = default;

    /// Starts the session's countdown, or starts it afresh.
    virtual void schedule(std::string entityId, std::string sessionId) = 0;
    /// True when a pending deletion was dropped; false for an unknown session or one whose commit
    /// has already begun.
    virtual bool cancel(const std::string &sessionId) = 0;
    /// Runs the session's pending deletion now (nothing when none is pending) and reports a
    /// tombstone that could not be written.
    virtual QCoro::Task<Result<void>> commit(std::string sessionId) = 0;
    /// Commits every deletion pending at the call, concurrently; the first failure, if any.
    virtual QCoro::Task<Result<void>> commitAll() = 0;
    /// The ids pending or being committed; a new listener gets the current set first, and equal
    /// sets are not repeated.
    virtual Stream<std::set<std::string>> watchPending() = 0;
    /// Drops every pending deletion without committing it and ends the stream.
    virtual QCoro::Task<> dispose() = 0;
};

} // namespace zavro
