/*
 * Derives what the seek bar's scene buttons show from the page state, the edit bloc's state and
 * the player's position, read afresh each time instead of cached. Bloc changes, playhead moves
 * during an edit and changed creation rights end in the one changed signal, on which the
 * properties are read again. In the other direction, a button press becomes one event for the edit
 * bloc, or a start of the creation flow. After dispose the signals stop and the actions do
 * nothing.
 */
#include "app/features/scene_container/view/scene_seek_bar_controls.h"

#include "app/features/scene_container/view/scene_creation_flow.h"
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "domain/features/box/zavro_box_state.h"
#include "domain/features/permissions/permission_context_source.h"
#include "video_player/zavro_video_player_controller.h"

using namespace std::chrono;

namespace zavro {

// The result holds copies of the scene and the media, so it stays valid when the page moves on to
// another state.
std::optional<EditedScene> editedSceneOf(const SessionPageBloc &page)
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&page.state());
    if (!loaded || !loaded->isEditing || !loaded->selectedEvent || !loaded->selectedMedia)
        return std::nullopt;
    for (const auto &event : loaded->session().events) {
        // Events are a variant: if the selected id belongs to an event of another kind, nothing
        // matches and the result is empty.
        const auto *scene = std::get_if<Scene>(&event);
        if (scene && scene->uuid == *loaded->selectedEvent)
            return EditedScene{*scene, *loaded->selectedMedia};
    }
    return std::nullopt;
}

// For a scene from 10:00:00 lasting 30 s, the start may move to 10:00:29 but not to 10:00:30, and
// the end to 10:00:01 but not to 10:00:00. Moving a bound outward is not limited here.
bool canMoveSceneBound(const Scene &scene, system_clock::time_point playhead, bool start)
{
    const auto end = scene.startTime + scene.duration;
    return start ? playhead < end : playhead > scene.startTime;
}

SceneSeekBarControls::SceneSeekBarControls(SceneSeekBarControlServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    // These three are used without a null check later; flow, box, permissions and mayCreateScene
    // may be empty.
    Q_ASSERT(m_services.page && m_services.edits && m_services.player);
    connect(m_services.page, &SessionPageBloc::stateChanged, this, &SceneSeekBarControls::changed);
    connect(m_services.edits, &SessionEventModificationBloc::stateChanged, this,
            &SceneSeekBarControls::changed);
    // Set start / set end follow the playhead.
    m_positions = m_services.player->positionStream().listen([this](const milliseconds &) {
        // Only the enabled state of set start and set end goes by the playhead, so ticks outside
        // an edit would make the view read everything again for nothing.
        if (editShown())
            Q_EMIT changed();
    });
    if (m_services.box)
        m_boxStates =
            m_services.box->watch().listen([this](const ZavroBoxState &) { recheckCreation(); });
    if (m_services.permissions)
        m_contexts = m_services.permissions->watch().listen(
            [this](const PermissionContext &) { recheckCreation(); });
}

void SceneSeekBarControls::recheckCreation()
{
    if (m_disposed || !m_services.mayCreateScene)
        return;
    const bool may = m_services.mayCreateScene();
    // m_mayCreate is empty until the first answer, and an empty optional equals neither true nor
    // false, so the first answer gets past this check.
    if (m_mayCreate == may)
        return;
    // The first answer is only the baseline for later comparisons; creationShown asks the callback
    // itself.
    const bool first = !m_mayCreate;
    m_mayCreate = may;
    if (!first)
        Q_EMIT changed();
}

SceneSeekBarControls::~SceneSeekBarControls()
{
    dispose();
}

// May run more than once, as the destructor calls it too. The first call still uses page and
// edits, so both must be alive then.
void SceneSeekBarControls::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_positions.cancel();
    m_boxStates.cancel();
    m_contexts.cancel();
    disconnect(m_services.page, nullptr, this, nullptr);
    disconnect(m_services.edits, nullptr, this, nullptr);
}

bool SceneSeekBarControls::creationShown() const
{
    if (!std::holds_alternative<NoSessionEventModification>(m_services.edits->state()))
        return false;
    if (editShown())
        return false;
    // Without a callback, creation counts as allowed.
    return !m_services.mayCreateScene || m_services.mayCreateScene();
}

bool SceneSeekBarControls::rangeShown() const
{
    return std::holds_alternative<SceneRangeSelection>(m_services.edits->state());
}

bool SceneSeekBarControls::seekInfoShown() const
{
    // Marking or moving a scene's bounds goes by the time under the playhead.
    return !std::holds_alternative<NoSessionEventModification>(m_services.edits->state()) ||
           editShown();
}

microseconds SceneSeekBarControls::displayedPosition() const
{
    return duration_cast<microseconds>(m_services.player->position());
}

bool SceneSeekBarControls::boundMovable(bool start) const
{
    const auto edited = editedSceneOf(*m_services.page);
    if (!edited)
        return false;
    return canMoveSceneBound(edited->scene,
                             edited->media.sessionTimeForPosition(displayedPosition()), start);
}

void SceneSeekBarControls::openCreation()
{
    // The condition is asked again, because the state may have changed since the button was drawn.
    if (!m_disposed && m_services.flow && creationShown())
        m_services.flow->start();
}

void SceneSeekBarControls::confirmRange()
{
    // Sends the position in the video, not the session time that setStart and setEnd work with.
    if (!m_disposed)
        m_services.edits->add(SceneCreationRangeSelectionCompleted{displayedPosition()});
}

void SceneSeekBarControls::cancelRange()
{
    if (!m_disposed)
        m_services.edits->add(SceneCreationRangeSelectionCancelled{});
}

void SceneSeekBarControls::setStart()
{
    const auto edited = editedSceneOf(*m_services.page);
    if (m_disposed || !edited)
        return;
    const auto playhead = edited->media.sessionTimeForPosition(displayedPosition());
    if (!canMoveSceneBound(edited->scene, playhead, true))
        return;
    // The end stays where it is, so the duration shrinks or grows with the start: for 10:00:00
    // plus 30 s and a playhead at 10:00:10, the new start is 10:00:10 and the duration 20 s.
    const auto end = edited->scene.startTime + edited->scene.duration;
    m_services.edits->add(
        SceneTimeUpdated{edited->scene, playhead, duration_cast<milliseconds>(end - playhead)});
}

void SceneSeekBarControls::setEnd()
{
    const auto edited = editedSceneOf(*m_services.page);
    if (m_disposed || !edited)
        return;
    const auto playhead = edited->media.sessionTimeForPosition(displayedPosition());
    if (!canMoveSceneBound(edited->scene, playhead, false))
        return;
    // No new start is sent, only a duration counted from the present one: for a start of 10:00:00
    // and a playhead at 10:00:40 it is 40 s.
    m_services.edits->add(
        SceneTimeUpdated{edited->scene, std::nullopt,
                         duration_cast<milliseconds>(playhead - edited->scene.startTime)});
}

} // namespace zavro

#include "moc_scene_seek_bar_controls.cpp"
