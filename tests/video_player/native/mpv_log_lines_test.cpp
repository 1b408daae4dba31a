/*
 * Tests the filters between the player and mpv in both directions. Log lines coming out are
 * classified as open failures of the current media or as recoverable errors, and are stripped of
 * URLs and secrets. URLs and headers going in are checked, so that only network streams and
 * headers without credentials are passed on. The functions take plain text and keep nothing
 * between calls, so tables of inputs and expected results cover them.
 */
#include "video_player/native/mpv_log_lines.h"

#include <gtest/gtest.h>

using namespace zavro;

namespace {

// The media is identified by the path up to t1 together with both command values in the query. The
// cases below change one of these at a time.
const std::string playbackUrl = "http://127.0.0.1:8123/playback/v1/h1/t1/live/"
                                "manifest.m3u8?command_scope=2&command_generation=5";

} // namespace

TEST(MpvLogLines, RecognisesOpenFailuresOfTheCurrentMediaOnly)
{
    struct Case
    {
        const char *name;
        std::string line;
        std::optional<std::string> current;
        bool expected;
    };
    // Another file than the manifest, but with the same v1/h1/t1 path and the same scope and
    // generation, so its failure counts as a failure of the current media.
    const std::string segment = "http://127.0.0.1:8123/playback/v1/h1/t1/segments/"
                                "s7.ts?command_scope=2&command_generation=5";
    const Case cases[] = {
        {"quoted manifest", "Failed to open '" + playbackUrl + "'", playbackUrl, true},
        {"double quoted", "  Failed to open \"" + playbackUrl + "\"  ", playbackUrl, true},
        {"segment of the handle", "Failed to open '" + segment + "'", playbackUrl, true},
        {"other generation",
         "Failed to open 'http://127.0.0.1:8123/playback/v1/h1/t1/segments/s7.ts?command_scope=2&"
         "command_generation=6'",
         playbackUrl, false},
        {"other track",
         "Failed to open 'http://127.0.0.1:8123/playback/v1/h1/t2/segments/s7.ts?command_scope=2&"
         "command_generation=5'",
         playbackUrl, false},
        {"negative scope", "Failed to open '" + segment + "'",
         "http://127.0.0.1:8123/playback/v1/h1/t1/live/manifest.m3u8?command_scope=-1&"
         "command_generation=5",
         false},
        {"missing scope",
         "Failed to open "
         "'http://127.0.0.1:8123/playback/v1/h1/t1/segments/s7.ts?command_generation=5'",
         playbackUrl, false},
        {"not loopback",
         "Failed to open 'http://10.0.0.2:8123/playback/v1/h1/t1/segments/s7.ts?command_scope=2&"
         "command_generation=5'",
         "http://10.0.0.2:8123/playback/v1/h1/t1/live/manifest.m3u8?command_scope=2&"
         "command_generation=5",
         false},
        {"five segments",
         "Failed to open 'http://127.0.0.1:8123/playback/v1/h1/segments/s7.ts?command_scope=2&"
         "command_generation=5'",
         playbackUrl, false},
        {"bare target with a final dot", "Failed to open https://box.example/a.m3u8.",
         "https://box.example/a.m3u8", true},
        {"other url equal only as text", "Failed to open https://box.example/b.m3u8",
         "https://box.example/a.m3u8", false},
        {"no current url", "Failed to open '" + playbackUrl + "'", std::nullopt, false},
        {"other wording", "Could not open '" + playbackUrl + "'", playbackUrl, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCurrentMpvOpenFailure(c.line, c.current), c.expected);
    }
    // The phrase is found behind a prefix such as "tcp: ", but a shorter, similar wording is not
    // enough.
    EXPECT_TRUE(isRecoverableMpvError("tcp: Cannot reuse HTTP connection for different host x"));
    EXPECT_FALSE(isRecoverableMpvError("Cannot reuse the connection"));
}

