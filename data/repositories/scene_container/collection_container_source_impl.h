#pragma once

#include "domain/features/scene_container/scene_container_source.h"

#include <functional>
#include <string>

namespace zavro {

class CrdtDocumentRepository;
class CrdtMaterializer;

/// The scenes of one collection: a static list of scene ids or a dynamic filter, always within
/// the collection's entity's sessions.
class CollectionContainerSourceImpl : public SceneContainerSource
{
public:
    /// May the user edit the collections of this entity?
    using CanEditCollections = std::function<bool(const std::string &entityId)>;

    CollectionContainerSourceImpl(CrdtDocumentRepository &documents,
                                  CanEditCollections canEditCollections,
                                  const CrdtMaterializer &materializer);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

private:
    CrdtDocumentRepository &m_documents;
    CanEditCollections m_canEditCollections;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
