#pragma once

#include "domain/features/sharing/imported_session.h"
#include "domain/features/sharing/session_share_models.h"
#include "domain/features/sharing/share_scene_payload.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What others shared with the user: saved scenes and imported sessions, kept under the local
/// inbox team. Every write answers an Unknown failure when the database refused it. Main thread
/// only.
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
    /// Every saved scene, newest first, again after each change of them.
    virtual Stream<std::vector<InboxScene>> watchSavedScenes()
    {
        return constantStream(std::vector<InboxScene>{});
    }

    /// Creates the local inbox team unless it exists.
    virtual QCoro::Task<Result<void>> ensureInboxEntity() = 0;
    /// Writes the snapshot under the token's share session key (answered); a known row keeps
    /// its import time, share status and terminal reason.
    virtual QCoro::Task<Result<std::string>>
    upsertImportedSessionFromShare(SharedSessionSnapshot snapshot, std::string token) = 0;
    /// A row that only points to the share, for when its snapshot cannot be had; a known row
    /// keeps its content. Answers the share session key.
    virtual QCoro::Task<Result<std::string>> upsertSharePointer(std::string token) = 0;
    /// A row that only points to a session opened from a scene link.
    virtual QCoro::Task<Result<void>>
    upsertImportedSessionPointer(std::string code, std::optional<std::string> title,
                                 std::string sessionId, std::optional<std::string> creator) = 0;
    /// Saves a scene opened from a scene link; saving a code again keeps its first save time.
    virtual QCoro::Task<Result<void>> upsertSharedScene(std::string code, std::string longUrl,
                                                        ShareScenePayload payload) = 0;
    /// Without a reason the row keeps the one it has. A missing row is no failure.
    virtual QCoro::Task<Result<void>>
    setImportedShareStatus(std::string sessionId, ImportedShareStatus status,
                           std::optional<std::string> terminalReason = std::nullopt) = 0;
    /// Notes that the share's status was polled now.
    virtual QCoro::Task<Result<void>> markShareChecked(std::string sessionId) = 0;
    /// The share imports still followed: a token, share status active and no terminal reason.
    virtual QCoro::Task<Result<std::vector<ImportedSession>>> activeShareImports() = 0;
    /// The rows from scene links whose session metadata could not be had at import (no token,
    /// content never written): the refresh loop retries them.
    virtual QCoro::Task<Result<std::vector<ImportedSession>>> metadataPointers() = 0;
    /// Removes one imported session; a missing row is no failure.
    virtual QCoro::Task<Result<void>> deleteImportedSession(std::string sessionId) = 0;
    /// Removes every imported session, share imports included.
    virtual QCoro::Task<Result<void>> clearAllImportedSessionPointers() = 0;
    virtual QCoro::Task<Result<void>> clearAllSharedScenes() = 0;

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
