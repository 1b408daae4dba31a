/*
 * Checks the map form in which presentation snapshots travel between the main instance and its
 * mirror. Two sample snapshots, one bound to a playback handle and one not, are written to maps,
 * and small edits then break or vary single entries. One table covers what makes a map
 * unacceptable, another the values that fall back to a default without a rejection. The remaining
 * tests cover the round trip, the rewriting to a playback endpoint, the signature and the method
 * call wrapper.
 */
#include "app/features/presentation/presentation_snapshot.h"

#include "app/shared/channels/method_channel.h"
#include "core/time/iso_time.h"

#include <gtest/gtest.h>

#include <QVariantList>

#include <cmath>
#include <functional>
#include <limits>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

const auto snapshotSentAt = std::chrono::system_clock::time_point{1'700'000'000'000ms};
// The segment after the version is the handle, "h1", and has to match the handle that the bound
// snapshot names.
const std::string boundUrl = "http://127.0.0.1:8249/playback/v1/h1/t1/archive/manifest.m3u8";

// A snapshot without handle or generation, free to use outside addresses and request headers. Its
// speed, mode, border flag and timeline scale differ from the reading defaults, so an entry lost
// on the way shows up as a difference.
PresentationSnapshot unboundSnapshot()
{
    PresentationSnapshot snapshot;
    snapshot.video.id = "video-1";
    snapshot.video.size = {1920, 1080};
    snapshot.video.vodUrl = "https://cloud.example/v/video-1.m3u8?sig=abc";
    snapshot.video.liveUrl = "http://192.168.4.1/live/video-1.m3u8";
    snapshot.video.requestHeaders = {{"Authorization", "Bearer t"}, {"X-Box", "1"}};
    snapshot.video.startTime = snapshotSentAt - 3600s;
    snapshot.video.timelineScale = 1.5;
    snapshot.video.latency = 800ms;
    snapshot.position = 12'345ms;
    snapshot.isPlaying = true;
    snapshot.playbackSpeed = 0.5;
    snapshot.viewport.transformation = {12.5, -4, 2.25};
    snapshot.viewport.mode = ViewMode::Autozoom;
    snapshot.viewport.allowBorders = false;
    snapshot.viewport.contentSize = {640, 360};
    snapshot.viewport.maxRotation = 0.3;
    return snapshot;
}

// The same snapshot tied to a handle: the address runs over the local playback route, and the live
// address and the headers are gone. The handle and the generation together make it bound.
PresentationSnapshot boundSnapshot()
{
    auto snapshot = unboundSnapshot();
    snapshot.video.vodUrl = boundUrl;
    snapshot.video.liveUrl.reset();
    snapshot.video.requestHeaders.clear();
    snapshot.playbackHandleId = "h1";
    snapshot.endpointGeneration = 3;
    return snapshot;
}

// A function and not a constant, so that the case tables can refer to it by pointer and each case
// edits a fresh map.
QVariantMap boundWire()
{
    return PresentationSnapshotEnvelope::wire(boundSnapshot(), 7, snapshotSentAt);
}

QVariantMap unboundWire()
{
    return PresentationSnapshotEnvelope::wire(unboundSnapshot(), 7, snapshotSentAt);
}

// Changes one entry of the "video" map.
void setVideo(QVariantMap &map, const QString &key, const QVariant &value)
{
    // The inner map comes out as a copy, so the change takes effect only once the copy is inserted
    // again at the end. An invalid value removes the entry, while an empty string is valid and
    // stays as an empty entry.
    auto video = map.value("video").toMap();
    if (value.isValid())
        video.insert(key, value);
    else
        video.remove(key);
    map.insert("video", video);
}

// Works on the "viewport" map by the same rule: an invalid value stands for a missing entry.
void setViewport(QVariantMap &map, const QString &key, const QVariant &value)
{
    auto viewport = map.value("viewport").toMap();
    if (value.isValid())
        viewport.insert(key, value);
    else
        viewport.remove(key);
    map.insert("viewport", viewport);
}

