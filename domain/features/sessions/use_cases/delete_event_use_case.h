#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct DeleteEventRequest
{
    /// The id of a scene or of a session action.
    std::string sceneId;
    std::string sessionId;
    std::string entityId;
};

/// Deletes a timeline event (scene or session action) by setting its flag "deleted". A missing
/// event counts as deleted; a session action that another source manages is refused.
class DeleteEventUseCase
{
public:
    DeleteEventUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(DeleteEventRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
