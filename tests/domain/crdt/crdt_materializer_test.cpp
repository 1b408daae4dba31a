/*
 * Builds small in-memory documents with DocumentBuilder, runs them through CrdtMaterializer and
 * pins down how raw registers become sessions, videos, scenes, actions, tags, collections, tactics
 * boards and entity settings. Three outcomes are kept apart throughout: a failed result, a
 * successful result holding no value, and a value in which unreadable keys fell back to defaults.
 * The fixture shares one materializer and a log observer, which has to be installed before a test
 * body runs so that warnings about skipped documents can be inspected. Many tests are tables whose
 * rows pair an input with the expected reading, so a new rule is usually covered by a new row.
 */
#include "domain/crdt/crdt_materializer.h"

#include "tests/domain/crdt/document_builder.h"

#include "core/time/iso_time.h"

#include "core/log/log_hub.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>

using namespace zavro;
using namespace std::chrono;
using Json = nlohmann::ordered_json;
using zavro::test::DocumentBuilder;

namespace {

// The builder's fixed creation time as a time_point. Documents without a start or timestamp
// register are expected to fall back to it. It is the same instant as 2024-03-01T10:00:00Z, which
// the scene offset arithmetic further down relies on.
const system_clock::time_point created =
    system_clock::time_point{} + milliseconds{DocumentBuilder::createdMillis};

// Keeps a copy of each record in arrival order, so that assertions can be made after the
// materializer has returned.
struct RecordingObserver : LogObserver
{
    std::vector<LogRecord> records;
    void onRecord(const LogRecord &record) override { records.push_back(record); }
};

class CrdtMaterializerTest : public testing::Test
{
protected:
    // The hub is a single shared instance, so the observer is installed for each test and taken
    // out again in TearDown. Without that removal, records logged by later tests would still reach
    // the observer of a finished one. GoogleTest builds a new fixture object per test, so the
    // record list starts out empty.
    void SetUp() override { LogHub::instance().setObserver(m_observer); }
    void TearDown() override { LogHub::instance().setObserver(nullptr); }

    // Returns the messages of warning records logged under the materializer's own key, oldest
    // first. Records from other components or at other levels are dropped, so the counts asserted
    // on the result don't depend on unrelated logging.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> texts;
        for (const auto &record : m_observer->records) {
            if (record.level == LogLevel::Warning && record.key == "CrdtMaterializer")
                texts.push_back(record.message);
        }
        return texts;
    }

    CrdtMaterializer m_materializer;
    std::shared_ptr<RecordingObserver> m_observer = std::make_shared<RecordingObserver>();
};

// Builds a video entry that is readable by itself, then lays the keys of extra over it. A test row
// therefore states just the keys it is about, and a changed result can be traced to those keys.
Json materializerVideoEntry(const std::string &id, Json extra = Json::object())
{
    Json entry{{"id", id}, {"cameraId", "cam-" + id}, {"startedAt", "2024-03-01T10:00:00Z"}};
    // update replaces keys that already exist, so extra can also spoil a base key: passing id 7
    // turns the text id into a number. It needs an object, which is why the default is an empty
    // object and not null.
    entry.update(extra);
    return entry;
}

} // namespace

TEST_F(CrdtMaterializerTest, ASessionWithoutRegistersTakesEveryDefault)
{
    // A document with nothing but its id and type still has to materialize. The start time comes
    // from the document's creation time, and 90 minutes is the duration when neither a stored
    // number nor a sport supplies one.
    const auto session =
        m_materializer.materializeSession(DocumentBuilder("session_a", "session")).value();
    EXPECT_EQ(session.id, "session_a");
    EXPECT_EQ(session.title, "");
    EXPECT_EQ(session.sessionType, SessionType::Game);
    EXPECT_EQ(session.scheduledStart, created);
    EXPECT_EQ(session.expectedDurationMinutes, 90);
    EXPECT_FALSE(session.isArchived || session.isDeleted || session.playerAccess);
    EXPECT_FALSE(session.venue);
    EXPECT_FALSE(session.pitch);
    EXPECT_TRUE(session.scenes.empty() && session.videos.empty() && session.sessionActions.empty());
}

