#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/result/result.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/features/sharing/share_urls.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class InboxRepo;
class SessionMetadataFetcher;
class SessionMetadataMaterializer;
class SessionShareRepo;

/// The shared session belongs to an organisation of the caller: open the real one.
struct ShareImportMemberSession
{
    std::string sessionId;
    std::optional<std::string> entityId;
    bool operator==(const ShareImportMemberSession &) const = default;
};
/// The share's snapshot is in the inbox under that session id.
struct ShareImportImported
{
    std::string inboxSessionId;
    bool operator==(const ShareImportImported &) const = default;
};
/// The cloud could not be asked: only a pointer row with the token is in the inbox.
struct ShareImportPointerOnly
{
    std::string inboxSessionId;
    bool operator==(const ShareImportPointerOnly &) const = default;
};
struct ShareImportClaimed
{
    bool operator==(const ShareImportClaimed &) const = default;
};
struct ShareImportNotFound
{
    bool operator==(const ShareImportNotFound &) const = default;
};
/// Writing into the inbox failed.
struct ShareImportFailed
{
    Failure failure;
    bool operator==(const ShareImportFailed &other) const
    {
        return failure.isSameAs(other.failure);
    }
};
using ShareImportOutcome =
    std::variant<ShareImportMemberSession, ShareImportImported, ShareImportPointerOnly,
                 ShareImportClaimed, ShareImportNotFound, ShareImportFailed>;

/// Imports the session a share token names into the inbox, or tells that it is the caller's own.
class ImportSessionShareUseCase
{
public:
    ImportSessionShareUseCase(std::shared_ptr<InboxRepo> inbox,
                              std::shared_ptr<SessionShareRepo> shares);
    QCoro::Task<ShareImportOutcome> call(std::string token);

private:
    std::shared_ptr<InboxRepo> m_inbox;
    std::shared_ptr<SessionShareRepo> m_shares;
    ZavroLogger m_logger{"ImportSessionShareUseCase"};
};

struct ImportSharedSessionParams
{
    /// The stable inbox code of the link.
    std::string code;
    ShareSessionPayload payload;
    bool operator==(const ImportSharedSessionParams &) const = default;
};
struct ImportSharedSessionResult
{
    /// Written from the session's metadata; else only a pointer row from the link.
    bool materialized = false;
    /// The id the row was written under: the metadata's own when materialised (a link may name
    /// a session by another id), else the link's.
    std::string sessionId;
    bool operator==(const ImportSharedSessionResult &) const = default;
};

/// Puts a session opened from a long link into the inbox: from its metadata when the cloud has
/// it, else as a pointer row with what the link tells.
class ImportSharedSessionUseCase
{
public:
    ImportSharedSessionUseCase(std::shared_ptr<InboxRepo> inbox,
                               std::shared_ptr<SessionMetadataFetcher> fetcher,
                               std::shared_ptr<SessionMetadataMaterializer> materializer);
    QCoro::Task<Result<ImportSharedSessionResult>> call(ImportSharedSessionParams params);

private:
    std::shared_ptr<InboxRepo> m_inbox;
    std::shared_ptr<SessionMetadataFetcher> m_fetcher;
    std::shared_ptr<SessionMetadataMaterializer> m_materializer;
};

struct SaveSharedSceneParams
{
    std::string code;
    /// The landing location without its inbox code.
    std::string url;
    ShareScenePayload payload;
    bool operator==(const SaveSharedSceneParams &) const = default;
};

/// Saves a scene opened from a scene link into the inbox.
class SaveSharedSceneUseCase
{
public:
    explicit SaveSharedSceneUseCase(std::shared_ptr<InboxRepo> inbox);
    QCoro::Task<Result<void>> call(SaveSharedSceneParams params);

private:
    std::shared_ptr<InboxRepo> m_inbox;
};

} // namespace zavro