using Edit = std::function<void(QVariantMap &)>;

} // namespace

TEST(PresentationSnapshotEnvelope, AcceptsOnlyCompleteSnapshotsAndHandleBoundOnesOnTheirHandle)
{
    struct Case
    {
        const char *name;
        QVariantMap (*base)();
        Edit edit;
        bool accepted;
    };
    // Makes an edit that replaces the recorded address. The edit keeps only the pointer, which is
    // enough because the cases pass string literals.
    const auto url = [](const char *text) {
        return [text](QVariantMap &m) { setVideo(m, "url", QString::fromUtf8(text)); };
    };
    // The v1 kind must not name a handle. The v2 kind needs a handle and a generation of at least
    // 0, and its addresses must use http on a loopback host, with a path that starts with the
    // playback route and that same handle and goes on beyond it. Each rejected case breaks one of
    // these rules or one that holds for both kinds: a known kind, a video map, a non-empty text id
    // and at least one address.
    const Case cases[] = {
        {"bound as sent", boundWire, [](QVariantMap &) {}, true},
        {"unbound as sent", unboundWire, [](QVariantMap &) {}, true},
        {"no kind", unboundWire, [](QVariantMap &m) { m.remove("kind"); }, false},
        {"unknown kind", unboundWire, [](QVariantMap &m) { m["kind"] = "presentation_state_v3"; },
         false},
        {"video not a map", unboundWire, [](QVariantMap &m) { m["video"] = "video-1"; }, false},
        {"empty id", unboundWire, [](QVariantMap &m) { setVideo(m, "id", QString()); }, false},
        {"numeric id", unboundWire, [](QVariantMap &m) { setVideo(m, "id", 5); }, false},
        {"neither URL", unboundWire,
         [](QVariantMap &m) {
             // Removes one address and empties the other: an empty live address counts as none, so
             // no source is left.
             setVideo(m, "url", QVariant());
             setVideo(m, "liveStreamUrl", QString());
         },
         false},
        {"only a live URL", unboundWire, [](QVariantMap &m) { setVideo(m, "url", QVariant()); },
         true},
        {"v1 naming a handle", unboundWire, [](QVariantMap &m) { m["playbackHandleId"] = "h1"; },
         false},
        {"v2 without generation", boundWire, [](QVariantMap &m) { m.remove("endpointGeneration"); },
         false},
        {"v2 with generation -1", boundWire, [](QVariantMap &m) { m["endpointGeneration"] = -1; },
         false},
        {"v2 with generation 0", boundWire, [](QVariantMap &m) { m["endpointGeneration"] = 0; },
         true},
        {"v2 without handle", boundWire, [](QVariantMap &m) { m.remove("playbackHandleId"); },
         false},
        {"bound on a LAN address", boundWire,
         url("http://192.168.1.5:8249/playback/v1/h1/t1/archive/manifest.m3u8"), false},
        {"bound over https", boundWire,
         url("https://127.0.0.1:8249/playback/v1/h1/t1/archive/manifest.m3u8"), false},
        {"bound on another handle", boundWire,
         url("http://127.0.0.1:8249/playback/v1/h2/t1/archive/manifest.m3u8"), false},
        {"bound on localhost", boundWire,
         url("http://localhost:8249/playback/v1/h1/t1/archive/manifest.m3u8"), true},
        {"bound on ::1", boundWire, url("http://[::1]:8249/playback/v1/h1/t1/manifest.m3u8"), true},
        {"bound with three segments", boundWire, url("http://127.0.0.1:8249/playback/v1/h1"),
         false},
        {"bound outside the playback routes", boundWire,
         url("http://127.0.0.1:8249/legacy/v1/h1/t1/manifest.m3u8"), false},
        {"bound leaving its handle by dot segments", boundWire,
         url("http://127.0.0.1:8249/playback/v1/h1/../../../etc/passwd"), false},
        {"bound with a bad live URL", boundWire,
         [](QVariantMap &m) { setVideo(m, "liveStreamUrl", "http://10.0.0.2/playback/v1/h1/t/x"); },
         false},
    };
    // Each case starts from its own new map, so an edit cannot leak into the next one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto map = c.base();
        c.edit(map);
        EXPECT_EQ(PresentationSnapshotEnvelope::fromMap(map).has_value(), c.accepted);
    }
}

