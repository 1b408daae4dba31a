#pragma once

#include "app/features/session/intent_bridges.h"
#include "domain/models/playback/video_track.h"

#include <string>
#include <vector>

namespace zavro {

/// Records what the registry driver was asked to do: each call as a line, and the videos it was
/// given to load.
class FakePlaybackIntentDriver : public PlaybackIntentDriver
{
public:
    void reportFailure(const Failure &) override { calls.push_back("failure"); }
    QCoro::Task<> showLiveEdge() override
    {
        calls.push_back("live-edge");
        co_return;
    }
    QCoro::Task<> updateTrack(VideoTrack track) override
    {
        calls.push_back("track " + track.trackId);
        co_return;
    }
    QCoro::Task<> load(bool autoplay, VideoInfo video, std::optional<std::chrono::microseconds>,
                       bool seekToEnd) override
    {
        calls.push_back("load " + video.id + (autoplay ? " play" : "") + (seekToEnd ? " end" : ""));
        loads.push_back(std::move(video));
        co_return;
    }
    QCoro::Task<> seekForReview(std::chrono::microseconds target) override
    {
        calls.push_back("seek " + std::to_string(target.count()));
        co_return;
    }
    QCoro::Task<> play() override
    {
        calls.push_back("play");
        co_return;
    }
    QCoro::Task<> pause() override
    {
        calls.push_back("pause");
        co_return;
    }
    void dispose() override { disposed = true; }

    std::vector<std::string> calls;
    std::vector<VideoInfo> loads;
    bool disposed = false;
};

} // namespace zavro
