#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct UpdateSceneNameRequest
{
    std::string sceneId;
    std::string sessionId;
    std::string entityId;
    /// Stored exactly as given; the empty text is a valid title.
    std::string name;
};

/// Renames a scene. The title is written with a fresh stamp even when it is unchanged, so that a
/// rename on this device wins over an older one from elsewhere.
class UpdateSceneNameUseCase
{
public:
    UpdateSceneNameUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(UpdateSceneNameRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
