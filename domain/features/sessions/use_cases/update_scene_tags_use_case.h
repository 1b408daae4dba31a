#pragma once

#include "domain/models/tag/tag.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct UpdateSceneTagsRequest
{
    std::string sceneId;
    std::string sessionId;
    std::string entityId;
    /// Tags of the new selection that the scene did not have; only their ids are written.
    std::vector<Tag> addedTags;
    /// Tags of the scene that the new selection no longer holds.
    std::vector<Tag> removedTags;
};

/// Adds and removes tag ids on the scene's observed-remove set "tags", each with its own stamp.
/// An empty change still moves the update stamp.
class UpdateSceneTagsUseCase
{
public:
    UpdateSceneTagsUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(UpdateSceneTagsRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
