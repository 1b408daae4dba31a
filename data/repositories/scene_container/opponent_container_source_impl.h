/*
 * Declares a read-only source that works out an opponent's scenes from live session and scene
 * documents.
 */
#pragma once

#include "domain/features/scene_container/scene_container_source.h"

namespace zavro {

class CrdtDocumentRepository;
class CrdtMaterializer;

/// All scenes of an entity's games against one opponent.
class OpponentContainerSourceImpl : public SceneContainerSource
{
public:
    OpponentContainerSourceImpl(CrdtDocumentRepository &documents,
                                const CrdtMaterializer &materializer);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

private:
    // Both references are held, not owned: the repository and the materializer must outlive this
    // object, and the materializer also its streams.
    CrdtDocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
