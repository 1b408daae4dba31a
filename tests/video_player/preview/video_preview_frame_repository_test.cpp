/*
 * Tests the preview frame repository against two fake HTTP peers, one acting as the configured
 * cloud and one as plain storage. The tests that load frames script replies by path, ask for a
 * frame by key, position and timeline, and then compare both the bytes and the number of requests
 * that reached the peers. Loads that must overlap are started as tasks and awaited later, while
 * the fixture's own helper runs one load to its end. The last test needs no peer, since it checks
 * the URL rule through a static method.
 */
#include "video_player/preview/video_preview_frame_repository.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

FakeReply image(const char *bytes)
{
    FakeReply reply;
    reply.headers = {{"content-type", "image/jpeg"}};
    reply.body = bytes;
    return reply;
}

/// The frame path of index `index` under `base`.
std::string frame(const std::string &base, int index)
{
    // The name takes 16 characters plus the terminator for an index of up to six digits: index 3
    // gives "frame_000003.jpg". The format has to match the timeline's `filePattern`, or the
    // scripted path is not the one requested.
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.jpg", index);
    return base + "/" + name;
}

// The peers and the token are declared before the repository because its initializer reads the
// cloud's address and its token callback captures `this`. The callback reads `token` when it is
// called, and the fixture must not be moved.
struct PreviewFixture
{
    FakeHttpPeer cloud;
    FakeHttpPeer storage;
    std::optional<std::string> token = "token-1";
    VideoPreviewFrameRepository repository{{
        [this]() -> QCoro::Task<std::optional<std::string>> { co_return token; },
        cloud.baseUrl(),
    }};

    /// A local strip of ten one-second frames at `base` on the storage peer.
    VideoPreviewTimeline strip(VideoPreviewSource source, const std::string &baseUrl) const
    {
        VideoPreviewTimeline timeline;
        timeline.source = source;
        timeline.version = "1";
        // One frame a second makes the index the whole seconds of the position: 2500 ms is frame
        // 2, and ten frames cover 0 to 10 s.
        timeline.intervalMs = 1000;
        timeline.frameCount = 10;
        timeline.filePattern = "frame_%06d.jpg";
        timeline.baseUrl = baseUrl;
        return timeline;
    }
    VideoPreviewTimeline localStrip(const std::string &video = "v1") const
    {
        return strip(VideoPreviewSource::Local, storage.baseUrl() + "/" + video);
    }
    // Finishes the load before returning, so two calls in a row do not overlap and the second
    // cannot replace the first.
    std::optional<QByteArray> load(const std::string &key, std::chrono::microseconds position,
                                   const VideoPreviewTimeline &timeline)
    {
        return runTask(repository.load(key, position, timeline));
    }
};

} // namespace

TEST(VideoPreviewFrames, OnlyTheLastOfQuickLoadsIsFetchedAndTwoFramesStayCached)
{
    PreviewFixture f;
    for (int i = 0; i < 4; ++i)
        f.storage.script(frame("/v1", i), image(("frame" + std::to_string(i)).c_str()));
    const auto timeline = f.localStrip();
    // The three tasks are all started before one is awaited, under the same key. The newest
    // replaces the two before it, which end without a frame and without a request.
    auto first = f.repository.load("v1", 0s, timeline);
    auto second = f.repository.load("v1", 1s, timeline);
    auto third = f.repository.load("v1", 2s, timeline);
    EXPECT_EQ(runTask(std::move(first)), std::nullopt);
    EXPECT_EQ(runTask(std::move(second)), std::nullopt);
    EXPECT_EQ(runTask(std::move(third)), QByteArray("frame2"));
    EXPECT_EQ(f.storage.totalRequests(), 1);
    EXPECT_EQ(f.storage.requestCount(frame("/v1", 2)), 1);

    // Cached: no request. A second and a third frame push the first out.
    EXPECT_EQ(f.load("v1", 2500ms, timeline), QByteArray("frame2"));
    // 2500 ms falls into the same one-second frame as 2 s, so the count stays at one.
    EXPECT_EQ(f.storage.totalRequests(), 1);
    EXPECT_EQ(f.load("v1", 3s, timeline), QByteArray("frame3"));
    EXPECT_EQ(f.load("v1", 0s, timeline), QByteArray("frame0"));
    EXPECT_EQ(f.load("v1", 3s, timeline), QByteArray("frame3"));
    // The three requests are frames 2, 3 and 0. Loading frame 0 pushed out frame 2, and the
    // repeated load of frame 3 came from the cache, so frame 2 has to be fetched again next.
    EXPECT_EQ(f.storage.totalRequests(), 3);
    EXPECT_EQ(f.load("v1", 2s, timeline), QByteArray("frame2"));
    EXPECT_EQ(f.storage.requestCount(frame("/v1", 2)), 2);

    // Invalidating empties the cache: the frame is fetched again.
    f.repository.invalidate();
    EXPECT_EQ(f.load("v1", 2s, timeline), QByteArray("frame2"));
    EXPECT_EQ(f.storage.requestCount(frame("/v1", 2)), 3);
}