TEST(PresentationSnapshotEnvelope, ReadsEveryValueByItsRuleAndFallsBackOnTheRest)
{
    struct Case
    {
        const char *name;
        QVariantMap (*base)();
        Edit edit;
        std::function<bool(const PresentationSnapshotEnvelope &)> holds;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // A wrong type is never converted: "2" is no speed and "1500" no position. The two flags fall
    // back in opposite directions, since isPlaying needs a real true and allowBorders gives way
    // only to a real false. Real numbers round to the nearest whole, 1500.6 to 1501 and 7.5 to 8.
    // The start time 23:13:20 at +01:00 is 22:13:20 UTC, the same instant as the send time.
    const Case cases[] = {
        {"isPlaying as text is not playing", unboundWire,
         [](QVariantMap &m) { m["isPlaying"] = "true"; },
         [](const auto &e) { return !e.snapshot.isPlaying; }},
        {"allowBorders missing allows", unboundWire,
         [](QVariantMap &m) { setViewport(m, "allowBorders", QVariant()); },
         [](const auto &e) { return e.snapshot.viewport.allowBorders; }},
        {"allowBorders as text allows", unboundWire,
         [](QVariantMap &m) { setViewport(m, "allowBorders", "false"); },
         [](const auto &e) { return e.snapshot.viewport.allowBorders; }},
        {"an unknown mode is free", unboundWire,
         [](QVariantMap &m) { setViewport(m, "mode", "zoom"); },
         [](const auto &e) { return e.snapshot.viewport.mode == ViewMode::Free; }},
        {"constrained", unboundWire, [](QVariantMap &m) { setViewport(m, "mode", "constrained"); },
         [](const auto &e) { return e.snapshot.viewport.mode == ViewMode::Constrained; }},
        {"a viewport that is no map is the initial one", unboundWire,
         [](QVariantMap &m) {
             // A list in place of the map drops the whole viewport to its defaults, while the rest
             // of the snapshot is still accepted.
             m["viewport"] = QVariantList{1, 2};
         },
         [](const auto &e) { return e.snapshot.viewport == PresentationViewportSnapshot{}; }},
        {"no speed is 1.0", unboundWire, [](QVariantMap &m) { m.remove("playbackSpeed"); },
         [](const auto &e) { return e.snapshot.playbackSpeed == 1.0; }},
        {"a speed as text is 1.0", unboundWire, [](QVariantMap &m) { m["playbackSpeed"] = "2"; },
         [](const auto &e) { return e.snapshot.playbackSpeed == 1.0; }},
        {"a NaN speed is 1.0", unboundWire, [nan](QVariantMap &m) { m["playbackSpeed"] = nan; },
         [](const auto &e) { return e.snapshot.playbackSpeed == 1.0; }},
        {"an integer speed", unboundWire, [](QVariantMap &m) { m["playbackSpeed"] = 2; },
         [](const auto &e) { return e.snapshot.playbackSpeed == 2.0; }},
        {"a real position rounds", unboundWire, [](QVariantMap &m) { m["positionMs"] = 1500.6; },
         [](const auto &e) { return e.snapshot.position == 1501ms; }},
        {"a position as text is 0", unboundWire, [](QVariantMap &m) { m["positionMs"] = "1500"; },
         [](const auto &e) { return e.snapshot.position == 0ms; }},
        {"an infinite position is 0", unboundWire,
         [](QVariantMap &m) { m["positionMs"] = std::numeric_limits<double>::infinity(); },
         [](const auto &e) { return e.snapshot.position == 0ms; }},
        {"no timeline scale is 1.0", unboundWire,
         [](QVariantMap &m) { setVideo(m, "timelineScale", QVariant()); },
         [](const auto &e) { return e.snapshot.video.timelineScale == 1.0; }},
        {"an unreadable start time is none", unboundWire,
         [](QVariantMap &m) { setVideo(m, "startTime", "yesterday"); },
         [](const auto &e) { return !e.snapshot.video.startTime; }},
        {"a start time with an offset", unboundWire,
         [](QVariantMap &m) { setVideo(m, "startTime", "2023-11-14T23:13:20+01:00"); },
         [](const auto &e) { return e.snapshot.video.startTime == snapshotSentAt; }},
        {"headers keep their text entries", unboundWire,
         [](QVariantMap &m) {
             // The numeric header is dropped on its own; the text header next to it survives.
             setVideo(m, "httpHeaders", QVariantMap{{"A", "1"}, {"B", 2}});
         },
         [](const auto &e) {
             return e.snapshot.video.requestHeaders ==
                    std::map<std::string, std::string>{{"A", "1"}};
         }},
        {"a bound snapshot ignores headers", boundWire,
         [](QVariantMap &m) {
             // Headers do not make a bound snapshot invalid. They are left out on reading, so it
             // cannot bring any along.
             setVideo(m, "httpHeaders", QVariantMap{{"A", "1"}});
         },
         [](const auto &e) { return e.snapshot.video.requestHeaders.empty(); }},
        {"a real revision rounds", unboundWire, [](QVariantMap &m) { m["revision"] = 7.5; },
         [](const auto &e) { return e.revision == 8; }},
        {"a revision as text is 0", unboundWire, [](QVariantMap &m) { m["revision"] = "7"; },
         [](const auto &e) { return e.revision == 0; }},
        {"the send time", unboundWire, [](QVariantMap &) {},
         [](const auto &e) { return e.sentAt == snapshotSentAt; }},
        {"a NaN width is 0", unboundWire, [nan](QVariantMap &m) { setVideo(m, "width", nan); },
         [](const auto &e) { return e.snapshot.video.size.width == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto map = c.base();
        c.edit(map);
        const auto envelope = PresentationSnapshotEnvelope::fromMap(map);
        // Stops before the optional is dereferenced. These edits must lead to a default, so a
        // rejected map is a failure too.
        ASSERT_TRUE(envelope);
        EXPECT_TRUE(c.holds(*envelope));
    }
}

TEST(PresentationSnapshot, SurvivesItsOwnMapFormInBothKinds)
{
    const auto unbound = unboundSnapshot();
    // The comparison covers the whole snapshot, so a field that is written but not read, or the
    // reverse, fails here.
    EXPECT_EQ(PresentationSnapshot::fromMap(unbound.toMap()), unbound);

    const auto boundMap = boundWire();
    EXPECT_EQ(boundMap.value("kind").toString(), "presentation_state_v2");
    EXPECT_EQ(boundMap.value("revision").toLongLong(), 7);
    EXPECT_EQ(boundMap.value("sentAtMs").toLongLong(), 1'700'000'000'000);
    // The key is absent, not merely empty: a bound snapshot has no header entry in its map.
    EXPECT_FALSE(boundMap.value("video").toMap().contains("httpHeaders"));
    const auto envelope = PresentationSnapshotEnvelope::fromMap(boundMap);
    ASSERT_TRUE(envelope);
    // The envelope has to return the revision and the send time as well as the snapshot.
    EXPECT_EQ(*envelope, (PresentationSnapshotEnvelope{7, snapshotSentAt, boundSnapshot()}));

    // Only a snapshot with both a handle and a generation is bound.
    auto halfBound = unbound;
    // A handle alone is not enough. The snapshot is written as v1 and the handle is left out,
    // because a v1 map that names a handle would be refused on reading. The headers stay, as for
    // any unbound snapshot.
    halfBound.playbackHandleId = "h1";
    const auto halfMap = halfBound.toMap();
    EXPECT_STREQ(halfBound.wireKind(), "presentation_state_v1");
    EXPECT_FALSE(halfMap.contains("playbackHandleId"));
    EXPECT_TRUE(halfMap.value("video").toMap().contains("httpHeaders"));
}

TEST(PresentationSnapshot, PlaybackEndpointFormNamesTheMirrorAndItsHandle)
{
    auto snapshot = unboundSnapshot();
    // The address already belongs to handle "h9" but names the player as its consumer; the
    // conversion has to change that one query value and keep the others.
    snapshot.video.vodUrl = "http://127.0.0.1:8249/playback/v1/h9/t1/archive/manifest.m3u8"
                            "?command_generation=4&consumer=player";
    snapshot.video.liveUrl.reset();
    const auto endpoint = snapshot.withPlaybackEndpoint("h9");

    EXPECT_EQ(endpoint.video.vodUrl, "http://127.0.0.1:8249/playback/v1/h9/t1/archive/"
                                     "manifest.m3u8?command_generation=4&consumer="
                                     "presentationMirror");
    EXPECT_EQ(endpoint.video.liveUrl, std::nullopt);
    // The unbound snapshot brought two headers. They are removed because the bound form does not
    // carry any.
    EXPECT_TRUE(endpoint.video.requestHeaders.empty());
    EXPECT_EQ(endpoint.playbackHandleId, "h9");
    // With no generation set, the conversion starts at 0, the lowest value the reader accepts. The
    // command_generation=4 in the address has no influence on it.
    EXPECT_EQ(endpoint.endpointGeneration, 0);
    EXPECT_EQ(endpoint.position, snapshot.position);
    EXPECT_EQ(endpoint.viewport, snapshot.viewport);
    // Another address, handle and generation make another signature, so the converted snapshot
    // counts as a different source than the one it came from.
    EXPECT_NE(endpoint.videoSignature(), snapshot.videoSignature());

    // The mirror takes what the main instance sends.
    const auto received = PresentationSnapshotEnvelope::fromMap(
        PresentationSnapshotEnvelope::wire(endpoint, 1, snapshotSentAt));
    // Written and read again as a full envelope, which puts the converted address through the
    // checks for bound snapshots.
    ASSERT_TRUE(received);
    EXPECT_EQ(received->snapshot, endpoint);
}

TEST(PresentationSnapshot, SignatureIgnoresPlaybackStateButNotTheSource)
{
    const auto base = boundSnapshot();
    auto moved = base;
    // Position, play state, speed and viewport all change here, yet none of them may alter the
    // signature, since the source stays the same.
    moved.position = 99'000ms;
    moved.isPlaying = !base.isPlaying;
    moved.playbackSpeed = 2;
    moved.viewport = {};
    EXPECT_EQ(moved.videoSignature(), base.videoSignature());
    // The live address is missing and appears as "null"; the start time lies one hour before
    // sending and is written in UTC. Handle "h1" and generation 3 close the text.
    EXPECT_EQ(base.videoSignature(), "video-1|" + boundUrl + "|null|" +
                                         formatIsoTimeUtc(snapshotSentAt - 3600s) + "|h1|3");
}

TEST(PresentationSnapshotEnvelope, ReadsOnlyCallsWhoseArgumentsAreAMap)
{
    // The same valid map is accepted as the direct argument but refused below when wrapped in a
    // list, so the reader does not search inside other containers.
    EXPECT_TRUE(PresentationSnapshotEnvelope::fromMethodCall({"snapshot", boundWire()}));
    EXPECT_FALSE(PresentationSnapshotEnvelope::fromMethodCall({"snapshot", QVariant()}));
    EXPECT_FALSE(PresentationSnapshotEnvelope::fromMethodCall(
        {"snapshot", QVariantList{QVariant(boundWire())}}));
}
