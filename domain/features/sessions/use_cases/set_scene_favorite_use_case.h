#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class DocumentRepository;
class HlcClock;

struct SetSceneFavoriteRequest
{
    std::string sceneId;
    bool favorite = false;
};

/// Sets the scene's flag "favorite" with a fresh stamp.
class SetSceneFavoriteUseCase
{
public:
    SetSceneFavoriteUseCase(DocumentRepository &documents, HlcClock &clock);

    QCoro::Task<Result<void>> call(SetSceneFavoriteRequest request);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
};

} // namespace zavro
