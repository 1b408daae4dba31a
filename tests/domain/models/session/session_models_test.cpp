/*
 * Checks the session models by building plain values in place and comparing what parsers and
 * derived getters return. The wire parsers come first and treat an unknown word in three ways: a
 * default value, an empty optional, or an object that carries a failure. Media, SessionV2 and
 * VideoV2 objects are then changed field by field, so a later expectation depends on the
 * assignments above it.
 */
#include "domain/models/session/media.h"
#include "domain/models/session/session.h"
#include "domain/models/session/session_enums.h"
#include "domain/models/session/session_v2.h"
#include "domain/models/session/video_v2.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(SessionEnums, ReadTheirWireWordsAndFallBackAsDefined)
{
    // Matching is case-sensitive: "Training" with a capital is not recognised and ends up at the
    // same default, Game, as a missing word.
    EXPECT_EQ(sessionTypeFromWire("training"), SessionType::Training);
    EXPECT_EQ(sessionTypeFromWire("analysis"), SessionType::Analysis);
    EXPECT_EQ(sessionTypeFromWire("Training"), SessionType::Game);
    EXPECT_EQ(sessionTypeFromWire(std::nullopt), SessionType::Game);

    EXPECT_EQ(videoStorageStateFromWire("purged"), VideoStorageState::Purged);
    EXPECT_EQ(videoStorageStateFromWire("both"), VideoStorageState::Both);
    EXPECT_EQ(videoStorageStateFromWire("archived"), VideoStorageState::Local);
    EXPECT_EQ(videoStorageStateFromWire(std::nullopt), VideoStorageState::Local);

    // There is no default here. The wire word is in snake case, and the camel case spelling gives
    // an empty optional instead of some stage.
    EXPECT_EQ(thumbnailStageFromWire("session_plus_five"), ThumbnailStage::SessionPlusFive);
    EXPECT_EQ(thumbnailStageFromWire("sessionPlusFive"), std::nullopt);

    // The last two rows pin the default: an unknown word and a missing word both read as
    // Confirmed, not as one of the unfinished states.
    for (const auto &[word, status] :
         std::vector<std::pair<std::optional<std::string>, VideoTimelineStatus>>{
             {"not_required", VideoTimelineStatus::NotRequired},
             {"analyzing", VideoTimelineStatus::Analyzing},
             {"needs_confirmation", VideoTimelineStatus::NeedsConfirmation},
             {"suggested", VideoTimelineStatus::Suggested},
             {"failed", VideoTimelineStatus::Failed},
             {"confirmed", VideoTimelineStatus::Confirmed},
             {"whatever", VideoTimelineStatus::Confirmed},
             {std::nullopt, VideoTimelineStatus::Confirmed}}) {
        // "none" is used just for the trace label; the parser below still receives the empty
        // optional.
        SCOPED_TRACE(word.value_or("none"));
        EXPECT_EQ(videoTimelineStatusFromWire(word), status);
    }
    EXPECT_EQ(videoTimelineSourceFromWire("hls_program_date_time"),
              VideoTimelineSource::HlsProgramDateTime);
    EXPECT_EQ(videoTimelineSourceFromWire("manual"), std::nullopt);

    // Playback modes use camel case on the wire, unlike the thumbnail stages, so the snake case
    // spelling is a Decoding failure that the caller has to handle.
    EXPECT_EQ(sessionPlaybackModeFromWire("vodCloud").value(), SessionPlaybackMode::VodCloud);
    EXPECT_EQ(sessionPlaybackModeFromWire("vod_cloud").failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(mediaSourceFromWire("recorder").value(), MediaSource::Recorder);
    EXPECT_FALSE(mediaSourceFromWire("box"));
    // The name is a C string, so EXPECT_STREQ compares the characters where EXPECT_EQ would
    // compare pointers.
    EXPECT_STREQ(sessionPlaybackModeName(SessionPlaybackMode::VodLocal), "vodLocal");
}

TEST(Media, RequiresTheRecorderOnlyWhenNothingButTheBoxCanPlayIt)
{
    Media media;
    EXPECT_TRUE(media.requiresRecorder()); // no format
    media.format =
        MediaFormat{"HlsH264", "http://127.0.0.1:1/v.m3u8", {}, std::nullopt, std::nullopt};
    EXPECT_FALSE(media.requiresRecorder());
    // An empty list of remote URLs gave false above. A list whose sole entry comes from the
    // recorder turns the answer to true.
    media.format->remoteUrls = {{"http://box/a.m3u8", MediaSource::Recorder}};
    EXPECT_TRUE(media.requiresRecorder());
    // The recorder entry stays in the list, so one server entry beside it is enough to make the
    // recorder optional again.
    media.format->remoteUrls.push_back({"https://cloud/a.m3u8", MediaSource::Server});
    EXPECT_FALSE(media.requiresRecorder());
}

TEST(RemoteUrl, RootUrlDropsTheLastPathSegment)
{
    // The query goes together with the last segment, and the trailing slash stays. The inner
    // parentheses keep the commas of the braced initialiser from splitting the macro arguments.
    EXPECT_EQ(
        (RemoteUrl{"https://cdn.example/a/b/index.m3u8?token=x", MediaSource::Server}.rootUrl()),
        "https://cdn.example/a/b/");
    EXPECT_EQ((RemoteUrl{"https://cdn.example", MediaSource::Server}.rootUrl()),
              "https://cdn.example/");
}

TEST(SessionV2, LocationLabelPrefersThePitchNameThenTheVenueLabel)
{
    // An address alone makes no label, which is why the session below has no location until a
    // pitch is set.
    const SessionVenue addressOnly{std::nullopt, "Main Street 1", std::nullopt};
    EXPECT_EQ(addressOnly.displayLabel(), std::nullopt);
    EXPECT_EQ((SessionVenue{"Arena", std::nullopt, "Bern"}.displayLabel()), "Arena, Bern");
    EXPECT_EQ((SessionVenue{"", std::nullopt, "Bern"}.displayLabel()), "Bern");

    SessionV2 session;
    session.venue = addressOnly;
    EXPECT_EQ(session.locationLabel(), std::nullopt);
    session.pitch = SessionPitch{"Pitch 2"};
    EXPECT_EQ(session.locationLabel(), "Pitch 2");
    // A pitch without a name must not block the fallback, so the label comes from the venue again.
    session.pitch = SessionPitch{std::nullopt};
    session.venue = SessionVenue{"Arena", std::nullopt, std::nullopt};
    EXPECT_EQ(session.locationLabel(), "Arena");
}

TEST(VideoV2, ThumbnailCacheKeyNamesTheStageWireWord)
{
    VideoV2 video;
    video.id = "cam1";
    EXPECT_EQ(video.thumbnailCacheKey(), std::nullopt);
    // The stage is part of the key, so a picture cached for one stage is not found under another.
    // Without a stage there is no key at all.
    video.thumbnailStage = ThumbnailStage::SessionPlusFive;
    EXPECT_EQ(video.thumbnailCacheKey(), "cam1:session_plus_five");
}

TEST(Session, AvailableSceneTagsLeaveOutSessionAndOpponentCategories)
{
    const auto tag = [](std::string id, std::string category, bool taggable,
                        std::optional<std::string> type) {
        return Tag{id, id, TagCategory{category, category, 0, taggable, type}, std::nullopt};
    };
    Session session;
    // One tag for each reason to be left out: "s" has the category Session, "o" the type
    // custom-opponent, and "h" is not taggable. "a" without a type and "d" with the type custom
    // remain, in list order.
    session.availableTags = {
        tag("a", "Attack", true, std::nullopt), tag("s", "Session", true, std::nullopt),
        tag("o", "Opp", true, "custom-opponent"), tag("h", "Hidden", false, std::nullopt),
        tag("d", "Defence", true, "custom")};
    std::vector<std::string> ids;
    for (const auto &t : session.availableSceneTags())
        ids.push_back(t.uuid);
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "d"}));
}