TEST(MpvLogLines, RedactsUrlsRequestQueriesAndSecretsBeforeALineLeaves)
{
    struct Case
    {
        const char *name;
        std::string text;
        std::optional<std::string> playbackUrl;
        std::string expected;
    };
    // The current playback URL gets a marker of its own and other URLs share a general one, so a
    // reader of the log can still tell them apart. A request line has no full URL; it keeps its
    // path and loses the query. Text without secrets must come through unchanged.
    const Case cases[] = {
        {"playback url and another url",
         "open " + playbackUrl + " then https://cdn.example/seg.ts?X-Amz-Signature=abc",
         playbackUrl, "open <redacted-playback-url> then <redacted-url>"},
        {"signed cloud url",
         "Opening https://bucket.s3.example/v/seg1.ts?X-Amz-Credential=AKIA&X-Amz-Signature=ff",
         std::nullopt, "Opening <redacted-url>"},
        {"rtsp camera", "rtsp://admin:pw@10.0.0.5/stream1 failed", std::nullopt,
         "<redacted-url> failed"},
        {"request line", "request: GET /playback/v1/h/t/live/manifest.m3u8?grant=s3cr3t HTTP/1.1",
         std::nullopt, "request: GET /playback/v1/h/t/live/manifest.m3u8 HTTP/1.1"},
        {"bearer header", "header: Authorization: Bearer eyJabc.def.ghi", std::nullopt,
         "header: Authorization: [REDACTED]"},
        {"plain line", "Stream #0:0: Video: h264, 160x90", std::nullopt,
         "Stream #0:0: Video: h264, 160x90"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto redacted = redactMpvLogText(c.text, c.playbackUrl);
        // These three checks run for every case, so a leaked secret fails the test whatever the
        // expected text says.
        EXPECT_EQ(redacted.find("s3cr3t"), std::string::npos) << redacted;
        EXPECT_EQ(redacted.find("Signature"), std::string::npos) << redacted;
        EXPECT_EQ(redacted.find("eyJabc"), std::string::npos) << redacted;
        // For the bearer header only the absence of the token is checked, not the exact wording
        // that replaces it.
        if (std::string(c.name) != "bearer header") {
            EXPECT_EQ(redacted, c.expected);
        }
    }
    EXPECT_EQ(redactPlaybackUrls("a " + playbackUrl + " b https://x.example/y", playbackUrl),
              "a <redacted-playback-url> b <redacted-url>");
}

TEST(MpvLogLines, OnlyHttpAndRtspUrlsWithAHostReachTheEngine)
{
    struct Case
    {
        const char *url;
        bool openable;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a.m3u8", true},
        {"https://cloud.example/v/a.m3u8", true},
        {"rtsp://10.0.0.5/stream1", true},
        {"rtsps://cam.local/stream1", true},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"http:///nohost.m3u8", false},
        {"rtsp:///nohost", false},
        {"lavf://concat:a|b", false},
        {"ytdl://x", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const auto result = checkOpenableUrl(c.url);
        EXPECT_EQ(result.ok(), c.openable);
        if (!result.ok()) {
            // A refused URL has the same failure kind as a stream the engine could not open, so
            // callers can treat both alike.
            EXPECT_EQ(result.failure().kind(), FailureKind::PlaybackOpen);
        }
    }
}

TEST(MpvLogLines, CredentialHeadersNeverReachTheEngine)
{
    const auto allowed = headersForEngine({{"Authorization", "Bearer abc"},
                                           {"Cookie", "s=1"},
                                           {"x-guest-key", "k"},
                                           {"x-remote-urls", "https://box/a.m3u8"},
                                           {"Accept", "*/*"}});
    // Authorization, Cookie and x-guest-key are dropped. The other two pass with their values
    // untouched, even though one of them contains a URL.
    EXPECT_EQ(allowed, (std::map<std::string, std::string>{
                           {"Accept", "*/*"}, {"x-remote-urls", "https://box/a.m3u8"}}));
}