// Each row builds one document and checks the session read from it. Session type matching is
// case-sensitive, so "Training" ends up as the default Game. The duration is taken from an integer
// register when there is one; a real 75.0 counts as missing and the sport decides, giving 40 for
// basketball. The mode slug wins over the sport slug after trimming and lower-casing, so "
// Soccer_Cup " beside basketball gives 120.
TEST_F(CrdtMaterializerTest, SessionFieldsFollowTheirReadingRules)
{
    struct Case
    {
        const char *name;
        DocumentBuilder document;
        std::function<void(const SessionV2 &)> check;
    };
    const Case cases[] = {
        {"exact session type", DocumentBuilder("s", "session").field("sessionType", "Training"),
         [](const SessionV2 &s) { EXPECT_EQ(s.sessionType, SessionType::Game); }},
        {"analysis", DocumentBuilder("s", "session").field("sessionType", "analysis"),
         [](const SessionV2 &s) { EXPECT_EQ(s.sessionType, SessionType::Analysis); }},
        {"real minutes are no integer",
         DocumentBuilder("s", "session")
             .field("expectedDurationMinutes", 75.0)
             .field("sportSlug", "basketball"),
         [](const SessionV2 &s) { EXPECT_EQ(s.expectedDurationMinutes, 40); }},
        {"sport mode slug trimmed and lower-cased",
         DocumentBuilder("s", "session")
             .field("sportModeSlug", "  Soccer_Cup ")
             .field("sportSlug", "basketball"),
         [](const SessionV2 &s) { EXPECT_EQ(s.expectedDurationMinutes, 120); }},
        {"integer minutes", DocumentBuilder("s", "session").field("expectedDurationMinutes", 75),
         [](const SessionV2 &s) { EXPECT_EQ(s.expectedDurationMinutes, 75); }},
        {"pitch without id",
         DocumentBuilder("s", "session").field("pitch", Json{{"name", "Pitch 2"}}),
         [](const SessionV2 &s) { EXPECT_FALSE(s.pitch); }},
        {"pitch with id",
         DocumentBuilder("s", "session").field("pitch", Json{{"id", "p1"}, {"name", "Pitch 2"}}),
         [](const SessionV2 &s) { EXPECT_EQ(s.locationLabel(), "Pitch 2"); }},
        {"venue of only an address",
         DocumentBuilder("s", "session").field("venueAddress", "Main Street 1"),
         [](const SessionV2 &s) {
             // An address alone is enough to create a venue, yet it does not serve as a location
             // label. An ASSERT inside this lambda leaves just the lambda, which is enough to
             // protect the line after it.
             ASSERT_TRUE(s.venue);
             EXPECT_EQ(s.locationLabel(), std::nullopt);
         }},
        {"blank opponent kept", DocumentBuilder("s", "session").field("opponentName", "   "),
         [](const SessionV2 &s) { EXPECT_EQ(s.opponentName, "   "); }},
        {"flags",
         DocumentBuilder("s", "session").flag("isArchived", true).flag("playerAccess", true),
         [](const SessionV2 &s) { EXPECT_TRUE(s.isArchived && s.playerAccess && !s.isDeleted); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = m_materializer.materializeSession(c.document);
        // Stops the test before the result is dereferenced in the check; the trace above names the
        // row that failed.
        ASSERT_TRUE(session) << session.failure().toString();
        c.check(*session);
    }
    // The same blank name is read in two ways: the materialized session keeps the three spaces,
    // while this accessor treats them as no name. Code that moves from one to the other changes
    // what a blank opponent means.
    const CrdtDocument blank = DocumentBuilder("s", "session").field("opponentName", "   ");
    EXPECT_EQ(m_materializer.sessionOpponentNameOf(blank), std::nullopt);
    // Agrees with the table above: a real number is not an expected duration, so a duration shown
    // for such a session comes from a default.
    EXPECT_FALSE(m_materializer.sessionHasExpectedDuration(
        DocumentBuilder("s", "session").field("expectedDurationMinutes", 75.0)));
    EXPECT_TRUE(m_materializer.playerAudioEnabledOf(DocumentBuilder("s", "session")));
}

// Separates keys whose wrong type fails the whole document from keys that merely lose their value.
// The title, a video's id and its timelineScale are strict, so one bad video entry is enough to
// make its session unreadable. Moving a key from one group to the other decides whether a session
// with bad data disappears or is shown with a gap.
TEST_F(CrdtMaterializerTest, StrictReadsFailTheDocumentAndLenientReadsFallBack)
{
    EXPECT_EQ(m_materializer.materializeSession(DocumentBuilder("s", "session").field("title", 7))
                  .failure()
                  .kind(),
              FailureKind::Decoding);
    EXPECT_FALSE(m_materializer.materializeSession(
        DocumentBuilder("s", "session").video("v", materializerVideoEntry("v", {{"id", 7}}))));
    EXPECT_FALSE(m_materializer.materializeSession(
        DocumentBuilder("s", "session")
            .video("v", materializerVideoEntry("v", {{"timelineScale", "2"}}))));

    // Lenient keys only lose their value.
    const auto session = m_materializer.materializeSession(
        DocumentBuilder("s", "session")
            .field("venueName", 7)
            .field("sportSlug", Json::array())
            .video("v", materializerVideoEntry(
                            "v", {{"durationMs", "7"}, {"startedAt", 12}, {"gapMs", 2.5}})));
    ASSERT_TRUE(session) << session.failure().toString();
    EXPECT_FALSE(session->venue);
    ASSERT_EQ(session->videos.size(), 1u);
    EXPECT_EQ(session->videos[0].duration, std::nullopt);
    // An unreadable video start becomes the epoch, not the document's creation time as it does for
    // a session without a start. Neither the text "7" as a duration nor the real 2.5 as a gap is
    // converted; both are left unset.
    EXPECT_EQ(session->videos[0].startedAt, system_clock::time_point{});
    EXPECT_EQ(session->videos[0].gap, std::nullopt);
}

// The first four statuses stand for a timeline that can't be used yet, so those videos are left
// out, as is the purged one. An unknown status such as "later" and a missing status both count as
// usable. Of the ten entries five remain, in the order they were added.
TEST_F(CrdtMaterializerTest, VideosOfTheSessionAreThoseNotPurgedWithAUsableTimeline)
{
    DocumentBuilder document("s", "session");
    const std::vector<std::pair<std::string, Json>> entries = {
        {"analyzing", {{"timelineStatus", "analyzing"}}},
        {"needs", {{"timelineStatus", "needs_confirmation"}}},
        {"suggested", {{"timelineStatus", "suggested"}}},
        {"failed", {{"timelineStatus", "failed"}}},
        {"not_required", {{"timelineStatus", "not_required"}}},
        {"confirmed", {{"timelineStatus", "confirmed"}}},
        {"unknown", {{"timelineStatus", "later"}}},
        {"none", Json::object()},
        {"purged", {{"storageState", "purged"}}},
        {"odd", {{"storageState", "archived"}}},
    };
    for (const auto &[id, extra] : entries)
        document.video(id, materializerVideoEntry(id, extra));
    const auto session = m_materializer.materializeSession(document).value();
    std::vector<std::string> ids;
    for (const auto &video : session.videos)
        ids.push_back(video.id);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"not_required", "confirmed", "unknown", "none", "odd"}));
    // The last video is "odd", whose storage state "archived" is not recognised. It is read as
    // Local rather than failing or being taken for purged.
    EXPECT_EQ(session.videos.back().storageState, VideoStorageState::Local);
    // The raw entries are not filtered, so all ten are returned here, including those the session
    // leaves out.
    EXPECT_EQ(m_materializer.sessionVideoEntries(document).size(), entries.size());
    EXPECT_EQ(m_materializer.purgedVideoIdsOf(document), (std::set<std::string>{"purged"}));

    // Applies the same filter as the session: the four entries before "not_required" have unusable
    // timelines and are passed over, though they were added earlier.
    const auto first = m_materializer.firstVideoOf(document).value();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, "not_required");
}

