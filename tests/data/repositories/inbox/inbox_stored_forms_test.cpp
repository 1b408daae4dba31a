/*
 * Pins down the JSON text that inbox rows hold for videos and events, along with the status words
 * and the session key stored beside them. The writing tests go in a circle: a writer turns domain
 * values into text, the parsed text shows which keys are present, and the reader turns the text
 * back into values. The lenient reading tests start from hand-written text instead, to separate
 * input that is tolerated from input that fails. No test needs a database or leaves state for
 * another.
 */
#include "data/repositories/inbox/inbox_stored_forms.h"

#include "core/time/iso_time.h"
#include "domain/features/sharing/imported_session.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;
using std::chrono::system_clock;

// Unwraps the parse result unchecked, so pass literals that are known to parse.
system_clock::time_point storedFormAt(const char *text)
{
    return parseIsoTime(text).value().time;
}

TEST(InboxStoredForms, ShareVideosKeepTheirDurationRoundedAndStartAtTheEpochWithoutATime)
{
    struct Case
    {
        std::optional<std::int64_t> durationMs;
        std::optional<std::int64_t> storedSeconds;
    };
    // Milliseconds become whole seconds with halves rounded up: 2500 gives 3, 2499 gives 2 and 500
    // gives 1.
    for (const auto &[durationMs, storedSeconds] :
         {Case{2500, 3}, Case{2499, 2}, Case{500, 1}, Case{std::nullopt, std::nullopt}}) {
        // In the trace, -1 stands for the case without a duration.
        SCOPED_TRACE(durationMs.value_or(-1));
        SharedSessionVideo video;
        video.id = "v1";
        video.durationMs = durationMs;
        const auto stored = Json::parse(InboxStoredForms::videosFromShare({video}));
        // Has to stop the test on failure: the lines below index a const JSON value, which is
        // undefined for a missing element.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]["startedAt"], "1970-01-01T00:00:00.000Z");
        // An unknown duration leaves the key out altogether, so it can't be mistaken for a video
        // of zero seconds.
        EXPECT_EQ(stored[0].contains("durationSeconds"), storedSeconds.has_value());
        EXPECT_FALSE(stored[0].contains("cameraName"));
        const auto read = InboxStoredForms::readVideos(stored.dump());
        ASSERT_TRUE(read) << read.failure().toString();
        EXPECT_EQ(read->front().durationSeconds, storedSeconds);
        EXPECT_EQ(read->front().startedAt, system_clock::time_point{});
        // The cloud's state "uploading" is one of the inbox's own.
        EXPECT_EQ(read->front().status, ImportedSessionVideoStatus::Uploading);
    }
}

TEST(InboxStoredForms, ReadsLenientlyWhereARowCanStillBeShownAndFailsWhereItIsBroken)
{
    struct Case
    {
        const char *stored;
        bool reads;
        std::size_t videos;
    };
    // Blank text counts as an empty list. An element that isn't an object is skipped, and an
    // unknown status still yields a video. A root that isn't a list, truncated JSON or a member of
    // the wrong type fails the whole read, even if just one element is affected.
    for (const auto &[stored, reads, videos] : {
             Case{"", true, 0},
             Case{"   \n ", true, 0},
             Case{"[]", true, 0},
             Case{R"([7, {"id": "only"}])", true, 1},
             Case{R"([{"status": "exploded"}, {"status": "purged"}])", true, 2},
             Case{R"({"id": "not a list"})", false, 0},
             Case{"[{", false, 0},
             Case{R"([{"hlsUrl": 12}])", false, 0},
         }) {
        SCOPED_TRACE(stored);
        const auto read = InboxStoredForms::readVideos(stored);
        ASSERT_EQ(read.ok(), reads);
        if (reads)
            EXPECT_EQ(read->size(), videos);
        else
            EXPECT_EQ(read.failure().kind(), FailureKind::Decoding);
    }

    const auto one = InboxStoredForms::readVideos(R"([7, {"id": "only"}])").value();
    // The skipped 7 leaves no gap, so the object that came second is at index 0. The checks below
    // are the defaults for a video that has nothing but an id.
    EXPECT_EQ(one[0].id, "only");
    EXPECT_EQ(one[0].status, ImportedSessionVideoStatus::Pending);
    EXPECT_EQ(one[0].timelineScale, 1.0);
    EXPECT_EQ(one[0].timelineStatus, "confirmed");
    EXPECT_EQ(one[0].startedAt, storedFormAt("1970-01-01T00:00:00Z"));
    EXPECT_EQ(one[0].durationSeconds, std::nullopt);
    const auto statuses =
        InboxStoredForms::readVideos(R"([{"status": "exploded"}, {"status": "purged"}])").value();
    // An unknown word falls back to Pending, while "purged" has a value of its own.
    EXPECT_EQ(statuses[0].status, ImportedSessionVideoStatus::Pending);
    EXPECT_EQ(statuses[1].status, ImportedSessionVideoStatus::Purged);
}

