/*
 * Runs the materialiser over JSON fixtures and compares the resulting domain objects with values
 * written out by hand. Each test loads an array of documents, checks its size, then passes single
 * documents or the whole list to the materialiser. Tests pick documents by index, so the order
 * inside a fixture matters as much as its content. Expected times are built from epoch seconds,
 * mostly as offsets from a shared ten o'clock base.
 */
#include "domain/crdt/crdt_materializer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace zavro;
using namespace std::chrono;
using Json = nlohmann::ordered_json;

namespace {

// Uses EXPECT because ASSERT needs a function returning void. A document that fails to read is
// reported and left out, which shifts the later indexes; the size assertions in the tests stop
// them before they index a shortened list.
std::vector<CrdtDocument> loadDocuments(const std::string &name)
{
    const std::string path = std::string{ZAVRO_FIXTURES_DIR} + "/domain/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    // An unopened file has only been recorded as a failure by now; parsing its empty stream then
    // throws and ends the test.
    const Json documents = Json::parse(in);
    std::vector<CrdtDocument> read;
    for (const auto &json : documents) {
        auto document = CrdtDocument::fromJson(json);
        EXPECT_TRUE(document) << document.failure().toString();
        if (document)
            read.push_back(std::move(document).value());
    }
    return read;
}

system_clock::time_point utc(std::int64_t epochSeconds)
{
    return system_clock::time_point{} + seconds{epochSeconds};
}

constexpr std::int64_t fixtureTenOClock = 1'709'287'200; // 2024-03-01T10:00:00Z

} // namespace

TEST(MaterializerFixtures, ASessionWithTwoCamerasMaterialisesWithItsChildren)
{
    const auto documents = loadDocuments("session_two_cameras.json");
    ASSERT_EQ(documents.size(), 4u);
    const CrdtMaterializer materializer;
    // The first document is the session and the other three are its children, so the fixture must
    // keep the session in front.
    const std::vector<CrdtDocument> children(documents.begin() + 1, documents.end());
    const auto session =
        materializer.materializeSessionWithChildren(documents[0], children).value();

    EXPECT_EQ(session.title, "Derby");
    EXPECT_EQ(session.sessionType, SessionType::Game);
    EXPECT_EQ(session.opponentName, "FC Nord");
    EXPECT_EQ(session.scheduledStart, utc(fixtureTenOClock));
    EXPECT_EQ(session.expectedDurationMinutes, 90);
    EXPECT_TRUE(session.playerAccess);
    EXPECT_EQ(session.locationLabel(), "Arena, Bern");

    ASSERT_EQ(session.videos.size(), 2u);
    const auto &left = session.videos[0];
    EXPECT_EQ(left.id, "cam_left");
    EXPECT_EQ(left.cameraName, "Left");
    EXPECT_EQ(left.duration, milliseconds{5'400'000});
    EXPECT_EQ(left.storageState, VideoStorageState::Both);
    EXPECT_EQ(left.thumbnailStage, ThumbnailStage::Official);
    EXPECT_EQ(left.width, 1920);
    // Both levels must be present before the next check dereferences them, hence ASSERT.
    ASSERT_TRUE(left.previewTimeline && left.previewTimeline->local);
    EXPECT_EQ(left.previewTimeline->local->frameUrlForPosition(seconds{61}),
              "http://box/p/left/f_000030.jpg");
    const auto &right = session.videos[1];
    EXPECT_EQ(right.timelineScale, 2.0);
    EXPECT_EQ(right.timelineStatus, VideoTimelineStatus::NotRequired);
    EXPECT_EQ(right.thumbnailUrl, "http://box/t/right.jpg");
    // Scale alone can't explain this result: 25 s doubled is 50 and halved is 12.5, yet 10 s is
    // expected, so the mapping must also account for where the video starts.
    EXPECT_EQ(right.timelineMapping().positionForSessionTime(utc(fixtureTenOClock + 25)),
              seconds{10});
    // Purged ids are read from the raw session document, not from the materialised session, whose
    // list holds just the two videos checked above.
    EXPECT_EQ(materializer.purgedVideoIdsOf(documents[0]), (std::set<std::string>{"cam_old"}));

    ASSERT_EQ(session.scenes.size(), 1u); // the deleted scene is left out
    const auto &scene = session.scenes[0];
    EXPECT_EQ(scene.id, "scene_a1b2c3d4e5f6");
    EXPECT_EQ(scene.title, "Opening goal");
    EXPECT_EQ(scene.timestamp, utc(fixtureTenOClock + 60));
    EXPECT_EQ(scene.duration, seconds{20});
    EXPECT_EQ(scene.visibility, SceneVisibility::Entity);
    EXPECT_EQ(scene.tagIds, (std::vector<std::string>{"tag_goal"}));
    EXPECT_EQ(scene.rosterSlotIds, (std::vector<std::string>{"slot_9"}));
    EXPECT_TRUE(scene.favorite);
    EXPECT_EQ(scene.entityId, "team_1");

    ASSERT_EQ(session.sessionActions.size(), 1u);
    const auto &action = session.sessionActions[0];
    EXPECT_TRUE(action.isPeriodStart());
    EXPECT_TRUE(action.isSourceManaged());
    EXPECT_EQ(action.periodRef, "H1");
    EXPECT_EQ(action.metadata.at("clock").get(), "00:00");
    EXPECT_EQ(action.startTime, utc(fixtureTenOClock));

    const auto firstVideo = materializer.firstVideoOf(documents[0]).value();
    // Materialises the same scene document as above, now as a row outside its session. The session
    // id and first video are passed in, and both come back in the row's video source. Times turn
    // into plain seconds: the 20 s duration becomes 20.0.
    const auto row =
        materializer.materializeContainerScene(documents[1], session.id, firstVideo).value();
    // The inner parentheses keep the macro from splitting its arguments at the comma between the
    // braces; the comparisons with braced values further down need them too.
    EXPECT_EQ(row.videoSource,
              ContainerSceneVideoSource{(InSessionVideoSource{session.id, "cam_left"})});
    EXPECT_EQ(row.startSeconds, 60.0);
    EXPECT_EQ(row.durationSeconds, 20.0);
    EXPECT_EQ(row.createdAt, utc(fixtureTenOClock + 60));
}

