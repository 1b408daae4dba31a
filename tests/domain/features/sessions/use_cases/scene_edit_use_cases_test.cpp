/*
 * Exercises the edits of a stored scene: time, name, tags, favourite and deletion, each by its own
 * use case on the shared store and clock. A test stores a scene with old stamps, runs an edit, and
 * compares the recorded writes and the new stamps with the state before. The use cases differ in
 * how they treat an edit without effect: a time edit writes nothing, a name edit writes again, and
 * an empty tag change still moves the update stamp. They also differ on a missing scene, which is
 * an error for the edits but a silent success for the deletion.
 */
#include "domain/features/sessions/use_cases/delete_event_use_case.h"
#include "domain/features/sessions/use_cases/set_scene_favorite_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_name_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_tags_use_case.h"
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"

#include "core/time/iso_time.h"
#include "tests/domain/features/sessions/session_store_test_base.h"

#include <functional>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::early;
using zavro::test::runTask;

namespace {

// The tests identify tags by uuid alone, so the other members keep their defaults.
Tag editTag(std::string id)
{
    Tag t;
    t.uuid = std::move(id);
    return t;
}

class SceneEditTest : public test::SessionStoreTest
{
protected:
    /// A stored scene starting 2026-01-05T14:03:12.250Z for 5000 ms, tagged "kept" ("gone" was
    /// removed).
    void makeScene(const std::string &id, nlohmann::ordered_json duration = 5000)
    {
        // The scene belongs to session_1 through the parent id and the "scenes" map name, and has
        // no entity id of its own.
        CrdtDocument scene(
            id, CrdtMeta{early(0), early(5), std::nullopt, "u", "session_1", "scenes"}, "scene");
        scene.fields.set(
            "timestamp",
            LwwRegister{JsonValue(nlohmann::ordered_json("2026-01-05T14:03:12.250Z")), early(1)});
        // Taken as JSON, not as a number, so that a case can store a real or a text here.
        scene.fields.set("durationMs", LwwRegister{JsonValue(std::move(duration)), early(2)});
        // "gone" is added at stamp 3 and removed at stamp 4. It is therefore known to the set but
        // not among its elements, which lets a test check that a newer add revives it.
        SimpleOrSet tags;
        tags.add("kept", early(3));
        tags.add("gone", early(3));
        tags.remove("gone", early(4));
        scene.sets.set("tags", tags);
        put(scene);
    }

    UpdateSceneTimeUseCase m_time{m_documents, m_clock};
    UpdateSceneNameUseCase m_name{m_documents, m_clock};
    UpdateSceneTagsUseCase m_tags{m_documents, m_clock};
    SetSceneFavoriteUseCase m_favorite{m_documents, m_clock};
    DeleteEventUseCase m_delete{m_documents, m_clock};
};

} // namespace

