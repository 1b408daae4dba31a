/*
 * Presents one imported session from the inbox as a container with a scene list and a header. Both
 * watch methods narrow the reference with servedRef and then map the same inbox stream, so each
 * emitted state of the session is converted afresh. An absent session gives an empty list in one
 * and a not-found failure in the other. Nothing is kept between calls but the reference to the
 * inbox, which must outlive this object.
 */
#include "data/repositories/scene_container/imported_session_container_source_impl.h"

#include "core/format/trim.h"

#include "data/repositories/scene_container/container_source_streams.h"

#include "domain/features/sharing/inbox_repo.h"

#include <QString>

namespace zavro {

namespace {

constexpr const char *importedSessionContainerSourceUnsupported =
    "ImportedSessionContainerSourceImpl only handles inbox-scoped SessionContainerRef";

const SessionContainerRef *servedRef(const SceneContainerRef &ref)
{
    // Null for other references, so callers must test the result before reading sessionId.
    return ref.isInboxScopedSession() ? ref.as<SessionContainerRef>() : nullptr;
}

} // namespace

ImportedSessionContainerSourceImpl::ImportedSessionContainerSourceImpl(InboxRepo &inbox)
    : m_inbox(inbox)
{}

std::optional<ContainerScene>
ImportedSessionContainerSourceImpl::toContainerScene(const ImportedSessionVideo &video)
{
    const std::string url = trimmedUnicode(video.hlsUrl.value_or(""));
    // An absent URL and one that trims to nothing both end here, and watchScenes then leaves the
    // video out.
    if (url.empty())
        return std::nullopt;
    const std::string camera = trimmedUnicode(video.cameraName.value_or(""));
    ContainerScene scene;
    scene.id = video.id;
    // Without a camera name the id stands in: id "v7" gives "Video v7".
    scene.title = camera.empty() ? "Video " + video.id : camera;
    scene.videoSource = ExternalHlsVideoSource{url};
    scene.startSeconds = 0;
    // An unknown duration becomes 0, which leaves a scene that starts at 0 and has no length.
    scene.durationSeconds = static_cast<double>(video.durationSeconds.value_or(0));
    scene.createdAt = video.startedAt;
    scene.updatedAt = video.startedAt;
    scene.visibility = SceneVisibility::Public;
    return scene;
}

Stream<Result<std::vector<ContainerScene>>>
ImportedSessionContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    const auto *session = servedRef(ref);
    if (!session)
        return noScenes();
    return asResults(map(m_inbox.watchImportedSession(session->sessionId),
                         [](const std::optional<ImportedSession> &imported) {
                             std::vector<ContainerScene> scenes;
                             if (!imported)
                                 return scenes;
                             for (const auto &video : imported->videos) {
                                 if (auto scene = toContainerScene(video))
                                     scenes.push_back(std::move(*scene));
                             }
                             return scenes;
                         }));
}

Stream<Result<ContainerHeader>>
ImportedSessionContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    const auto *session = servedRef(ref);
    if (!session)
        return unsupportedHeader(importedSessionContainerSourceUnsupported);
    return asResults(map(
        m_inbox.watchImportedSession(session->sessionId),
        [](const std::optional<ImportedSession> &imported) -> Result<ContainerHeader> {
            if (!imported)
                return Failure::notFound("imported session not found");
            ContainerHeader header;
            // Trimming only decides whether the name is blank; a usable name is passed on as
            // stored, outer spaces included.
            header.title = trimmedUnicode(imported->sessionName).empty() ? untitledTitle
                                                                         : imported->sessionName;
            if (imported->sourceCreator) {
                header.creatorName = trimmedUnicode(*imported->sourceCreator);
                // A blank creator leaves creatorName set but empty and adds no subtitle; " Ana "
                // gives "Von Ana".
                if (!header.creatorName->empty())
                    header.subtitle = "Von " + *header.creatorName;
            }
            header.iconKind = ContainerHeaderIconKind::Session;
            header.startTime = imported->sessionDate;
            header.sport = imported->sport;
            return header;
        }));
}

ContainerCapabilities ImportedSessionContainerSourceImpl::capabilitiesFor(const SceneContainerRef &)
{
    return ContainerCapabilities::readOnly();
}

} // namespace zavro