TEST(InboxStoredForms, EventsWithoutAReadableTimeAreDroppedAndTheRestKeepTheirOrder)
{
    const auto read = InboxStoredForms::readEvents(R"([
        {"event_type": "start", "timestamp_utc": "2024-03-01T10:00:00Z"},
        {"event_type": "goal", "timestamp_utc": "yesterday"},
        {"timestamp_utc": "2024-03-01T10:02:00Z"},
        {"event_type": "goal", "timestamp_utc": "2024-03-01T11:03:00+01:00", "party_id": "home"},
        {"event_type": "end", "timestamp_utc": ""}
    ])");
    ASSERT_TRUE(read) << read.failure().toString();
    // Two of five survive. "yesterday" and the empty text are not times, and the third event has a
    // good time but no event_type, which drops it as well.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].eventType, "start");
    // The offset is applied on reading: 11:03 at +01:00 is 10:03 UTC.
    EXPECT_EQ((*read)[1].timestampUtc, storedFormAt("2024-03-01T10:03:00Z"));
    EXPECT_EQ((*read)[1].partyId, "home");
    EXPECT_FALSE(InboxStoredForms::readEvents(R"({"events": []})"));

    // Written and read back: the same events, in UTC.
    const auto again = InboxStoredForms::readEvents(InboxStoredForms::eventsJson(*read));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *read);
    // Writing uses UTC with milliseconds, whatever form the time was read from.
    EXPECT_EQ(Json::parse(InboxStoredForms::eventsJson(*read))[1]["timestamp_utc"],
              "2024-03-01T10:03:00.000Z");
}

TEST(InboxStoredForms, MetadataVideosCarryCameraAndMetadataUrlButNoTimeline)
{
    SessionMetadataVideo video;
    video.id = "m1";
    video.cameraName = "Tribüne";
    video.startedAt = storedFormAt("2024-03-01T10:00:00Z");
    // Already in seconds, unlike a share video's durationMs, so it must come back as 5400 without
    // a conversion.
    video.duration = 5400;
    video.status = SessionMetadataVideoStatus::Live;
    video.metadataUrl = "https://cdn.example.test/m1.json";
    const auto stored = Json::parse(InboxStoredForms::videosFromMetadata({video}));
    // Fields that the metadata doesn't supply are left out of the text, and reading fills in their
    // defaults.
    EXPECT_FALSE(stored[0].contains("timelineScale"));
    EXPECT_FALSE(stored[0].contains("hlsUrl"));
    const auto read = InboxStoredForms::readVideos(stored.dump()).value();
    EXPECT_EQ(read[0].cameraName, "Tribüne");
    EXPECT_EQ(read[0].durationSeconds, 5400);
    EXPECT_EQ(read[0].status, ImportedSessionVideoStatus::Live);
    EXPECT_EQ(read[0].metadataUrl, "https://cdn.example.test/m1.json");
    EXPECT_EQ(read[0].startedAt, video.startedAt);
}

TEST(InboxStoredForms, StatusTextsReadAsTheirValueOrTheDefault)
{
    EXPECT_EQ(importedShareStatusFromWire("terminal_failed"), ImportedShareStatus::TerminalFailed);
    EXPECT_EQ(importedShareStatusFromWire("expired"), ImportedShareStatus::Expired);
    // Matching is case-sensitive, so "Claimed" is as unknown as the empty text and both read as
    // Active.
    EXPECT_EQ(importedShareStatusFromWire("Claimed"), ImportedShareStatus::Active);
    EXPECT_EQ(importedShareStatusFromWire(""), ImportedShareStatus::Active);
    EXPECT_STREQ(importedShareStatusWire(ImportedShareStatus::TerminalFailed), "terminal_failed");
    EXPECT_EQ(importedSessionVideoStatusFromWire("ready"), ImportedSessionVideoStatus::Pending);
}

TEST(InboxStoredForms, TheShareSessionKeyIsAKnownAnswerOfThirtyCharacters)
{
    const std::string token = "share-token-known-answer-0123456789abcdefghij";
    // The expected keys are literals on purpose. Rows are looked up by this key, so a change in
    // how it is derived would leave existing rows unfound even if it were consistent with itself.
    EXPECT_EQ(shareSessionKey(token), "share_8598106c2230063f24ccf054");
    EXPECT_EQ(shareSessionKey(token), shareSessionKey(std::string(token)));
    EXPECT_EQ(shareSessionKey(""), "share_da39a3ee5e6b4b0d3255bfef");
    // The prefix "share_" has 6 characters and 24 hex digits follow, which makes 30 even for a
    // token of one character.
    EXPECT_EQ(shareSessionKey("x").size(), 30u);
    EXPECT_NE(shareSessionKey(token + "k"), shareSessionKey(token));
}

} // namespace
} // namespace zavro
