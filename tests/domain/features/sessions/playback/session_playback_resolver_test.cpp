/*
 * Pins how a session's facts, such as recording state, reachability, local copy, URLs and age,
 * turn into a playback mode, a URL, a failover list and a reason. inputsOf() turns a ResolverCase
 * into the inputs; one test compares hand-written rows, another runs all flag combinations against
 * general rules. The remaining tests cover the helpers for the cache address, for moving a
 * recorder URL to another base, and for printing a resolution without its signed query.
 */
#include "domain/features/sessions/playback/session_playback_resolver.h"

#include <gtest/gtest.h>

#include <QUrl>

using namespace zavro;
using namespace std::chrono;

namespace {

const std::string recorderUrl = "http://192.168.8.20:8080/hls/v1/stream.m3u8";
// Carries a signed query so that the text test can prove that the signature does not leak into the
// printed form.
const std::string cloudUrl = "https://cdn.example.test/v1/index.m3u8?X-Amz-Signature=secret123";

enum class Mode { Live, VodLocal, VodCloud, Unresolved };

// The rows are filled by position and start with seven bools after the name, so two swapped flags
// compile and describe another situation.
struct ResolverCase
{
    const char *name;
    bool recording;
    bool reachable;
    bool snapshot;
    bool hasRecorderUrl;
    bool hasCloudUrl;
    bool offline;
    bool otherBox;
    milliseconds age;
    SessionPlaybackMode mode;
    // "recorder", "cloud", "cache" or "" for none.
    const char *selected;
    // True expects a list holding just the cloud URL, false an empty list.
    bool cloudFailover;
    const char *reason;
};

constexpr auto fresh = minutes{10};
constexpr auto sixHours = hours{6};
// One millisecond past the limit. With the same flags, sixHours is still expected to play live,
// while this age counts as stale.
constexpr auto overSix = hours{6} + milliseconds{1};

// Reads only the input fields of the case; mode, selected, cloudFailover and reason are left to
// the caller. A URL whose flag is false stays unset. The fixed decidedAtMs keeps the printed text
// the same on every run.
SessionPlaybackInputs inputsOf(const ResolverCase &c)
{
    SessionPlaybackInputs in;
    in.sessionId = "session_abc";
    in.mediaId = "video-1";
    in.isRecording = c.recording;
    in.recorderReachable = c.reachable;
    in.hasLocalSnapshot = c.snapshot;
    if (c.hasRecorderUrl)
        in.recorderHlsUrl = recorderUrl;
    if (c.hasCloudUrl)
        in.cloudUrl = cloudUrl;
    in.offline = c.offline;
    in.otherRecorderConnected = c.otherBox;
    in.recordingAge = c.age;
    in.decidedAtMs = 1'700'000'000'123;
    return in;
}

// An unknown word falls through to nullopt just like "", so a misspelt name in a row means that no
// URL is expected.
std::optional<std::string> expectedSelected(const std::string &which)
{
    if (which == "recorder")
        return recorderUrl;
    if (which == "cloud")
        return cloudUrl;
    if (which == "cache")
        return localCacheIdentity("video-1");
    return std::nullopt;
}

} // namespace