// For a cloud video the thumbnail stage comes from the named key, then from the v parameter of the
// URL, and otherwise is Official. The URL survives for a cloud video just when the stage key is
// present, while a recording keeps its URL and has no stage. Zero is treated differently by key: a
// gap of 0 becomes unset, a duration of 0 stays 0, and a timeline scale of 0 or below turns into
// 1.0.
TEST_F(CrdtMaterializerTest, VideoEntryFallbacks)
{
    struct Case
    {
        const char *name;
        Json extra;
        std::function<void(const VideoV2 &)> check;
    };
    const Case cases[] = {
        {"cloud, no stage, no v",
         {{"storageState", "cloud"}, {"thumbnailUrl", "https://t/x.jpg"}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.thumbnailStage, ThumbnailStage::Official);
             EXPECT_EQ(v.thumbnailUrl, std::nullopt);
         }},
        {"cloud, named stage",
         {{"storageState", "cloud"},
          {"thumbnailStage", "initial"},
          {"thumbnailUrl", "https://t/x.jpg"}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.thumbnailStage, ThumbnailStage::Initial);
             EXPECT_EQ(v.thumbnailUrl, "https://t/x.jpg");
         }},
        {"cloud, stage in url",
         {{"storageState", "cloud"}, {"thumbnailUrl", "https://t/x.jpg?v=session_plus_five"}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.thumbnailStage, ThumbnailStage::SessionPlusFive);
             EXPECT_EQ(v.thumbnailUrl, std::nullopt);
         }},
        {"recording keeps its url",
         {{"storageState", "recording"}, {"thumbnailUrl", "https://t/x.jpg"}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.thumbnailStage, std::nullopt);
             EXPECT_EQ(v.thumbnailUrl, "https://t/x.jpg");
         }},
        {"zero gap, zero duration",
         {{"gapMs", 0}, {"durationMs", 0}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.gap, std::nullopt);
             EXPECT_EQ(v.duration, milliseconds{0});
         }},
        {"negative duration",
         {{"durationMs", -5}},
         [](const VideoV2 &v) { EXPECT_EQ(v.duration, std::nullopt); }},
        {"zero scale refused",
         {{"timelineScale", 0}},
         [](const VideoV2 &v) { EXPECT_EQ(v.timelineScale, 1.0); }},
        {"negative scale refused",
         {{"timelineScale", -2.0}},
         [](const VideoV2 &v) { EXPECT_EQ(v.timelineScale, 1.0); }},
        {"scale kept",
         {{"timelineScale", 2}},
         [](const VideoV2 &v) { EXPECT_EQ(v.timelineScale, 2.0); }},
        {"size truncated",
         {{"width", 1920.7}, {"height", 1e30}},
         [](const VideoV2 &v) {
             // Real sizes are cut towards zero, so 1920.7 gives 1920. A height of 1e30 can't be
             // held by an integer and is left unset; converting it without a range check would be
             // undefined behaviour in C++.
             EXPECT_EQ(v.width, 1920);
             EXPECT_EQ(v.height, std::nullopt);
         }},
        {"enumerations",
         {{"timelineSource", "audio_correlation"}, {"timelineConfidence", 0.8}},
         [](const VideoV2 &v) {
             EXPECT_EQ(v.timelineSource, VideoTimelineSource::AudioCorrelation);
             EXPECT_EQ(v.timelineConfidence, 0.8);
         }},
        {"preview strip with a zero interval",
         {{"previewTimeline",
           {{"local",
             {{"version", "1"},
              {"intervalMs", 0},
              {"frameCount", 3},
              {"width", 1},
              {"height", 1},
              {"filePattern", "%d"},
              {"baseUrl", "b"}}}}}},
         [](const VideoV2 &v) { EXPECT_EQ(v.previewTimeline, std::nullopt); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the entry reader directly, without a surrounding session, so the filter on status
        // and storage state plays no part here.
        const auto video = m_materializer.materializeVideo(materializerVideoEntry("v1", c.extra));
        ASSERT_TRUE(video) << video.failure().toString();
        c.check(*video);
    }
}

