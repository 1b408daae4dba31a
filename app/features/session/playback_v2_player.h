/*
 * Puts an interface between the coordinated playback and the concrete player controller, so that
 * the playback can also be driven against another implementation. The implementation declared here
 * holds a reference to the controller and forwards to it. Opening, playing, pausing, seeking and
 * closing return tasks to await; superseding and the offset, metadata and probe updates are plain
 * calls.
 */
#pragma once

#include "video_player/controller/playback_coordinator_bindings.h"
#include "video_player/models/video_info.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace zavro {

// A forward declaration is enough because this header only binds a reference; the source file that
// calls into the controller includes its full type.
class ZavroVideoPlayerControllerImpl;

/// The player controller as the coordinated playback drives it: its coordinator hooks, its source
/// error and the position and duration it shows. The App's is `ControllerPlaybackV2Player`.
class PlaybackV2Player
{
public:
    // Lets an implementation be destroyed through a pointer to this interface.
    virtual ~PlaybackV2Player() = default;
    virtual QCoro::Task<> prepareOpenFromCoordinator(VideoInfo video) = 0;
    // The one task here that carries a Result: a failed open comes back as a value for the caller
    // to check, while the other tasks complete without one.
    virtual QCoro::Task<Result<void>> openFromCoordinator(int generation, bool useLiveRenderer,
                                                          VideoInfo video) = 0;
    virtual QCoro::Task<> playFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> pauseFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> seekFromCoordinator(std::chrono::milliseconds position,
                                              int generation) = 0;
    virtual void supersedeFromCoordinator(int generation) = 0;
    virtual QCoro::Task<> closeFromCoordinator(int generation) = 0;
    virtual void setTimelineOffsetFromCoordinator(std::chrono::milliseconds offset) = 0;
    virtual void updateVideoMetadataFromCoordinator(VideoInfo video) = 0;
    virtual void updateProbeFromCoordinator(bool waiting) = 0;
    virtual void installPlaybackCoordinator(PlaybackCoordinatorBindings bindings) = 0;
    virtual void detachPlaybackCoordinator() = 0;
    virtual void setSourceError(const Failure &failure) = 0;
    /// The displayed position, the timeline offset included.
    virtual std::chrono::milliseconds position() const = 0;
    // A single reading; a caller that has to follow changes listens to durationStream instead.
    virtual std::chrono::milliseconds duration() const = 0;
    virtual Stream<std::chrono::milliseconds> durationStream() const = 0;
};

/// `PlaybackV2Player` over the App's player controller, which outlives it.
class ControllerPlaybackV2Player final : public PlaybackV2Player
{
public:
    // The reference cannot be bound anew, so one adapter serves one controller for its whole life;
    // it neither creates nor destroys it.
    explicit ControllerPlaybackV2Player(ZavroVideoPlayerControllerImpl &controller)
        : m_controller(controller)
    {}

    QCoro::Task<> prepareOpenFromCoordinator(VideoInfo video) override;
    QCoro::Task<Result<void>> openFromCoordinator(int generation, bool useLiveRenderer,
                                                  VideoInfo video) override;
    QCoro::Task<> playFromCoordinator(int generation) override;
    QCoro::Task<> pauseFromCoordinator(int generation) override;
    QCoro::Task<> seekFromCoordinator(std::chrono::milliseconds position, int generation) override;
    void supersedeFromCoordinator(int generation) override;
    QCoro::Task<> closeFromCoordinator(int generation) override;
    void setTimelineOffsetFromCoordinator(std::chrono::milliseconds offset) override;
    void updateVideoMetadataFromCoordinator(VideoInfo video) override;
    void updateProbeFromCoordinator(bool waiting) override;
    void installPlaybackCoordinator(PlaybackCoordinatorBindings bindings) override;
    void detachPlaybackCoordinator() override;
    void setSourceError(const Failure &failure) override;
    std::chrono::milliseconds position() const override;
    std::chrono::milliseconds duration() const override;
    Stream<std::chrono::milliseconds> durationStream() const override;

private:
    ZavroVideoPlayerControllerImpl &m_controller;
};

} // namespace zavro
