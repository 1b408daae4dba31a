#pragma once

#include "domain/models/tactics/tactics_board_repository.h"

#include "core/log/zavro_logger.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class CrdtMaterializer;
class DocumentRepository;
class HlcClock;
class ZavroServerApi;

/// The only writer of tactics board documents, over the document store; the tactics
/// configuration comes from the cloud API. Main thread only; lives for the process.
class TacticsBoardRepositoryImpl : public TacticsBoardRepository
{
public:
    /// A cloud API for one call: with the stored sign-in's token, or without one when there is
    /// none (the server then refuses); none only when no connection can be built.
    using ApiProvider = std::function<QCoro::Task<std::shared_ptr<const ZavroServerApi>>()>;

    TacticsBoardRepositoryImpl(DocumentRepository &documents, HlcClock &clock,
                               const CrdtMaterializer &materializer, ApiProvider api);
    ~TacticsBoardRepositoryImpl() override;

    Stream<std::vector<TacticsBoard>> watchBySession(std::string sessionId) override;
    QCoro::Task<Result<bool>> hasBoardDocuments(std::string sessionId) override;
    QCoro::Task<Result<void>> save(TacticsBoard board) override;
    QCoro::Task<Result<void>> remove(std::string boardId) override;
    QCoro::Task<TacticsBackgroundResolution>
    fetchBackgroundResolution(std::string entityId) override;

    /// The maps of a tactics configuration: "available_templates" give asset keys and URLs,
    /// "backgrounds" URLs that replace a template's of the same reference; elements that do not
    /// fit are skipped.
    static TacticsBackgroundResolution resolutionFromConfig(const nlohmann::ordered_json &config);

private:
    DocumentRepository &m_documents;
    HlcClock &m_clock;
    const CrdtMaterializer &m_materializer;
    ApiProvider m_api;
    ZavroLogger m_log{"TacticsBoardRepositoryImpl"};
    // A fetch still in flight when the service goes ends at its next step.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