// A start time without a zone was written in local time and has to be converted. The last number
// passed to field decides whether a "utc" marker applies to it: a marker at 3 covers a start at 3,
// but one at 2 is older than the start and says nothing about it.
TEST_F(CrdtMaterializerTest, LegacyLocalScheduledStartsNeedMigrationUntilAUtcMarkerCoversThem)
{
    const CrdtDocument legacy =
        DocumentBuilder("s", "session").field("scheduledStart", "2024-03-01T10:00:00", 3);
    EXPECT_TRUE(m_materializer.sessionScheduledStartNeedsUtcMigration(legacy));
    // The expected text is worked out from the time zone of the machine running the test, so the
    // assertion holds in any zone. In a zone one hour ahead of UTC, 10:00 local becomes 09:00 UTC.
    const QDateTime local(QDate(2024, 3, 1), QTime(10, 0), Qt::LocalTime);
    EXPECT_EQ(
        m_materializer.sessionScheduledStartUtcMigration(legacy),
        formatIsoTimeUtc(system_clock::time_point{} + milliseconds{local.toMSecsSinceEpoch()}));

    const CrdtDocument marked = DocumentBuilder("s", "session")
                                    .field("scheduledStart", "2024-03-01T10:00:00", 3)
                                    .field("scheduledStartFormat", "utc", 3);
    EXPECT_FALSE(m_materializer.sessionScheduledStartNeedsUtcMigration(marked));
    EXPECT_EQ(m_materializer.sessionScheduledStartUtcMigration(marked), std::nullopt);

    const CrdtDocument staleMarker = DocumentBuilder("s", "session")
                                         .field("scheduledStart", "2024-03-01T10:00:00", 3)
                                         .field("scheduledStartFormat", "utc", 2);
    EXPECT_TRUE(m_materializer.sessionScheduledStartNeedsUtcMigration(staleMarker));

    // The trailing Z already fixes the zone, so no marker is needed.
    const CrdtDocument utc =
        DocumentBuilder("s", "session").field("scheduledStart", "2024-03-01T10:00:00Z");
    EXPECT_FALSE(m_materializer.sessionScheduledStartNeedsUtcMigration(utc));
    EXPECT_EQ(m_materializer.materializeSession(utc)->scheduledStart, created);

    // Text that is no time gives no start from this accessor, and no exception or failure has to
    // be handled by the caller.
    EXPECT_EQ(m_materializer.sessionScheduledStart(
                  DocumentBuilder("s", "session").field("scheduledStart", "soon")),
              std::nullopt);
}

