/*
 * Wires a controller to a fake engine, a virtual clock and a hand-driven app lifecycle, and
 * supplies the videos that tests load into it.
 */
#pragma once

#include "tests/support/run_task.h"
#include "tests/video_player/fake_video_player_facility.h"
#include "tests/video_player/player_test_support.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"
#include "video_player/lifecycle/app_lifecycle.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro::test {

/// A controller over the fake engine on virtual time, whose live probe answers at once.
struct ControllerFixture
{
    // The controller's environment points at the facility and the lifecycle, so they are declared
    // before it and destroyed after it.
    FakeVideoPlayerFacility facility;
    VirtualClock time;
    ManualAppLifecycle lifecycle;
    std::unique_ptr<ZavroVideoPlayerControllerImpl> controller;

    ControllerFixture()
    {
        controller = std::make_unique<ZavroVideoPlayerControllerImpl>(
            PlaybackGate{}, "c",
            VideoPlayerEnvironment{
                &facility, &lifecycle, time.clock(),
                [](std::string, std::chrono::milliseconds,
                   std::map<std::string, std::string>) -> QCoro::Task<ProbeAnswer> {
                    co_return ProbeAnswer{nullptr, false, 200};
                }});
    }
    // Runs the asynchronous disposal to its end while the fakes still exist; a test may have given
    // the controller up already.
    ~ControllerFixture()
    {
        if (controller)
            runTask(controller->disposeAsync());
    }
    // Index 0 is the archive's engine and 1 the live one. Both keep naming the first pair after a
    // detach has brought new engines.
    FakePlayerState &vod() { return facility.player(0); }
    FakePlayerState &live() { return facility.player(1); }
    Result<void> load(VideoInfo video, std::optional<std::chrono::milliseconds> seek = {},
                      bool autoplay = true)
    {
        return runTask(controller->load(std::move(video), seek, autoplay));
    }
};

inline VideoInfo vodVideo(std::string id = "a")
{
    VideoInfo video{std::move(id), {160, 90}};
    // The parameter has been moved from by now, so the address uses the video's own id.
    video.vodUrl = "http://127.0.0.1:9/" + video.id + ".m3u8";
    return video;
}

inline VideoInfo liveVideo(std::chrono::system_clock::time_point start)
{
    VideoInfo video{"l", {160, 90}};
    video.liveUrl = "http://127.0.0.1:9/l-live.m3u8";
    video.vodUrl = "http://127.0.0.1:9/l.m3u8";
    video.startTime = start;
    return video;
}

} // namespace zavro::test
