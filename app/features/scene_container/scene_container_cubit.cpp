/*
 * Folds the scenes, header and tag definition streams into one ready state. Each listener stores
 * what it received in members, and emitReady() rebuilds the whole state from them, so the streams
 * may deliver in any order. Until scenes have arrived emitReady() does nothing. New scenes and new
 * tag definitions pass through reconcileSelection() first, so the selection is settled before the
 * state goes out.
 */
#include "app/features/scene_container/scene_container_cubit.h"

#include "core/stream/stream_guards.h"

#include <algorithm>

namespace zavro {

// Searches all scenes, not just the visible ones. The pointer leads into this state's own list and
// lasts no longer than that list; it is null when nothing is selected or the id is not listed.
const ContainerScene *SceneContainerReady::selectedScene() const
{
    if (!selectedSceneId)
        return nullptr;
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const ContainerScene &s) {
        return s.id == *selectedSceneId;
    });
    return found == scenes.end() ? nullptr : &*found;
}

SceneContainerCubit::SceneContainerCubit(
    SceneContainerRef ref, SceneContainerSource &source,
    std::optional<Stream<std::vector<SceneTagDefinition>>> tagDefinitions, QObject *parent)
    : Cubit(SceneContainerLoading{}, parent), m_ref(std::move(ref)), m_source(source),
      m_tagDefinitions(std::move(tagDefinitions))
{}

void SceneContainerCubit::start()
{
    if (m_started || isClosed())
        return;
    m_started = true;
    bag(m_source.watchScenes(m_ref).listen(
        [this](const Result<std::vector<ContainerScene>> &scenes) {
            if (scenes.hasValue()) {
                onScenes(scenes.value());
                return;
            }
            logger().error("scenes stream", scenes.failure());
            setState(SceneContainerError{scenes.failure()});
        },
        [this](std::exception_ptr error) {
            setState(SceneContainerError{
                detail::streamErrorToFailure(error, &logger(), "scenes stream")});
        }));
    bag(m_source.watchHeader(m_ref).listen([this](const Result<ContainerHeader> &header) {
        if (!header.hasValue()) {
            // A header failure is only logged, so the scenes stay on display with the last header
            // received.
            logger().debug("header stream returned Error: " + header.failure().toString());
            return;
        }
        m_header = header.value();
        emitReady();
    }));
    if (m_tagDefinitions) {
        bag(listenSafe<std::vector<SceneTagDefinition>>(
            *m_tagDefinitions,
            [this](const std::vector<SceneTagDefinition> &definitions) {
                // Rebuilt from each delivery, so a tag that shows again or has been removed stops
                // hiding scenes.
                m_hiddenTagIds.clear();
                for (const auto &definition : definitions) {
                    if (!definition.showsInSceneList)
                        m_hiddenTagIds.insert(definition.id);
                }
                reconcileSelection();
                emitReady();
            },
            [this](const Failure &failure) {
                logger().debug("definitions stream failed: " + failure.toString());
            },
            ListenSafeOptions{logger(), "tag definitions stream"}));
    }
}

void SceneContainerCubit::selectScene(const std::string &sceneId)
{
    if (!std::holds_alternative<SceneContainerReady>(state()) || !m_scenes)
        return;
    const bool listed = std::any_of(m_scenes->begin(), m_scenes->end(),
                                    [&](const ContainerScene &s) { return s.id == sceneId; });
    if (!listed || m_selectedSceneId == sceneId)
        return;
    m_selectedSceneId = sceneId;
    // Set before emitReady(), so that visibleScenesOf() keeps the chosen scene even when its tags
    // would hide it.
    m_selectionPinned = true;
    emitReady();
}

void SceneContainerCubit::toggleHiddenScenes()
{
    if (!std::holds_alternative<SceneContainerReady>(state()))
        return;
    m_hiddenScenesShown = !m_hiddenScenesShown;
    emitReady();
}

void SceneContainerCubit::onScenes(std::vector<ContainerScene> scenes)
{
    // Stored first, because both calls below read m_scenes.
    m_scenes = std::move(scenes);
    reconcileSelection();
    emitReady();
}

// With only tag "a" hidden, a scene tagged "a" is hidden but one tagged "a" and "b" is not.
// Untagged scenes need the early return, since all_of is true for an empty range and would hide
// them.
bool SceneContainerCubit::hiddenByTags(const ContainerScene &scene) const
{
    if (m_hiddenTagIds.empty() || scene.tags.empty())
        return false;
    return std::all_of(scene.tags.begin(), scene.tags.end(),
                       [&](const std::string &tag) { return m_hiddenTagIds.contains(tag); });
}

// Keeps the order of the list, which matters because reconcileSelection() takes the first entry as
// its default.
std::vector<ContainerScene>
SceneContainerCubit::visibleScenesOf(const std::vector<ContainerScene> &scenes,
                                     const ContainerCapabilities &capabilities) const
{
    if (m_hiddenScenesShown || m_hiddenTagIds.empty() || !capabilities.allowsTagFilter)
        return scenes;
    std::vector<ContainerScene> visible;
    for (const auto &scene : scenes) {
        const bool pinnedSelection = m_selectionPinned && m_selectedSceneId == scene.id;
        if (pinnedSelection || !hiddenByTags(scene))
            visible.push_back(scene);
    }
    return visible;
}

// Keeps a selection that is still listed and either pinned or visible; otherwise takes the first
// visible scene. With scenes A and B and no selection, A is chosen unpinned; if A's tags become
// hidden in a container that allows the tag filter, the selection moves to B, whereas a pinned A
// would stay. A pinned scene that leaves the list loses its pin.
void SceneContainerCubit::reconcileSelection()
{
    if (!m_scenes)
        return;
    if (m_selectedSceneId) {
        const auto found =
            std::find_if(m_scenes->begin(), m_scenes->end(),
                         [&](const ContainerScene &s) { return s.id == *m_selectedSceneId; });
        // Whether the selection still counts as visible ignores the container's tag-filter
        // capability on purpose: an unpinned selection on a hidden scene moves on either way.
        const bool stillVisible =
            found != m_scenes->end() &&
            (m_hiddenScenesShown || m_hiddenTagIds.empty() || !hiddenByTags(*found));
        if (found != m_scenes->end() && (m_selectionPinned || stillVisible))
            return;
    }
    const auto visible = visibleScenesOf(*m_scenes, m_source.capabilitiesFor(m_ref));
    // With no visible scene the selection becomes empty; front() on an empty list would be
    // undefined.
    m_selectedSceneId = visible.empty() ? std::nullopt : std::optional(visible.front().id);
    // A default choice is not the user's, so it stays free to move at the next reconciliation.
    m_selectionPinned = false;
}

void SceneContainerCubit::emitReady()
{
    if (!m_scenes)
        return;
    SceneContainerReady ready(m_ref);
    ready.scenes = *m_scenes;
    // Asked anew for each state, and the same answer filters the list, so capabilities and visible
    // scenes agree within one state.
    ready.capabilities = m_source.capabilitiesFor(m_ref);
    ready.visibleScenes = visibleScenesOf(*m_scenes, ready.capabilities);
    ready.header = m_header;
    ready.selectedSceneId = m_selectedSceneId;
    ready.hasHiddenTags = !m_hiddenTagIds.empty();
    ready.hiddenScenesShown = m_hiddenScenesShown;
    setState(std::move(ready));
}

} // namespace zavro

#include "moc_scene_container_cubit.cpp"
