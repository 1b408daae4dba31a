#pragma once

#include "app/features/presentation/presentation_snapshot.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// The external display's whole application: reproduces the main player's snapshots with a
/// player and a viewport of its own. Snapshots arrive over the presentation surface channel and
/// are applied one at a time; those that arrive meanwhile collapse to the newest, and a revision
/// at or below the last applied one is never applied. Lives on the second engine's main thread,
/// as long as that engine; owns its player and viewport controllers.
class PresentationMirror
{
public:
    static constexpr const char *channelName = "zavro/presentation_surface";
    static constexpr const char *playerId = "presentation_mirror";
    static constexpr const char *surfaceViewId = "presentation_mirror_surface";

    /// Reads an envelope from the host's "snapshot" call; none for anything that is not one.
    using Parser = std::function<std::optional<PresentationSnapshotEnvelope>(const MethodCall &)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// `fromHost` is where the host's calls arrive (the mirror installs its handler there);
    /// `toHost` carries the mirror's own calls. Without a player (no video library in this
    /// build) the mirror still answers the host and reports its surface, but applies nothing:
    /// its surface stays black and no snapshot is acknowledged.
    PresentationMirror(MethodChannel &fromHost, MethodChannel &toHost,
                       std::unique_ptr<ZavroVideoPlayerController> player,
                       std::unique_ptr<ZavroViewPortController> viewport, Parser parse,
                       Clock now = &std::chrono::system_clock::now);
    ~PresentationMirror();
    PresentationMirror(const PresentationMirror &) = delete;
    PresentationMirror &operator=(const PresentationMirror &) = delete;

    /// The view calls this after its first frame; the host then sends the pending snapshot.
    void firstFrameDrawn();
    /// Removes the handler and releases the player and the viewport; a second call does nothing.
    void dispose();

    std::int64_t appliedRevision() const { return m_appliedRevision; }
    bool isDraining() const { return m_draining; }
    /// The mirror's player; null when it runs without one.
    ZavroVideoPlayerController *player() { return m_player.get(); }
    ZavroViewPortController *viewport() { return m_viewport.get(); }

    /// The answer to one call from the host: "snapshot" is taken, everything else ignored.
    MethodReply handle(const MethodCall &call);

private:
    QCoro::Task<> drain();
    /// True when the snapshot is on screen now.
    QCoro::Task<bool> apply(PresentationSnapshotEnvelope envelope);

    MethodChannel &m_fromHost;
    MethodChannel &m_toHost;
    std::unique_ptr<ZavroVideoPlayerController> m_player;
    std::unique_ptr<ZavroViewPortController> m_viewport;
    Parser m_parse;
    Clock m_now;
    std::optional<std::string> m_appliedSignature;
    std::optional<PresentationSnapshotEnvelope> m_pending;
    bool m_draining = false;
    bool m_surfaceReadySent = false;
    bool m_disposed = false;
    std::int64_t m_appliedRevision = 0;
    // Tells a drain loop still awaiting the player that the mirror is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
    ZavroLogger m_log{"PresentationMirror"};
};

} // namespace zavro
