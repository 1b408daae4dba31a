#pragma once

#include "domain/features/sessions/repositories/session_repository.h"

#include <string>
#include <vector>

namespace zavro {

/// A session repository whose session document the test sends by hand: every watch of any id
/// listens to `session`. Writes are refused; the watched ids are recorded.
class FakeSessionRepository : public SessionRepository
{
public:
    Stream<Result<std::vector<SessionV2>>> watchAll(std::string) override { return m_all.stream(); }
    Stream<Result<std::optional<SessionV2>>> watchById(std::string sessionId) override
    {
        watchedIds.push_back(std::move(sessionId));
        return session.stream();
    }
    QCoro::Task<Result<std::optional<SessionV2>>> findById(std::string) override
    {
        co_return Result<std::optional<SessionV2>>(std::optional<SessionV2>{});
    }
    QCoro::Task<Result<void>> deleteSession(std::string) override { co_return refused(); }
    QCoro::Task<Result<void>> setUploadExcluded(std::string, bool) override { co_return refused(); }
    QCoro::Task<Result<void>> setPlayerAudioEnabled(std::string, bool) override
    {
        co_return refused();
    }
    QCoro::Task<Result<void>> setPlayerAccess(std::string, bool) override { co_return refused(); }

    /// A session document as the store would deliver it.
    static SessionV2 document(std::string id, bool deleted, bool playerAccess)
    {
        SessionV2 s;
        s.id = std::move(id);
        s.isDeleted = deleted;
        s.playerAccess = playerAccess;
        return s;
    }

    /// Delivers a list to every `watchAll` listener.
    void publishAll(const Result<std::vector<SessionV2>> &sessions) { m_all.add(sessions); }

    StreamController<Result<std::optional<SessionV2>>> session;
    std::vector<std::string> watchedIds;

private:
    static Result<void> refused() { return Failure::unsupportedOperation("fake"); }
    StreamController<Result<std::vector<SessionV2>>> m_all;
};

} // namespace zavro
