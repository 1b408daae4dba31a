#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct UpdateSceneTimeRequest
{
    std::string sceneId;
    std::string sessionId;
    std::string entityId;
    std::optional<std::chrono::system_clock::time_point> startTime;
    std::optional<std::chrono::microseconds> duration;
};

/// Moves or resizes a scene. Only values that really change are stamped and written; an edit that
/// changes nothing writes nothing.
class UpdateSceneTimeUseCase
{
public:
    UpdateSceneTimeUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(UpdateSceneTimeRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
