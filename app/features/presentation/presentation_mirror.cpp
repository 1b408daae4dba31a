/*
 * Takes snapshots from the host's channel and drives a local player and viewport to match them.
 * handle parses a call and parks the envelope in m_pending; a single drain loop empties that slot,
 * awaits apply, then records the revision and acknowledges it. Since apply suspends, handle and
 * dispose can run in the middle of it. That is why the coroutines hold their own copy of the
 * shared m_alive flag and check it after an await before they touch the mirror again.
 */
#include "app/features/presentation/presentation_mirror.h"

#include <QVariantMap>

#include <cmath>
#include <cstdlib>

namespace zavro {

namespace {

using std::chrono::milliseconds;

// How far the mirror may drift from the target before it seeks. An already open video is
// steered gently while playing, since every seek stutters; a freshly opened one is placed tightly.
constexpr milliseconds sameVideoPlayingTolerance{1000};
constexpr milliseconds sameVideoPausedTolerance{120};
constexpr milliseconds newVideoPlayingTolerance{120};
// Drift is compared with "greater than", so with zero even 1 ms leads to a seek and an exact match
// does not.
constexpr milliseconds newVideoPausedTolerance{0};
constexpr double speedTolerance = 0.01;

} // namespace

PresentationMirror::PresentationMirror(MethodChannel &fromHost, MethodChannel &toHost,
                                       std::unique_ptr<ZavroVideoPlayerController> player,
                                       std::unique_ptr<ZavroViewPortController> viewport,
                                       Parser parse, Clock now)
    : m_fromHost(fromHost), m_toHost(toHost), m_player(std::move(player)),
      m_viewport(std::move(viewport)), m_parse(std::move(parse)), m_now(std::move(now))
{
    // The handler captures this, so dispose() has to clear it, and the channel must still exist
    // then.
    m_fromHost.setHandler([this](const MethodCall &call) { return handle(call); });
}

PresentationMirror::~PresentationMirror()
{
    dispose();
}

void PresentationMirror::firstFrameDrawn()
{
    if (m_surfaceReadySent || m_disposed)
        return;
    m_surfaceReadySent = true;
    (void)m_toHost.invokeMethod("surfaceReady");
}

void PresentationMirror::dispose()
{
    if (m_disposed)
        return;
    // Both flags change before anything is released, so a coroutine that resumes later sees the
    // end and returns. The controllers are disposed here but stay allocated until the destructor
    // has run.
    m_disposed = true;
    *m_alive = false;
    m_fromHost.setHandler({});
    m_tasks.close();
    m_pending.reset();
    if (m_player)
        m_player->dispose();
    if (m_viewport)
        m_viewport->dispose();
}

MethodReply PresentationMirror::handle(const MethodCall &call)
{
    if (call.method != "snapshot" || m_disposed)
        return MethodReply::success();
    auto envelope = m_parse ? m_parse(call) : std::nullopt;
    // After revision 5 has been applied, 5 and 4 are dropped and 6 is taken. The count starts at
    // 0, so the first revision must be at least 1.
    if (!envelope || envelope->revision <= m_appliedRevision)
        return MethodReply::success();
    // Overwrites an envelope that still waits: if 6 and then 7 arrive while 5 is being applied, 6
    // is skipped. A running loop finds the new one by itself; a second loop would mix its player
    // calls with the first's.
    m_pending = std::move(envelope);
    if (!m_draining)
        m_tasks.start(drain());
    return MethodReply::success();
}

QCoro::Task<> PresentationMirror::drain()
{
    const auto alive = m_alive;
    m_draining = true;
    try {
        while (*alive && m_pending) {
            PresentationSnapshotEnvelope envelope = std::move(*m_pending);
            // Emptied before the await, so that a snapshot arriving during apply is kept for the
            // next round instead of being cleared with this one.
            m_pending.reset();
            // Checked again because the revision may have risen meanwhile: a second 6 that arrives
            // while 6 is being applied passes handle, as 5 is still the last applied one, and is
            // dropped here.
            if (envelope.revision <= m_appliedRevision)
                continue;
            const bool applied = co_await apply(envelope);
            if (!*alive)
                co_return;
            // The revision is not recorded, so the host may send the same one again and have it
            // tried anew.
            if (!applied)
                continue;
            m_appliedRevision = envelope.revision;
            // Without a handle id the revision still counts as applied, but no acknowledgement is
            // sent.
            if (const auto &handle = envelope.snapshot.playbackHandleId) {
                (void)m_toHost.invokeMethod(
                    "snapshotApplied",
                    QVariantMap{
                        {QStringLiteral("revision"), qint64{envelope.revision}},
                        {QStringLiteral("playbackHandleId"), QString::fromStdString(*handle)}});
            }
        }
    } catch (...) {
        // The next snapshot must be able to start a new loop.
        if (*alive)
            m_draining = false;
        throw;
    }
    if (*alive)
        m_draining = false;
}

QCoro::Task<bool> PresentationMirror::apply(PresentationSnapshotEnvelope envelope)
{
    const auto alive = m_alive;
    // These references stay valid across the awaits because the envelope is a by-value parameter
    // and lives in the coroutine's frame.
    const PresentationSnapshot &snapshot = envelope.snapshot;
    const PresentationViewportSnapshot &viewport = snapshot.viewport;
    // Without a player nothing is on screen, so nothing counts as applied.
    if (!m_player)
        co_return false;

    if (m_viewport) {
        m_viewport->setMode(viewport.mode);
        m_viewport->allowBorder(viewport.allowBorders);
        const bool noContentSize =
            viewport.contentSize.width == 0 && viewport.contentSize.height == 0;
        const VideoSize content = noContentSize ? snapshot.video.size : viewport.contentSize;
        m_viewport->updateContent({content.width, content.height}, viewport.maxRotation,
                                  std::nullopt);
        // Taken as a zoom: in auto-zoom the main player's scale becomes the one asked for.
        m_viewport->setView(viewport.transformation.toParameter(), true);
    }

    const std::string signature = snapshot.videoSignature();
    const milliseconds target = envelope.currentTargetPosition(m_now());
    // Without a VOD address the load gets no start position and the drift correction below is
    // skipped.
    const bool hasVod = snapshot.video.vodUrl.has_value();
    milliseconds tolerance =
        snapshot.isPlaying ? sameVideoPlayingTolerance : sameVideoPausedTolerance;
    if (m_appliedSignature != signature) {
        auto loaded = co_await m_player->load(
            snapshot.video, hasVod ? std::optional<milliseconds>(target) : std::nullopt, false);
        if (!*alive)
            co_return false;
        // The old signature stays after a failed load, so the next snapshot with this video tries
        // to open it again.
        if (!loaded) {
            m_log.warning("Could not open the presented video: " + loaded.failure().toString());
            co_return false;
        }
        m_appliedSignature = signature;
        m_player->toggleMuting(true);
        tolerance = snapshot.isPlaying ? newVideoPlayingTolerance : newVideoPausedTolerance;
    }

    if (hasVod) {
        // With the player at 10300 ms and a target of 10000 ms the drift is 300 ms: an already
        // open video plays on, but seeks if paused, where the limit is 120 ms.
        const auto drift = std::llabs(m_player->position().count() - target.count());
        if (drift > tolerance.count()) {
            co_await m_player->seekTo(target);
            if (!*alive)
                co_return false;
        }
    }
    if (std::abs(m_player->playbackSpeed() - snapshot.playbackSpeed) > speedTolerance) {
        co_await m_player->setPlaybackSpeed(snapshot.playbackSpeed);
        if (!*alive)
            co_return false;
    }
    // Acts only on a difference, so a repeated snapshot does not start or pause again. No m_alive
    // check is needed after these awaits: apply touches no member any more, and drain checks next.
    if (snapshot.isPlaying && !m_player->isPlaying())
        co_await m_player->play();
    else if (!snapshot.isPlaying && m_player->isPlaying())
        co_await m_player->pause();
    co_return true;
}

} // namespace zavro