// The rows differ in few flags to show what tips the choice. An active recording on an unreachable
// box without a copy is still tried live at exactly 6 h, 21,600,000 ms; one millisecond more gives
// the cloud copy, or Unresolved without one. Being offline or connected to another box rules out
// that attempt even for a fresh recording. A reachable box or a local copy keeps the age from
// mattering, as the rows with 9 h and 10 h show.
TEST(ResolveSessionPlayback, EveryRowOfTheDecisionGivesItsModeUrlsAndReason)
{
    using M = SessionPlaybackMode;
    // name, recording, reachable, snapshot, R, C, offline, otherBox, age, mode, selected, failover,
    // reason
    const ResolverCase cases[] = {
        {"stale recording, box gone, cloud copy", true, false, false, true, true, false, false,
         overSix, M::VodCloud, "cloud", false,
         "vodCloud: stale recording (age > 6h), recorder gone — assume stopped, use S3"},
        {"stale recording online without a recorder URL", true, false, false, false, true, false,
         false, hours{30}, M::VodCloud, "cloud", false,
         "vodCloud: stale recording (age > 6h), recorder gone — assume stopped, use S3"},
        {"stale recording, no cloud copy", true, false, false, true, false, false, false, overSix,
         M::Unresolved, "", false,
         "unresolved: stale recording (age > 6h), recorder gone, no cloud copy"},
        {"exactly six hours is not stale", true, false, false, true, true, false, false, sixHours,
         M::Live, "recorder", true,
         "live: recording active, no local snapshot — probe must hit recorder"},
        {"stale but the box is connected plays live", true, true, false, true, false, false, false,
         hours{9}, M::Live, "recorder", false, "live: recording active, recorder reachable"},
        {"finished, box unreachable, cloud copy", false, false, false, true, true, false, false,
         fresh, M::VodCloud, "cloud", false,
         "vodCloud: recorder unreachable, no local snapshot — playing cloud copy directly"},
        {"recording while offline, cloud copy", true, false, false, true, true, true, false, fresh,
         M::VodCloud, "cloud", false,
         "vodCloud: recorder unreachable, no local snapshot — playing cloud copy directly"},
        {"finished, box unreachable, no cloud copy", false, false, false, true, false, false, false,
         fresh, M::Unresolved, "", false,
         "unresolved: recorder unreachable, recording exists only on the box (no cloud copy, no "
         "local snapshot)"},
        {"recording while another box is connected", true, false, false, true, false, false, true,
         fresh, M::Unresolved, "", false,
         "unresolved: recorder unreachable, recording exists only on the box (no cloud copy, no "
         "local snapshot)"},
        {"recording, box connected", true, true, false, true, true, false, false, fresh, M::Live,
         "recorder", true, "live: recording active, recorder reachable"},
        {"recording, box connected, offline, with a copy", true, true, true, true, false, true,
         false, fresh, M::Live, "recorder", false, "live: recording active, recorder reachable"},
        {"recording online, probe the box", true, false, false, true, false, false, false, fresh,
         M::Live, "recorder", false,
         "live: recording active, no local snapshot — probe must hit recorder"},
        {"finished with a copy and a cloud URL only", false, false, true, false, true, false, false,
         fresh, M::VodCloud, "cloud", false, "vodCloud: no recorder URL, falling back to S3"},
        {"recording online without a recorder URL", true, false, false, false, true, false, false,
         fresh, M::VodCloud, "cloud", false, "vodCloud: no recorder URL, falling back to S3"},
        {"nothing known at all", false, false, false, false, false, false, false, fresh,
         M::Unresolved, "", false, "unresolved: no recorder URL, no cloud URL"},
        {"live candidate without any URL", true, true, true, false, false, false, false, fresh,
         M::Unresolved, "", false, "unresolved: no recorder URL, no cloud URL"},
        {"finished with a copy and no URL", false, false, true, false, false, false, false, fresh,
         M::VodLocal, "cache", false, "vodLocal: snapshot cached without recorder URL"},
        {"finished, box reachable, cloud URL", false, true, false, true, true, false, false, fresh,
         M::VodLocal, "recorder", true, "vodLocal: recording stopped"},
        {"finished with a copy and a recorder URL", false, false, true, true, false, true, false,
         fresh, M::VodLocal, "recorder", false, "vodLocal: recording stopped"},
        {"recording offline with a copy", true, false, true, true, true, true, false, fresh,
         M::VodLocal, "recorder", true, "vodLocal: recorder unreachable, snapshot cached"},
        {"stale recording with a copy is not stale-handled", true, false, true, true, false, false,
         false, hours{10}, M::VodLocal, "recorder", false,
         "vodLocal: recorder unreachable, snapshot cached"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto in = inputsOf(c);
        const auto out = resolveSessionPlayback(in);
        EXPECT_EQ(out.mode, c.mode);
        EXPECT_EQ(out.selectedUrl, expectedSelected(c.selected));
        // The cloud URL is a failover only in rows that select the recorder; where the cloud
        // itself is selected, there is nothing further to fall back to.
        EXPECT_EQ(out.failoverUrls, c.cloudFailover ? std::vector<std::string>{cloudUrl}
                                                    : std::vector<std::string>{});
        // Compared word for word, so rewording a reason in the resolver means changing the rows
        // too.
        EXPECT_EQ(out.reason, c.reason);
        // The facts travel unchanged.
        EXPECT_EQ(out.sessionId, in.sessionId);
        EXPECT_EQ(out.mediaId, in.mediaId);
        EXPECT_EQ(out.isRecording, in.isRecording);
        EXPECT_EQ(out.recorderReachable, in.recorderReachable);
        EXPECT_EQ(out.hasLocalSnapshot, in.hasLocalSnapshot);
        EXPECT_EQ(out.recorderHlsUrl, in.recorderHlsUrl);
        EXPECT_EQ(out.cloudUrl, in.cloudUrl);
        EXPECT_EQ(out.decidedAtMs, in.decidedAtMs);
    }
}

// Eight bits give 256 combinations: seven flags and an age of 10 minutes or 7 hours. For example,
// 27 = 1 + 2 + 8 + 16 is a fresh recording on a reachable box with both URLs. No exact mode is
// expected here, only rules that must hold whatever the mode.
TEST(ResolveSessionPlayback, AnswersEveryCombinationWithAtMostTheCloudUrlAsFailover)
{
    for (int bits = 0; bits < 256; ++bits) {
        ResolverCase c{"combination",
                       (bits & 1) != 0,
                       (bits & 2) != 0,
                       (bits & 4) != 0,
                       (bits & 8) != 0,
                       (bits & 16) != 0,
                       (bits & 32) != 0,
                       (bits & 64) != 0,
                       (bits & 128) != 0 ? milliseconds{hours{7}} : milliseconds{fresh},
                       SessionPlaybackMode::Unresolved,
                       "",
                       false,
                       ""};
        // The number in the trace is enough to rebuild the failing combination from its bits.
        SCOPED_TRACE(bits);
        const auto out = resolveSessionPlayback(inputsOf(c));
        EXPECT_FALSE(out.reason.empty());
        // Holds in both directions: a resolved mode without a URL fails, and so does a URL in an
        // unresolved result.
        EXPECT_EQ(out.selectedUrl.has_value(), out.mode != SessionPlaybackMode::Unresolved);
        EXPECT_TRUE(out.failoverUrls.empty() ||
                    out.failoverUrls == std::vector<std::string>{cloudUrl});
        // Live requires a recording, but not the reverse: a recording may also resolve to a copy
        // or to nothing.
        if (out.mode == SessionPlaybackMode::Live) {
            EXPECT_TRUE(c.recording);
        }
    }
}

TEST(LocalCacheIdentity, CarriesTheMediaIdInItsPathOnAHostThatCannotResolve)
{
    const QUrl plain(QString::fromStdString(localCacheIdentity("video-1")));
    EXPECT_EQ(plain.scheme(), "http");
    // The top-level domain .invalid is reserved and never assigned, so this address cannot reach a
    // real host by accident.
    EXPECT_TRUE(plain.host().endsWith(".invalid"));
    EXPECT_EQ(plain.path(), "/hls/video-1/stream.m3u8");

    // An id from a peer must not add segments, a query or a fragment.
    const QUrl odd(QString::fromStdString(localCacheIdentity("../a/b?c#d")));
    // Asks for the encoded form because the default path() decodes: %2F would show as a slash and
    // hide whether the id had stayed one segment.
    EXPECT_EQ(odd.path(QUrl::FullyEncoded), "/hls/..%2Fa%2Fb%3Fc%23d/stream.m3u8");
    EXPECT_TRUE(odd.query().isEmpty());
    EXPECT_TRUE(odd.fragment().isEmpty());
}

// Query and fragment of the URL are dropped, and so is the path of the base. An escape such as %20
// must survive unchanged, and an explicit port 80 stays written out. A base without scheme and
// host, as in the last three rows, returns the URL as it was.
TEST(RebaseRecorderUrl, TakesSchemeHostAndPortFromTheBaseAndKeepsThePath)
{
    struct Row
    {
        const char *url;
        const char *base;
        const char *expected;
    };
    const Row rows[] = {
        {"http://10.0.0.5:8080/hls/rec-1/stream.m3u8?token=x#t", "https://box.local:9443",
         "https://box.local:9443/hls/rec-1/stream.m3u8"},
        {"http://10.0.0.5/hls/a%20b/stream.m3u8", "http://192.168.8.1:80/ignored/path",
         "http://192.168.8.1:80/hls/a%20b/stream.m3u8"},
        {"http://10.0.0.5:8080/hls/rec-1/stream.m3u8", "not a url",
         "http://10.0.0.5:8080/hls/rec-1/stream.m3u8"},
        {"http://10.0.0.5:8080/hls/rec-1/stream.m3u8", "/only/a/path",
         "http://10.0.0.5:8080/hls/rec-1/stream.m3u8"},
        {"http://10.0.0.5:8080/hls/rec-1/stream.m3u8", "",
         "http://10.0.0.5:8080/hls/rec-1/stream.m3u8"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.base);
        EXPECT_EQ(rebaseRecorderUrl(row.url, row.base), row.expected);
    }
}

TEST(SessionPlaybackResolutionText, ShowsHostsAndNeverTheSignedQuery)
{
    // A finished recording on a reachable box with both URLs fills the selected URL and the
    // failover list, so hosts are printed in every place where a URL can appear. The last four
    // values are not read by inputsOf().
    ResolverCase c{"",
                   false,
                   true,
                   false,
                   true,
                   true,
                   false,
                   false,
                   milliseconds{fresh},
                   SessionPlaybackMode::VodLocal,
                   "recorder",
                   true,
                   ""};
    const auto text = sessionPlaybackResolutionText(resolveSessionPlayback(inputsOf(c)));
    EXPECT_EQ(text,
              "SessionPlaybackResolution(sessionId: session_abc, mediaId: video-1, isRecording: "
              "false, recorderReachable: true, hasLocalSnapshot: false, recorderHlsUrl: "
              "192.168.8.20:8080, cloudUrl: cdn.example.test, mode: vodLocal, selectedUrl: "
              "192.168.8.20:8080, failoverUrls: [cdn.example.test], reason: vodLocal: recording "
              "stopped, decidedAtMs: 1700000000123)");
    // Stands apart from the full comparison, so the signature stays forbidden even when the
    // expected text is rewritten.
    EXPECT_EQ(text.find("secret123"), std::string::npos);
    // A missing URL and a present one without a host print differently, which keeps the two cases
    // apart in a log.
    EXPECT_EQ(urlHostText(std::nullopt), "null");
    EXPECT_EQ(urlHostText(std::string{"no host here"}), "<no host>");
}
