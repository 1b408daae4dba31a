#pragma once

#include "domain/features/scene_container/scene_container_source.h"

namespace zavro {

class InboxRepo;
struct ImportedSessionVideo;

/// A session that another organisation shared into the inbox (a session reference of the inbox
/// entity): one scene per video, spanning the whole video.
class ImportedSessionContainerSourceImpl : public SceneContainerSource
{
public:
    /// The header title of a session shared without a name; views word it in their language.
    static constexpr const char *untitledTitle = "Geteilte Session";

    explicit ImportedSessionContainerSourceImpl(InboxRepo &inbox);

    Stream<Result<std::vector<ContainerScene>>> watchScenes(const SceneContainerRef &ref) override;
    Stream<Result<ContainerHeader>> watchHeader(const SceneContainerRef &ref) override;
    ContainerCapabilities capabilitiesFor(const SceneContainerRef &ref) override;

    /// The scene of one video; none for a video without a usable HLS URL.
    static std::optional<ContainerScene> toContainerScene(const ImportedSessionVideo &video);

private:
    InboxRepo &m_inbox;
};

} // namespace zavro