TEST(VideoPreviewFrames, AtMostTwoRequestsRunAndPausingCancelsThemButKeepsTheCache)
{
    PreviewFixture f;
    // Stored before the slots fill up, this frame later shows what pausing does to the cache.
    f.storage.script(frame("/cached", 0), image("kept"));
    ASSERT_EQ(f.load("cached", 0s, f.localStrip("cached")), QByteArray("kept"));
    for (const char *video : {"a", "b", "c"}) {
        FakeReply held = image(video);
        // A held reply keeps its request open until `releaseHeld`, which is what keeps both slots
        // taken.
        held.hold = true;
        f.storage.script(frame(std::string("/") + video, 0), held);
    }
    // Different keys, so these loads compete for slots instead of replacing one another as loads
    // of one key do.
    auto a = f.repository.load("a", 0s, f.localStrip("a"));
    auto b = f.repository.load("b", 0s, f.localStrip("b"));
    auto c = f.repository.load("c", 0s, f.localStrip("c"));
    // Three is the finished request for the cached frame plus the two that are now held.
    ASSERT_TRUE(runUntil([&] { return f.storage.totalRequests() == 3; }));
    // The third waits for a slot while two are held.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.storage.totalRequests(), 3);

    // Pausing ends the waiting load as well as the two running ones. The slots this frees must not
    // start the third request, so the total stays at three.
    f.repository.setPaused(true);
    EXPECT_EQ(runTask(std::move(a)), std::nullopt);
    EXPECT_EQ(runTask(std::move(b)), std::nullopt);
    EXPECT_EQ(runTask(std::move(c)), std::nullopt);
    EXPECT_EQ(f.storage.totalRequests(), 3);
    // While paused, even a cached frame is not handed out; the same load after resuming returns it
    // without a request, so it was kept.
    EXPECT_EQ(f.load("cached", 0s, f.localStrip("cached")), std::nullopt);

    f.repository.setPaused(false);
    EXPECT_EQ(f.load("cached", 0s, f.localStrip("cached")), QByteArray("kept"));
    EXPECT_EQ(f.storage.totalRequests(), 3);
    f.storage.releaseHeld();
}

TEST(VideoPreviewFrames, TheTokenGoesOnlyToTheCloudWhoseRedirectIsFetchedWithoutIt)
{
    struct Case
    {
        const char *name;
        VideoPreviewSource source;
        bool atCloud;
        bool redirects;
        // Empty means that the load must end without a frame.
        std::optional<QByteArray> frame;
        bool tokenSent;
    };
    const Case cases[] = {
        {"protected cloud address redirecting to the storage", VideoPreviewSource::Cloud, true,
         true, QByteArray("signed"), true},
        {"protected cloud address answering without a location", VideoPreviewSource::Cloud, true,
         false, std::nullopt, true},
        {"a local strip at a protected-looking path", VideoPreviewSource::Local, true, false,
         QByteArray("direct"), false},
        {"a protected-looking path on another host", VideoPreviewSource::Cloud, false, false,
         QByteArray("direct"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PreviewFixture f;
        auto &host = c.atCloud ? f.cloud : f.storage;
        // In the second case the protected address answers with image bytes and no location, and
        // the load must still give no frame: such an address is expected to redirect.
        FakeReply answer = image("direct");
        if (c.redirects) {
            // Starts from a fresh reply so that the image's body and content type do not stay in
            // the redirect.
            answer = FakeReply{};
            answer.status = 302;
            answer.headers = {{"location", f.storage.baseUrl() + "/signed/frame.jpg?sig=abc"}};
            // The script and the later count use the bare path, although the location carries a
            // query.
            f.storage.script("/signed/frame.jpg", image("signed"));
        }
        host.script(frame("/api/v1/videos/v1/preview", 3), answer);
        const auto timeline = f.strip(c.source, host.baseUrl() + "/api/v1/videos/v1/preview");
        EXPECT_EQ(f.load("v1", 3s, timeline), c.frame);

        // Gathers the authorization headers from both peers, so a token that followed the redirect
        // to the storage would show up as a second entry.
        std::vector<std::string> bearers;
        for (const auto *peer : {&f.cloud, &f.storage}) {
            for (const auto &request : peer->requests()) {
                const auto header = request.headers.find("authorization");
                if (header != request.headers.end())
                    bearers.push_back(request.target + " " + header->second);
            }
        }
        if (c.tokenSent)
            EXPECT_EQ(bearers, std::vector<std::string>{
                                   "/api/v1/videos/v1/preview/frame_000003.jpg Bearer token-1"});
        else
            EXPECT_TRUE(bearers.empty());
        if (c.redirects) {
            EXPECT_EQ(f.storage.requestCount("/signed/frame.jpg"), 1);
        }
    }
}

TEST(VideoPreviewFrames, TheTokenGoesOnlyToTheConfiguredOriginOverASecureOrLoopbackScheme)
{
    const std::string cloud = "https://api.zavro.app";
    // Scheme, host, port and path all count. An explicit 443 equals the https default while 8443
    // does not, a host that merely begins with the configured name is another host, and a path
    // outside the API is not protected even on the right origin.
    const struct
    {
        const char *url;
        bool protectedUrl;
    } cases[] = {
        {"https://api.zavro.app/api/v1/videos/v1/preview/f.jpg", true},
        {"https://api.zavro.app:443/api/v1/session-shares/s/preview/f.jpg", true},
        {"http://api.zavro.app/api/v1/videos/v1/preview/f.jpg", false},
        {"https://api.zavro.app:8443/api/v1/videos/v1/preview/f.jpg", false},
        {"https://evil.example/api/v1/videos/v1/preview/f.jpg", false},
        {"https://api.zavro.app.evil.example/api/v1/videos/v1/f.jpg", false},
        {"https://api.zavro.app/media/v1/f.jpg", false},
        {"not a url", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoPreviewFrameRepository::isProtectedCloudUrl(c.url, cloud), c.protectedUrl)
            << c.url;
    // Plain http is accepted here because the configured origin is itself a loopback address with
    // the same port.
    EXPECT_TRUE(VideoPreviewFrameRepository::isProtectedCloudUrl(
        "http://127.0.0.1:9000/api/v1/videos/v1/f.jpg", "http://127.0.0.1:9000"));
}
