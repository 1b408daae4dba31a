#pragma once

#include "domain/features/sharing/imported_session.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What others shared with the user: saved scenes and imported sessions.
class InboxRepo
{
public:
    virtual ~InboxRepo() = default;

    /// The imported session with that session id, live; none while the inbox holds no such
    /// session.
    virtual Stream<std::optional<ImportedSession>> watchImportedSession(std::string sessionId) = 0;
    /// Every imported session, newest import first, again after each change of them. An inbox
    /// that keeps no imported sessions replays the empty list.
    virtual Stream<std::vector<ImportedSession>> watchImportedSessions()
    {
        return constantStream(std::vector<ImportedSession>{});
    }
    /// Saved shared scenes plus imported sessions, recomputed on every change of either; starts
    /// with zero.
    virtual Stream<Result<int>> watchInboxItemCount() { return constantStream(Result<int>(0)); }

private:
    template <typename T> static Stream<T> constantStream(T value)
    {
        auto core = std::make_shared<detail::StreamCore<T>>();
        core->replayLatest = true;
        core->latest = std::move(value);
        return Stream<T>(std::move(core));
    }
};

} // namespace zavro
