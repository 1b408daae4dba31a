#pragma once

#include "domain/features/sharing/opponent_local_payload.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <string>

namespace zavro {

class BoxRepo;
class BuildOpponentShareUseCase;
class CrdtMaterializer;
class DocumentRepository;
class RecorderLocalApi;
class ResolveOrgForSessionUseCase;

/// Gathers the offline opponent code of a session: the connected box's guest Wi-Fi, a signed
/// opponent token and the session's title and start. Asks for a token only once the box has a
/// guest Wi-Fi. One per share sheet; main thread only.
class OpponentLocalPayloadSource
{
public:
    OpponentLocalPayloadSource(std::shared_ptr<BoxRepo> box, std::shared_ptr<RecorderLocalApi> api,
                               std::shared_ptr<BuildOpponentShareUseCase> opponentShare,
                               std::shared_ptr<ResolveOrgForSessionUseCase> resolveOrg,
                               std::shared_ptr<DocumentRepository> documents,
                               std::shared_ptr<const CrdtMaterializer> materializer);

    QCoro::Task<OpponentLocalAvailability> build(std::string sessionId);

    /// The box address of a box base URL: the URL text itself when it names no host, else the
    /// host with ":" and the port when the URL names one other than its scheme's default.
    static std::string boxAddressOf(const std::string &baseUrl);

private:
    std::shared_ptr<BoxRepo> m_box;
    std::shared_ptr<RecorderLocalApi> m_api;
    std::shared_ptr<BuildOpponentShareUseCase> m_opponentShare;
    std::shared_ptr<ResolveOrgForSessionUseCase> m_resolveOrg;
    std::shared_ptr<DocumentRepository> m_documents;
    std::shared_ptr<const CrdtMaterializer> m_materializer;
    ZavroLogger m_logger{"OpponentLocalPayloadSource"};
};

} // namespace zavro