// materializeScene keeps missing values as unset, whereas the container row replaces them with an
// empty title and zero lengths. An unknown visibility such as "players" is read as Public in the
// scene.
TEST_F(CrdtMaterializerTest, ScenesAndContainerScenesReadTheSameDocumentDifferently)
{
    const CrdtDocument bare = DocumentBuilder("scene_1", "scene").field("visibility", "players");
    const auto scene = m_materializer.materializeScene(bare).value();
    EXPECT_EQ(scene.title, std::nullopt);
    EXPECT_EQ(scene.visibility, SceneVisibility::Public);
    EXPECT_EQ(scene.duration, std::nullopt);
    EXPECT_EQ(scene.timestamp, created);
    EXPECT_EQ(scene.entityId, "");

    const auto row =
        m_materializer.materializeContainerScene(bare, "session_1", std::nullopt).value();
    EXPECT_EQ(row.title, "");
    EXPECT_EQ(row.durationSeconds, 0.0);
    EXPECT_EQ(row.startSeconds, 0.0);
    // Without a video the row still names its session as the source, with an empty video id, and
    // starts at 0 seconds.
    EXPECT_EQ(row.videoSource, ContainerSceneVideoSource{(InSessionVideoSource{"session_1", ""})});

    VideoV2 video;
    video.id = "cam1";
    video.startedAt = created;
    video.timelineScale = 2.0;
    const CrdtDocument timed = DocumentBuilder("scene_2", "scene")
                                   .field("timestamp", "2024-03-01T10:00:10Z")
                                   .field("durationMs", 1500)
                                   .field("rating", 4)
                                   .set("tags", {"t2", "t1"});
    const auto timedRow =
        m_materializer.materializeContainerScene(timed, "session_1", video).value();
    // The scene lies 10 seconds after the video's start, and the offset is divided by the timeline
    // scale: 10 / 2.0 = 5.0. The length is converted from milliseconds but not scaled, so 1500
    // stays 1.5 seconds.
    EXPECT_EQ(timedRow.startSeconds, 5.0);
    EXPECT_EQ(timedRow.durationSeconds, 1.5);
    EXPECT_EQ(timedRow.rating, 4);
    EXPECT_EQ(timedRow.tags, (std::set<std::string>{"t1", "t2"}));
    // The accessor returns the tags in the order they were given, while the row holds them in a
    // sorted set. Use the accessor where order matters.
    EXPECT_EQ(m_materializer.sceneTagIdsOf(timed), (std::vector<std::string>{"t2", "t1"}));

    // A missing timestamp falls back to the creation time, but one that is present and unreadable
    // fails both readings. A scene's durationMs is just as strict: 1.5 is refused, unlike a
    // session's real minutes, which fall back.
    const CrdtDocument malformed =
        DocumentBuilder("scene_3", "scene").field("timestamp", "yesterday");
    EXPECT_FALSE(m_materializer.materializeScene(malformed));
    EXPECT_FALSE(m_materializer.materializeContainerScene(malformed, "s", std::nullopt));
    EXPECT_FALSE(m_materializer.materializeScene(
        DocumentBuilder("scene_4", "scene").field("durationMs", 1.5)));
}

