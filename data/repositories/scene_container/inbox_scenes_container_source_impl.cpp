/*
 * Offers the inbox as a container with a counting header and a list that stays empty. Both watch
 * methods check the reference type and then map the saved-scene stream, so the count follows what
 * the DAO emits. The DAO is held by reference and must outlive this object.
 */
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"

#include "data/repositories/scene_container/container_source_streams.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"

namespace zavro {

namespace {

constexpr const char *inboxScenesContainerSourceUnsupported =
    "InboxScenesContainerSourceImpl only handles InboxScenesContainerRef";

using SavedScenes = std::vector<DbSavedSharedScene>;

} // namespace

InboxScenesContainerSourceImpl::InboxScenesContainerSourceImpl(SavedSharedSceneDao &savedScenes)
    : m_savedScenes(savedScenes)
{}

Stream<Result<std::vector<ContainerScene>>>
InboxScenesContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    if (!ref.as<InboxScenesContainerRef>())
        return noScenes();
    // Emits one empty list per emission of the DAO, whose rows are ignored here.
    return asResults(map(m_savedScenes.watchAll(),
                         [](const SavedScenes &) { return std::vector<ContainerScene>{}; }));
}

Stream<Result<ContainerHeader>>
InboxScenesContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    if (!ref.as<InboxScenesContainerRef>())
        return unsupportedHeader(inboxScenesContainerSourceUnsupported);
    return asResults(
        map(m_savedScenes.watchAll(), [](const SavedScenes &saved) -> Result<ContainerHeader> {
            ContainerHeader header;
            header.title = "Inbox";
            // Only exactly one takes the singular: 0 gives "0 Szenen", 1 gives "1 Szene", 2 gives
            // "2 Szenen".
            header.subtitle =
                saved.size() == 1 ? "1 Szene" : std::to_string(saved.size()) + " Szenen";
            header.iconKind = ContainerHeaderIconKind::Inbox;
            header.sceneCount = static_cast<std::int64_t>(saved.size());
            return header;
        }));
}

ContainerCapabilities InboxScenesContainerSourceImpl::capabilitiesFor(const SceneContainerRef &)
{
    return ContainerCapabilities::readOnly();
}

} // namespace zavro
