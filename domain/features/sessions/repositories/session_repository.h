#pragma once

#include "domain/models/session/session_v2.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The session-level view of the document store: a team's sessions, one session, and its flags.
class SessionRepository
{
public:
    virtual ~SessionRepository() = default;

    // A watch delivers its failures as values (a store that cannot be read, a document that does
    // not convert) and keeps running: the next change can bring a value again.

    /// The team's sessions that are neither archived, deleted nor waiting for their deletion, in
    /// the store's order; empty while the team is not among the visible entities.
    virtual Stream<Result<std::vector<SessionV2>>> watchAll(std::string entityId) = 0;
    /// None while the document is missing.
    virtual Stream<Result<std::optional<SessionV2>>> watchById(std::string sessionId) = 0;
    virtual QCoro::Task<Result<std::optional<SessionV2>>> findById(std::string sessionId) = 0;

    // Each flag is written with a fresh stamp, also when it already has the value. A missing
    // session is the not-found failure "Session not found", and nothing is written.

    /// Sets the tombstone flag "deleted".
    virtual QCoro::Task<Result<void>> deleteSession(std::string sessionId) = 0;
    virtual QCoro::Task<Result<void>> setUploadExcluded(std::string sessionId, bool excluded) = 0;
    virtual QCoro::Task<Result<void>> setPlayerAudioEnabled(std::string sessionId,
                                                            bool enabled) = 0;
    /// `released`: players may watch the whole session.
    virtual QCoro::Task<Result<void>> setPlayerAccess(std::string sessionId, bool released) = 0;
};

} // namespace zavro