// Metadata that is not a map, whether a list or plain text, is read as empty and doesn't cost the
// action. With no times stored, start and end coincide, so the duration is 0. An eventType of the
// wrong type does fail the document.
TEST_F(CrdtMaterializerTest, SessionActionDefaults)
{
    const auto action =
        m_materializer
            .materializeSessionAction(
                DocumentBuilder("sa_1", "session_action").field("metadata", Json::array({1})))
            .value();
    EXPECT_EQ(action.eventType, "");
    EXPECT_TRUE(action.metadata.empty());
    EXPECT_EQ(action.schemaVersion, 1);
    EXPECT_EQ(action.startTime, created);
    EXPECT_EQ(action.duration(), milliseconds{0});

    const auto textMetadata =
        m_materializer
            .materializeSessionAction(
                DocumentBuilder("sa_2", "session_action").field("metadata", "x"))
            .value();
    EXPECT_TRUE(textMetadata.metadata.empty());
    EXPECT_FALSE(m_materializer.materializeSessionAction(
        DocumentBuilder("sa_3", "session_action").field("eventType", 3)));
}

// A broken child costs only itself, in contrast to a broken video entry, which fails its session.
// The deleted scene and the tactics board are also left out, but without a warning, since nothing
// about them was unreadable.
TEST_F(CrdtMaterializerTest, OneMalformedChildIsSkippedWithAWarningAndTheRestRemain)
{
    const std::vector<CrdtDocument> children = {
        DocumentBuilder("scene_ok", "scene").field("title", "Goal"),
        DocumentBuilder("scene_bad", "scene").field("timestamp", "not a time"),
        DocumentBuilder("scene_gone", "scene").flag("deleted", true),
        DocumentBuilder("sa_bad", "session_action").field("schemaVersion", "two"),
        DocumentBuilder("sa_ok", "session_action").field("eventType", "PERIOD_START"),
        DocumentBuilder("board", "tactics_board"),
    };
    const auto session =
        m_materializer.materializeSessionWithChildren(DocumentBuilder("s", "session"), children)
            .value();
    ASSERT_EQ(session.scenes.size(), 1u);
    EXPECT_EQ(session.scenes[0].id, "scene_ok");
    ASSERT_EQ(session.sessionActions.size(), 1u);
    EXPECT_EQ(session.sessionActions[0].uuid, "sa_ok");
    // Taken before the session list is read below, so a warning caused by that later call can't
    // change the count. The messages must contain the id of the skipped document, which is what
    // makes them useful for finding it.
    const auto logged = warnings();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("scene_bad"), std::string::npos);
    EXPECT_NE(logged[1].find("sa_bad"), std::string::npos);

    // The list follows the same policy one level up: s2 has a boolean title, which fails its
    // strict read, and s1 is still returned.
    const auto sessions = m_materializer.materializeSessionList(
        {DocumentBuilder("s1", "session"), DocumentBuilder("s2", "session").field("title", false)});
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].id, "s1");
}

// The countsForStats flag is true unless the value clearly says no. False, a numeric zero and the
// texts "0" and "FALSE" turn it off; "no", 2, a list and a missing key leave it on.
TEST_F(CrdtMaterializerTest, TagDefinitionsReadAdditiveBooleansScopesAndConditions)
{
    struct Case
    {
        Json countsForStats;
        bool counts;
    };
    const Case cases[] = {
        {"FALSE", false}, {"0", false}, {false, false},        {0, false},      {0.0, false},
        {"no", true},     {2, true},    {Json::array(), true}, {nullptr, true}, {"True", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.countsForStats.dump());
        auto document = DocumentBuilder("t", "scene_tag_definition").field("label", "Goal");
        // A null in the table stands for a key that is never written, so that row tests the
        // default and not a stored null.
        if (!c.countsForStats.is_null())
            document.field("countsForStats", c.countsForStats);
        EXPECT_EQ(m_materializer.materializeSceneTagDefinition(document).value()->countsForStats,
                  c.counts);
    }
    const auto definition =
        m_materializer
            .materializeSceneTagDefinition(DocumentBuilder("t", "scene_tag_definition")
                                               .field("label", "Goal")
                                               .field("scope", "private_")
                                               .field("conditionType", "AND"))
            .value();
    // Scope and condition names are matched exactly. "private_" with its underscore is Private,
    // while "Private" is unknown and becomes Entity; likewise the upper-case "AND" is not
    // recognised and gives Or.
    EXPECT_EQ(definition->scope, TagDefinitionScope::Private);
    EXPECT_EQ(definition->conditionType, FilterConditionType::Or);
    EXPECT_EQ(m_materializer
                  .materializeSceneTagDefinition(DocumentBuilder("t", "scene_tag_definition")
                                                     .field("label", "G")
                                                     .field("scope", "Private"))
                  .value()
                  ->scope,
              TagDefinitionScope::Entity);
    // A definition without a label is a success that holds no value, so callers have to check the
    // optional as well as the result.
    EXPECT_EQ(
        m_materializer.materializeSceneTagDefinition(DocumentBuilder("t", "scene_tag_definition"))
            .value(),
        std::nullopt);

    const auto category =
        m_materializer
            .materializeTagCategory(DocumentBuilder("c", "tag_category").field("label", "Attack"))
            .value();
    EXPECT_EQ(category->color, "#9E9E9E");
    // The sort order of a category is a strict integer: even 1.0 fails the document. Tactics
    // boards are more tolerant and cut a real sort index down.
    EXPECT_FALSE(m_materializer.materializeTagCategory(
        DocumentBuilder("c", "tag_category").field("label", "A").field("sortOrder", 1.0)));
}

