#pragma once

#include "domain/features/inbox/session_metadata.h"
#include "domain/features/sharing/inbox_repo.h"

#include "core/log/zavro_logger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zavro {

class ImportedSessionDao;
class SavedSharedSceneDao;
class VirtualEntityDao;

/// The inbox over its two tables and the local inbox team; it keeps no state of its own.
/// Failed writes are logged and answered as Unknown failures carrying the database's text.
/// Main thread only.
class InboxRepoImpl final : public InboxRepo
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    InboxRepoImpl(std::shared_ptr<SavedSharedSceneDao> scenes,
                  std::shared_ptr<ImportedSessionDao> sessions,
                  std::shared_ptr<VirtualEntityDao> entities, Clock clock = {});

    /// The inbox row of a share token.
    static std::string shareSessionKey(std::string_view token);

    Stream<std::optional<ImportedSession>> watchImportedSession(std::string sessionId) override;
    Stream<std::vector<ImportedSession>> watchImportedSessions() override;
    Stream<Result<int>> watchInboxItemCount() override;
    Stream<std::vector<InboxScene>> watchSavedScenes() override;

    QCoro::Task<Result<void>> ensureInboxEntity() override;
    QCoro::Task<Result<std::string>> upsertImportedSessionFromShare(SharedSessionSnapshot snapshot,
                                                                    std::string token) override;
    QCoro::Task<Result<std::string>> upsertSharePointer(std::string token) override;
    QCoro::Task<Result<void>>
    upsertImportedSessionPointer(std::string code, std::optional<std::string> title,
                                 std::string sessionId,
                                 std::optional<std::string> creator) override;
    QCoro::Task<Result<void>> upsertSharedScene(std::string code, std::string longUrl,
                                                ShareScenePayload payload) override;
    QCoro::Task<Result<void>>
    setImportedShareStatus(std::string sessionId, ImportedShareStatus status,
                           std::optional<std::string> terminalReason = std::nullopt) override;
    QCoro::Task<Result<void>> markShareChecked(std::string sessionId) override;
    QCoro::Task<Result<std::vector<ImportedSession>>> activeShareImports() override;
    QCoro::Task<Result<std::vector<ImportedSession>>> metadataPointers() override;
    QCoro::Task<Result<void>> deleteImportedSession(std::string sessionId) override;
    QCoro::Task<Result<void>> clearAllImportedSessionPointers() override;
    QCoro::Task<Result<void>> clearAllSharedScenes() override;

private:
    /// The failure as the repository answers it, logged. Static: a write may end after the
    /// repository is gone, so its coroutine holds the logger itself.
    template <typename T>
    static Result<T> reported(const std::shared_ptr<ZavroLogger> &logger, Result<T> result,
                              const char *what);

    std::shared_ptr<SavedSharedSceneDao> m_scenes;
    std::shared_ptr<ImportedSessionDao> m_sessions;
    std::shared_ptr<VirtualEntityDao> m_entities;
    Clock m_clock;
    std::shared_ptr<ZavroLogger> m_logger = std::make_shared<ZavroLogger>("InboxRepoImpl");
};

/// Writes a session's metadata document into the inbox under the metadata's session id; a known
/// row keeps its import time, token, events and revision. Main thread only.
class InboxSessionMaterializer final : public SessionMetadataMaterializer
{
public:
    using Clock = InboxRepoImpl::Clock;

    explicit InboxSessionMaterializer(std::shared_ptr<ImportedSessionDao> sessions,
                                      Clock clock = {});

    QCoro::Task<Result<void>> materialize(std::string code, SessionMetadata metadata,
                                          std::optional<std::string> sourceCreator) override;

private:
    std::shared_ptr<ImportedSessionDao> m_sessions;
    Clock m_clock;
    std::shared_ptr<ZavroLogger> m_logger =
        std::make_shared<ZavroLogger>("InboxSessionMaterializer");
};

} // namespace zavro
