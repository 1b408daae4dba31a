#pragma once

#include "domain/features/scene_container/scene_container_source.h"

#include <chrono>
#include <string>

namespace zavro {

class CrdtDocumentRepository;
class CrdtMaterializer;

/// The scenes of one session of this system (a session reference outside the inbox).
class SessionContainerSourceImpl : public SceneContainerSource
{
public:
    SessionContainerSourceImpl(CrdtDocumentRepository &documents,
                               const CrdtMaterializer &materializer);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

    /// The calendar date "2024-03-07" of `time`, in local time when `local`, else in UTC; the year
    /// has at least four digits.
    static std::string formatDate(std::chrono::system_clock::time_point time, bool local);

private:
    CrdtDocumentRepository &m_documents;
    const CrdtMaterializer &m_materializer;
};

} // namespace zavro
