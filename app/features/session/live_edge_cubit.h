#pragma once

#include "app/features/session/session_page_state.h"

#include "domain/models/session/media.h"

#include "core/state/cubit.h"
#include "core/stream/stream.h"

#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <optional>
#include <vector>

namespace zavro {

class PlayerPositionCubit;
class SessionPageBloc;

/// Whether the player shows the live edge, and the live video the live edge belongs to (none
/// when no video of the session is live).
struct LiveEdgeState
{
    bool atEdge = false;
    std::optional<Media> edgeTarget;
    bool operator==(const LiveEdgeState &) const = default;
};

/// The live-edge decision: the target follows the live-edge choice of the session's videos; a
/// live selected video is at the edge while the live player shows, or while it is less than
/// 5 s (not exactly 5 s) behind a duration above zero.
LiveEdgeState liveEdgeStateFor(std::chrono::microseconds position,
                               std::chrono::microseconds duration, bool showsLivestream,
                               const std::optional<Media> &selected,
                               const std::vector<Media> &media);

/// Follows the player and the session page for the live-edge button: red and inert at the edge,
/// pressable behind it. Created by the workspace only for containers that tag live or show
/// recording controls. Main thread.
class LiveEdgeCubit : public Cubit<LiveEdgeState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    Q_PROPERTY(bool atEdge READ atEdge NOTIFY stateChanged)
    Q_PROPERTY(bool hasEdgeTarget READ hasEdgeTarget NOTIFY stateChanged)
public:
    static constexpr auto edgeDistance = std::chrono::seconds{5};

    LiveEdgeCubit(Stream<std::chrono::milliseconds> duration, PlayerPositionCubit &position,
                  SessionPageBloc &page, Stream<bool> showsLivestream, QObject *parent = nullptr);

    bool atEdge() const { return state().atEdge; }
    bool hasEdgeTarget() const { return state().edgeTarget.has_value(); }
    /// The button's press: the page moves playback to the live edge of the target.
    Q_INVOKABLE void requestLiveEdge();

private:
    void onPage(const SessionPageState &state);
    void recompute();

    QPointer<SessionPageBloc> m_page;
    std::chrono::milliseconds m_position{0};
    std::chrono::milliseconds m_duration{0};
    bool m_showsLivestream = false;
    std::optional<Media> m_selected;
    std::vector<Media> m_media;
};

} // namespace zavro
