#pragma once

#include "domain/features/tags/scene_tag_definition_repository.h"

namespace zavro {

class AuthStateRepository;
class DocumentRepository;
class CrdtMaterializer;
class HlcClock;

/// Tag definitions on the document store. Main thread only; lives for the process.
class SceneTagDefinitionRepositoryImpl : public SceneTagDefinitionRepository
{
public:
    /// `auth` names the signed-in user, whose private definitions `watchPrivate` lists.
    SceneTagDefinitionRepositoryImpl(DocumentRepository &documents,
                                     const CrdtMaterializer &materializer, HlcClock &clock,
                                     const AuthStateRepository &auth);

    QCoro::Task<Result<void>> save(SceneTagDefinition definition) override;
    QCoro::Task<Result<void>> remove(std::string id) override;
    Stream<std::vector<SceneTagDefinition>> watchByEntity(std::string entityId,
                                                          bool includeDeleted) override;
    Stream<std::vector<SceneTagDefinition>> watchPrivate(bool includeDeleted) override;
    Stream<std::vector<SceneTagDefinition>> watchByCategoryId(std::string categoryId) override;

private:
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
    HlcClock &m_clock;
    const AuthStateRepository &m_auth;
};

} // namespace zavro
