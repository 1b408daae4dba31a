#include "playback/video_track_assembly.h"

#include "domain/models/session/media.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

Media media(std::vector<RemoteUrl> remotes, bool live, bool recording)
{
    Media m;
    m.uuid = "v1";
    m.name = "Camera 1";
    m.isLive = live;
    m.isRecording = recording;
    m.cameraId = "  ";
    m.format = MediaFormat{"HlsHevc", "http://localhost/v1", std::move(remotes), {}, {}};
    return m;
}

} // namespace

TEST(VideoTrackAssembly, BuildsTheSourcesOfASessionVideo)
{
    const DomainVideoTrackAdapter adapter;
    struct Case
    {
        const char *name;
        Media input;
        std::vector<PlaybackSourceDescriptor> sources;
        TrackLifecycle lifecycle;
    };
    const Case cases[] = {
        {"recording but not live: growing, no live manifest",
         media({{"http://box/r/live.m3u8", MediaSource::Recorder}}, false, true),
         {{SourceKind::Recorder, "http://box/r/vod.m3u8", std::nullopt, std::nullopt, true}},
         TrackLifecycle::Growing},
        {"live: a playlist URL stays the archive and gets a live sibling",
         media({{"http://box/r/playlist.m3u8", MediaSource::Recorder},
                {"https://cdn/c/index.m3u8", MediaSource::Server}},
               true, false),
         {{SourceKind::Recorder, "http://box/r/playlist.m3u8", "http://box/r/live.m3u8",
           std::nullopt, true},
          {SourceKind::Cloud, "https://cdn/c/index.m3u8", "https://cdn/c/live.m3u8", std::nullopt,
           true}},
         TrackLifecycle::Growing},
        {"only a cloud copy",
         media({{"https://cdn/c/index.m3u8", MediaSource::Server}}, false, false),
         {{SourceKind::Cloud, "https://cdn/c/index.m3u8", std::nullopt, std::nullopt, true}},
         TrackLifecycle::Finalized},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto track = adapter.fromDomain(c.input);
        EXPECT_EQ(track.sources, c.sources);
        EXPECT_EQ(track.lifecycle, c.lifecycle);
        EXPECT_EQ(track.cameraId, std::nullopt); // blanks only: no camera
        EXPECT_EQ(track.selectionKey().kind, TrackSelectionKind::StandaloneTrack);
    }
}