// The type of a materialized collection comes from the "type" key. A value under "collectionType"
// is still returned by collectionTypeStringOf but leaves the collection Static, so the two can
// disagree for one document.
TEST_F(CrdtMaterializerTest, CollectionsReadTheirTypeSceneIdsAndCriteria)
{
    const CrdtDocument legacyType = DocumentBuilder("col", "collection")
                                        .field("title", "Best")
                                        .field("collectionType", "dynamic");
    const auto collection = m_materializer.materializeCollection(legacyType).value();
    EXPECT_EQ(collection->type, CollectionType::Static);
    EXPECT_EQ(m_materializer.collectionTypeStringOf(legacyType).value(), "dynamic");
    // Missing scene ids are unset in the collection but an empty list from the accessor, so only
    // the collection can tell "not stored" from "none".
    EXPECT_EQ(collection->sceneIds, std::nullopt);
    EXPECT_TRUE(m_materializer.collectionStaticSceneIds(legacyType).empty());

    // Criteria that cannot be read leave the collection listed, dynamic, without criteria.
    for (const char *unreadable :
         {"{not json", "[1,2]", R"({"tags":"t1"})", R"({"rosterSlotIds":{"a":1}})",
          R"({"sessionIds":7})", R"({"entityId":7})", R"({"dateFrom":"soon"})",
          R"({"dateTo":false})", R"({"tags":["t1"],"dateFrom":3})"}) {
        SCOPED_TRACE(unreadable);
        // The criteria are stored as JSON text inside one register. The inputs cover text that
        // doesn't parse, a list in place of an object, and keys with a wrong type or an unreadable
        // date. In the last one the tags are fine, but the bad dateFrom discards the criteria as a
        // whole, so a partly read filter can't match more scenes than was intended.
        const auto read =
            m_materializer.materializeCollection(DocumentBuilder("col", "collection")
                                                     .field("title", "Best")
                                                     .field("type", "dynamic")
                                                     .field("filterCriteria", unreadable));
        // Two layers are checked in turn: first that reading succeeded, then that it produced a
        // collection. Reading on without either would touch a value that isn't there.
        ASSERT_TRUE(read);
        ASSERT_TRUE(read.value());
        EXPECT_EQ(read.value()->title, "Best");
        EXPECT_EQ(read.value()->type, CollectionType::Dynamic);
        EXPECT_EQ(read.value()->filterCriteria, std::nullopt);
    }
    // Null is the same as a missing key.
    const auto nulls = m_materializer.materializeCollection(
        DocumentBuilder("col", "collection")
            .field("title", "Best")
            .field("filterCriteria",
                   R"({"tags":null,"rosterSlotIds":["r1","r2"],"entityId":null,"dateTo":null})"));
    ASSERT_TRUE(nulls && *nulls);
    // Only the roster slots are set here, so the comparison also proves that the keys holding null
    // stayed unset instead of becoming empty lists.
    FilterCriteria expected;
    expected.rosterSlotIds = std::vector<std::string>{"r1", "r2"};
    EXPECT_EQ((*nulls)->filterCriteria, expected);
    EXPECT_EQ(m_materializer.materializeCollection(DocumentBuilder("col", "collection")).value(),
              std::nullopt);
}

