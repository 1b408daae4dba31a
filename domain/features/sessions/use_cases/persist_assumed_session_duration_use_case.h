#pragma once

#include "core/log/log_time.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class HlcClock;
class PermissionContextSource;
class PermissionService;

/// Writes the sport's default length into a live session that has none, so that every device and
/// the live window agree on it from then on. One instance for the process; no state between calls.
class PersistAssumedSessionDurationUseCase
{
public:
    /// `contexts` is the registered permission context source, or a fixed empty one.
    PersistAssumedSessionDurationUseCase(DocumentRepository &documents, HlcClock &clock,
                                         const CrdtMaterializer &materializer,
                                         const PermissionService &permissions,
                                         const PermissionContextSource &contexts,
                                         WallClock now = systemWallClock());

    /// True when it wrote the duration; false when the session is missing, not a session, already
    /// has a duration or no scheduled start, is deleted, not live now, has no team, or may not be
    /// edited by the current user. A failing read or write is logged and also answers false.
    QCoro::Task<Result<bool>> call(std::string sessionId);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
    const CrdtMaterializer &m_materializer;
    const PermissionService &m_permissions;
    const PermissionContextSource &m_contexts;
    WallClock m_now;
    ZavroLogger m_log{"PersistAssumedSessionDurationUseCase"};
};

} // namespace zavro
