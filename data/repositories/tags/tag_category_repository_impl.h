#pragma once

#include "domain/features/tags/tag_category_repository.h"

namespace zavro {

class AuthStateRepository;
class DocumentRepository;
class CrdtMaterializer;
class HlcClock;

/// Tag categories on the document store. Main thread only; lives for the process.
class TagCategoryRepositoryImpl : public TagCategoryRepository
{
public:
    /// `auth` names the signed-in user, whose private categories `watchPrivate` lists.
    TagCategoryRepositoryImpl(DocumentRepository &documents, const CrdtMaterializer &materializer,
                              HlcClock &clock, const AuthStateRepository &auth);

    QCoro::Task<Result<void>> save(SceneTagCategory category) override;
    QCoro::Task<Result<void>> remove(std::string id) override;
    Stream<std::vector<SceneTagCategory>> watchByEntity(std::string entityId) override;
    Stream<std::vector<SceneTagCategory>> watchPrivate() override;

private:
    DocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
    HlcClock &m_clock;
    const AuthStateRepository &m_auth;
};

} // namespace zavro