// A board with an empty parent is skipped as a success without a value, because it can't be
// assigned to a session.
TEST_F(CrdtMaterializerTest, TacticsBoardsNeedASessionAndReadTheirLayout)
{
    EXPECT_EQ(
        m_materializer.materializeTacticsBoard(DocumentBuilder("b", "tactics_board").parent(""))
            .value(),
        std::nullopt);
    const CrdtDocument board =
        DocumentBuilder("b", "tactics_board")
            .parent("session_1")
            .field("sortIndex", 2.9)
            .field("backgroundRef", "")
            .field("layout", Json::array({Json{{"id", "f1"},
                                               {"x", 1.5},
                                               {"y", "0.25"},
                                               {"kind", "ball"},
                                               {"number", 7.8}},
                                          Json{{"id", ""}, {"x", 0}, {"y", 0}},
                                          Json{{"id", "f3"}, {"x", 0.5}}, Json("not a map")}));
    const auto read = m_materializer.materializeTacticsBoard(board).value();
    ASSERT_TRUE(read);
    // Real numbers are cut, not rounded: 2.9 becomes 2, and the figure number 7.8 becomes 7.
    EXPECT_EQ(read->sortIndex, 2);
    EXPECT_EQ(read->backgroundRef, std::nullopt);
    ASSERT_EQ(read->figures.size(), 1u);
    // Coordinates are limited to 1.0 at the top, so x 1.5 becomes 1.0, and numeric text is
    // accepted, so "0.25" is read as 0.25. The other elements are dropped because of an empty id,
    // a missing y and not being a map.
    EXPECT_EQ(read->figures[0], (TacticsFigure{"f1", TacticsFigureKind::Ball, 1.0, 0.25,
                                               std::nullopt, std::nullopt, 7}));
    // Unlike a coordinate, the sort index doesn't accept numeric text: "2" gives the default 0.
    EXPECT_EQ(m_materializer
                  .materializeTacticsBoard(
                      DocumentBuilder("b", "tactics_board").parent("s").field("sortIndex", "2"))
                  .value()
                  ->sortIndex,
              0);
    // A coordinate that is text but no number leaves out its figure, not the board.
    const auto textX = m_materializer.materializeTacticsBoard(
        DocumentBuilder("b", "tactics_board")
            .parent("s")
            .field("layout", Json::array({Json{{"id", "f"}, {"x", "left"}, {"y", 0}},
                                          Json{{"id", "g"}, {"x", 0.1}, {"y", 0.2}}})));
    ASSERT_TRUE(textX.ok());
    const auto &textBoard = textX.value();
    ASSERT_TRUE(textBoard);
    ASSERT_EQ(textBoard->figures.size(), 1u);
    EXPECT_EQ(textBoard->figures[0].id, "g");
}

// Lists in the entity are read element by element, so an unusable element is left out while its
// neighbours stay. A register that is no list at all, like the backgrounds here, gives an empty
// result.
TEST_F(CrdtMaterializerTest, EntityConfigurationSkipsMalformedElementsAndSorts)
{
    const CrdtDocument entity =
        DocumentBuilder("team", "entity")
            .field("sportSlug", "")
            .field("sport_slug", "soccer")
            .field("enabledSportModes", Json::array({Json{{"id", "m1"},
                                                          {"slug", "soccer_cup"},
                                                          {"isDefault", "true"},
                                                          {"name", {{"de", "Cup"}, {"en", 3}}}},
                                                     Json{{"slug", "no id"}}, Json(4)}))
            .field("tacticsBoardDefaults",
                   Json::array({Json{{"slug", "b"}, {"sortIndex", 2}},
                                Json{{"slug", "a"}, {"sortIndex", 1.7}}, Json{{"slug", ""}}}))
            .field("tacticsBackgrounds", "not a list");
    // An empty sportSlug still counts as present and hides the older spelling sport_slug, so the
    // result is unset rather than "soccer". The fallback applies when the first key is missing, as
    // the last assertion shows.
    EXPECT_EQ(m_materializer.entitySportSlugOf(entity), std::nullopt);
    const auto modes = m_materializer.entityEnabledSportModesOf(entity);
    ASSERT_EQ(modes.size(), 1u);
    // The text "true" is not a boolean, so isDefault stays false. Of the name translations the
    // numeric one is dropped and the German one kept.
    EXPECT_EQ(modes[0], (SportTemplateOption{"m1", "soccer_cup", {{"de", "Cup"}}, false}));
    const auto defaults = m_materializer.entityTacticsDefaultsOf(entity);
    // The entry with an empty slug is gone, and the rest are ordered by sort index: "a" with 1.7
    // comes before "b" with 2, though it was stored after it.
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].slug, "a");
    EXPECT_EQ(defaults[1].slug, "b");
    EXPECT_TRUE(m_materializer.entityTacticsBackgroundsOf(entity).empty());
    EXPECT_EQ(m_materializer.entitySportSlugOf(
                  DocumentBuilder("team", "entity").field("sport_slug", "soccer")),
              "soccer");
}
