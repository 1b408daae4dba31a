#pragma once

#include "domain/features/scene_container/scene_container_source.h"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class CrdtDocumentRepository;
class CrdtMaterializer;

/// The scenes in an entity's sessions that carry one of the signed-in user's roster slots.
class MyScenesContainerSourceImpl : public SceneContainerSource
{
public:
    /// A fresh stream of the user's roster slot ids; none while they are not yet known.
    using MySlotIds = std::function<Stream<std::optional<std::set<std::string>>>()>;

    MyScenesContainerSourceImpl(CrdtDocumentRepository &documents, MySlotIds mySlotIds,
                                const CrdtMaterializer &materializer);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    /// Empty title and subtitle: the view supplies the visible title.
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

private:
    CrdtDocumentRepository &m_documents;
    MySlotIds m_mySlotIds;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