TEST_F(SceneEditTest, TimeEditWritesOnlyWhatChanged)
{
    using Writes = std::vector<std::vector<std::string>>;
    // An empty start or duration means that the request does not mention it; storedDuration is
    // what the scene holds before the edit.
    struct Case
    {
        const char *name;
        std::optional<const char *> start;
        std::optional<std::chrono::microseconds> duration;
        nlohmann::ordered_json storedDuration;
        Writes writes;
    };
    // Comparison happens on the stored precision. 15:03:12.250+01:00 is the stored 14:03:12.250Z,
    // 5'000'900 us is cut to 5000 ms, and a stored 5000.7 also reads as 5000, so none of these
    // writes. The text "5000" is read as a number, but "5 s" is not, so even an equal duration
    // replaces it. Changing both values gives one batch with two fields.
    const Case cases[] = {
        {"same instant in another zone, same duration",
         "2026-01-05T15:03:12.250+01:00",
         5s,
         5000,
         {}},
        {"nothing asked", std::nullopt, std::nullopt, 5000, {}},
        {"same whole milliseconds", std::nullopt, 5'000'900us, 5000, {}},
        {"stored as a real", std::nullopt, 5s, 5000.7, {}},
        {"stored as decimal text", std::nullopt, 5s, "5000", {}},
        {"stored as unreadable text", std::nullopt, 5s, "5 s", {{"field_set durationMs"}}},
        {"new duration", std::nullopt, 7s, 5000, {{"field_set durationMs"}}},
        {"new start", "2026-01-05T14:03:13Z", std::nullopt, 5000, {{"field_set timestamp"}}},
        {"both",
         "2026-01-05T14:00:00Z",
         1s,
         5000,
         {{"field_set durationMs", "field_set timestamp"}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "scene_" + std::to_string(n++);
        makeScene(id, c.storedDuration);
        const auto before = stored(id);
        UpdateSceneTimeRequest request{.sceneId = id};
        // startTime stays unset when the case has no start, which the use case must take as "leave
        // it", not as a change.
        if (c.start)
            request.startTime = parseIsoTime(*c.start)->time;
        request.duration = c.duration;
        ASSERT_TRUE(runTask(m_time.call(request)).ok());
        // The loop never clears m_writes itself, so this exact comparison relies on the set-up of
        // each case starting with an empty list.
        EXPECT_EQ(m_writes, c.writes);
        const auto after = stored(id);
        // An edit without effect must not touch the update stamp either, or the scene would look
        // changed.
        if (c.writes.empty())
            EXPECT_EQ(after.meta.updatedAt, before.meta.updatedAt);
        else
            EXPECT_LT(before.meta.updatedAt, after.meta.updatedAt);
    }
}

TEST_F(SceneEditTest, TimeEditStoresUtcTextAndWholeMilliseconds)
{
    makeScene("scene_1");
    // 16:00+02:00 is stored as 14:00:00.000Z, and 2'999 us as 2 ms: the rest is cut off, not
    // rounded up to 3.
    ASSERT_TRUE(runTask(m_time.call({.sceneId = "scene_1",
                                     .startTime = parseIsoTime("2026-01-05T16:00:00+02:00")->time,
                                     .duration = 2'999us}))
                    .ok());
    const auto scene = stored("scene_1");
    EXPECT_EQ(fieldValue(scene, "timestamp"), "2026-01-05T14:00:00.000Z");
    EXPECT_EQ(fieldValue(scene, "durationMs"), 2);
    // When both fields change, the duration's stamp becomes the update stamp of the scene.
    EXPECT_EQ(scene.meta.updatedAt, scene.fields.find("durationMs")->hlc);
}

TEST_F(SceneEditTest, EveryEditOfAMissingSceneIsNotFoundAndWritesNothing)
{
    // The wrappers give four different request types one signature, so one loop can check them.
    // Deletion is left out because it treats a missing scene as success.
    const std::pair<const char *, std::function<Result<void>()>> edits[] = {
        {"time", [&] { return runTask(m_time.call({.sceneId = "scene_x", .duration = 1s})); }},
        {"name", [&] { return runTask(m_name.call({.sceneId = "scene_x", .name = "A"})); }},
        {"tags", [&] { return runTask(m_tags.call({.sceneId = "scene_x"})); }},
        {"favourite",
         [&] { return runTask(m_favorite.call({.sceneId = "scene_x", .favorite = true})); }},
    };
    for (const auto &[name, edit] : edits) {
        SCOPED_TRACE(name);
        const auto result = edit();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind(), FailureKind::NotFound);
        EXPECT_EQ(result.failure().message(), "Scene not found");
    }
    EXPECT_TRUE(m_writes.empty());
}

TEST_F(SceneEditTest, NameIsWrittenAsGivenEvenWhenUnchanged)
{
    makeScene("scene_1");
    // The surrounding spaces are part of the expected value: the name is not trimmed.
    ASSERT_TRUE(runTask(m_name.call({.sceneId = "scene_1", .name = " Corner "})).ok());
    const auto first = stored("scene_1");
    ASSERT_TRUE(runTask(m_name.call({.sceneId = "scene_1", .name = " Corner "})).ok());
    const auto second = stored("scene_1");
    EXPECT_EQ(fieldValue(second, "title"), " Corner ");
    // The second, identical name gets a newer stamp, so there is no comparison with the stored
    // value as in the time edit.
    EXPECT_LT(first.fields.find("title")->hlc, second.fields.find("title")->hlc);
    EXPECT_EQ(second.meta.updatedAt, second.fields.find("title")->hlc);
    // An empty name is accepted and stored as an empty string.
    ASSERT_TRUE(runTask(m_name.call({.sceneId = "scene_1", .name = ""})).ok());
    EXPECT_EQ(fieldValue(stored("scene_1"), "title"), "");
}

TEST_F(SceneEditTest, TagsAreAddedAndRemovedByTheirIds)
{
    makeScene("scene_1");
    ASSERT_TRUE(runTask(m_tags.call({.sceneId = "scene_1",
                                     .addedTags = {editTag("gone"), editTag("new")},
                                     .removedTags = {editTag("kept")}}))
                    .ok());
    // Both adds and the remove go out as one batch, named by the tag ids.
    EXPECT_EQ(m_writes, (std::vector<std::vector<std::string>>{
                            {"set_add tags gone", "set_add tags new", "set_remove tags kept"}}));
    // "gone" had been removed earlier; the newer add brings it back.
    EXPECT_EQ(stored("scene_1").sets.find("tags")->elements(),
              (std::vector<std::string>{"gone", "new"}));
}

TEST_F(SceneEditTest, AnEmptyTagChangeOnlyMovesTheUpdateStamp)
{
    makeScene("scene_1");
    const auto before = stored("scene_1");
    // Neither list is given, yet the call succeeds and changes the meta. Callers that want no
    // change at all must not call it.
    ASSERT_TRUE(runTask(m_tags.call({.sceneId = "scene_1"})).ok());
    const auto after = stored("scene_1");
    EXPECT_LT(before.meta.updatedAt, after.meta.updatedAt);
    EXPECT_EQ(after.sets.find("tags")->elements(), (std::vector<std::string>{"kept"}));
}

TEST_F(SceneEditTest, FavouriteSetsTheFlag)
{
    makeScene("scene_1");
    ASSERT_TRUE(runTask(m_favorite.call({.sceneId = "scene_1", .favorite = true})).ok());
    ASSERT_TRUE(runTask(m_favorite.call({.sceneId = "scene_1", .favorite = false})).ok());
    const auto scene = stored("scene_1");
    // Unsetting a favourite stores false in the flag; the flag itself stays in the document.
    EXPECT_FALSE(scene.flags.find("favorite")->value);
    EXPECT_EQ(m_writes.size(), 2u);
}

TEST_F(SceneEditTest, DeletingAnEventSetsTheFlagEachTimeAndAMissingOneSucceedsSilently)
{
    makeScene("scene_1");
    ASSERT_TRUE(runTask(m_delete.call({.sceneId = "scene_1"})).ok());
    // Copied out before the second deletion, so that the two stamps can be compared.
    const auto first = stored("scene_1").flags.find("deleted")->hlc;
    ASSERT_TRUE(runTask(m_delete.call({.sceneId = "scene_1"})).ok());
    const auto scene = stored("scene_1");
    EXPECT_TRUE(scene.flags.find("deleted")->value);
    EXPECT_LT(first, scene.flags.find("deleted")->hlc);

    m_writes.clear();
    // A missing scene is fine here, in contrast to the other edits: what should be deleted is
    // already absent.
    EXPECT_TRUE(runTask(m_delete.call({.sceneId = "scene_missing"})).ok());
    EXPECT_TRUE(m_writes.empty());
}

TEST_F(SceneEditTest, ASourceManagedSessionActionCannotBeDeleted)
{
    struct Case
    {
        nlohmann::ordered_json managedBy;
        bool refused;
    };
    // A non-empty managedBy is what blocks deletion; an empty text or null counts as not managed.
    const Case cases[] = {{"provider", true}, {"", false}, {nullptr, false}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.managedBy.dump());
        const std::string id = "sa_" + std::to_string(n++);
        // The same use case that deletes scenes is given a session_action document here.
        CrdtDocument action(
            id, CrdtMeta{early(0), early(0), std::nullopt, "u", "session_1", "sessionActions"},
            "session_action");
        action.fields.set("managedBy", LwwRegister{JsonValue(c.managedBy), early(1)});
        put(action);
        const auto result = runTask(m_delete.call({.sceneId = id}));
        EXPECT_EQ(result.ok(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(result.failure().kind(), FailureKind::UnsupportedOperation);
            EXPECT_EQ(result.failure().message(),
                      "Imported (source-managed) events cannot be deleted");
            EXPECT_TRUE(m_writes.empty());
        }
        // A refused action must not have the flag at all, not merely one set to false.
        EXPECT_EQ(stored(id).flags.contains("deleted"), !c.refused);
        m_writes.clear();
    }
}
