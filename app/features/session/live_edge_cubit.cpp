/*
 * Derives the live-edge state from four inputs: the player's position, its duration, whether the
 * live player shows, and the session page's state. Each listener stores its own input and then
 * recomputes the whole state from the stored copies, so the inputs may arrive in any order. A
 * press goes the other way, as an event added to the page.
 */
#include "app/features/session/live_edge_cubit.h"

#include "app/features/scene_container/player_scope_cubits.h"
#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_bloc.h"

namespace zavro {

LiveEdgeState liveEdgeStateFor(std::chrono::microseconds position,
                               std::chrono::microseconds duration, bool showsLivestream,
                               const std::optional<Media> &selected,
                               const std::vector<Media> &media)
{
    LiveEdgeState state;
    state.edgeTarget = selectLiveEdgeMedia(media, selected);
    // The target is set before this return, so a recorded selection still offers a live edge to
    // jump to while `atEdge` stays false.
    if (!selected || !selected->isLive)
        return state;
    // With a duration of 60 s, position 56 s is at the edge (4 s behind) and 55 s is not. The zero
    // check matters before a duration is known: 0 - 0 would otherwise count as at the edge.
    state.atEdge = showsLivestream || (duration > std::chrono::microseconds{0} &&
                                       duration - position < LiveEdgeCubit::edgeDistance);
    return state;
}

LiveEdgeCubit::LiveEdgeCubit(Stream<std::chrono::milliseconds> duration,
                             PlayerPositionCubit &position, SessionPageBloc &page,
                             Stream<bool> showsLivestream, QObject *parent)
    : Cubit(LiveEdgeState{}, parent), m_page(&page), m_position(position.state())
{
    onPage(page.state());
    bag(position.states().listen([this](std::chrono::milliseconds value) {
        m_position = value;
        recompute();
    }));
    bag(duration.listen([this](std::chrono::milliseconds value) {
        m_duration = value;
        recompute();
    }));
    bag(showsLivestream.listen([this](bool value) {
        m_showsLivestream = value;
        recompute();
    }));
    bag(page.states().listen([this](const SessionPageState &state) {
        onPage(state);
        recompute();
    }));
    recompute();
}

void LiveEdgeCubit::onPage(const SessionPageState &state)
{
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&state)) {
        m_selected = loaded->selectedMedia;
        m_media = loaded->session().media;
    } else {
        // Outside the loaded state nothing is selected, so the old session's videos cannot keep a
        // target alive.
        m_selected.reset();
        m_media.clear();
    }
}

void LiveEdgeCubit::recompute()
{
    setState(liveEdgeStateFor(m_position, m_duration, m_showsLivestream, m_selected, m_media));
}

void LiveEdgeCubit::requestLiveEdge()
{
    // The page pointer turns null once the page is destroyed; the press then does nothing.
    if (!m_page || !state().edgeTarget)
        return;
    m_page->add(SessionPageLiveModeRequested{*state().edgeTarget, false});
}

} // namespace zavro

#include "moc_live_edge_cubit.cpp"