TEST(MaterializerFixtures, TagVocabularyCollectionAndTacticsBoardMaterialise)
{
    // One mixed list feeds every list method below, and each must pick out its own kind: one
    // category, three tag definitions of which one is unreadable, one collection and one board
    // make up the six.
    const auto documents = loadDocuments("tag_vocabulary_and_collection.json");
    ASSERT_EQ(documents.size(), 6u);
    const CrdtMaterializer materializer;

    const auto categories = materializer.materializeTagCategoryList(documents);
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0],
              (SceneTagCategory{"0b7e6c1e-3f1a-4d2b-9a51-7f7b9c1d2e3f", "Attack", "#FF5722",
                                TagDefinitionScope::Entity, "team_1", "user-1", 2, false}));

    // The definition with a numeric label is skipped; the list keeps the other two.
    const auto definitions = materializer.materializeSceneTagDefinitionList(documents);
    ASSERT_EQ(definitions.size(), 2u);
    // Compares the whole object, with values given by position, so adding or reordering members of
    // the struct means updating this list.
    EXPECT_EQ(definitions[0],
              (SceneTagDefinition{"tag_goal", "Goal", "0b7e6c1e-3f1a-4d2b-9a51-7f7b9c1d2e3f",
                                  FilterConditionType::And, TagDefinitionScope::Entity, "team_1",
                                  "user-1", 0, false, false, true}));
    EXPECT_EQ(definitions[1].scope, TagDefinitionScope::Private);
    EXPECT_EQ(definitions[1].entityId, std::nullopt);
    EXPECT_FALSE(definitions[1].showsInSceneList);
    // Asked for on its own, the definition skipped above gives a failed result; the list methods
    // drop such an entry and carry on.
    EXPECT_FALSE(materializer.materializeSceneTagDefinition(documents[3]));

    const auto collections = materializer.materializeCollectionList(documents);
    ASSERT_EQ(collections.size(), 1u);
    const auto &collection = collections[0];
    EXPECT_EQ(collection.type, CollectionType::Dynamic);
    EXPECT_EQ(collection.visibility, CollectionVisibility::Players);
    EXPECT_EQ(collection.sceneIds, (std::vector<std::string>{"scene_a1b2c3d4e5f6"}));
    ASSERT_TRUE(collection.filterCriteria);
    EXPECT_EQ(collection.filterCriteria->tags, (std::vector<std::string>{"tag_goal"}));
    // 1'704'067'200 is 2024-01-01T00:00:00Z.
    EXPECT_EQ(collection.filterCriteria->dateFrom, utc(1'704'067'200));
    EXPECT_EQ(collection.ownerId, "user-1");

    const auto boards = materializer.materializeTacticsBoardList(documents);
    ASSERT_EQ(boards.size(), 1u);
    EXPECT_EQ(boards[0].sessionId, "session_k3m9x2p7q1ab");
    EXPECT_EQ(boards[0].sceneId, "scene_a1b2c3d4e5f6");
    EXPECT_EQ(boards[0].sortIndex, 1);
    // Order counts in this comparison, and the ball must keep its missing label and number as
    // empty values, not as an empty string or zero.
    EXPECT_EQ(
        boards[0].figures,
        (std::vector<TacticsFigure>{
            {"h1", TacticsFigureKind::Home, 0.2, 0.4, std::nullopt, "ST", 9},
            {"b", TacticsFigureKind::Ball, 0.5, 0.5, std::nullopt, std::nullopt, std::nullopt}}));
}
