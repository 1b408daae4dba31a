/*
 * Checks which scenes a collection shows, what its header says and which capabilities it grants.
 * The fixture stores sessions and scenes of two entities; a test adds collection documents and
 * takes the first value from the source's watch streams. A collection is either a static list of
 * scene ids or a dynamic filter over its entity's scenes. In both forms, deleted scenes and those
 * of another entity stay out.
 */
#include "data/repositories/scene_container/collection_container_source_impl.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class CollectionContainerSourceTest : public SceneSourceFixture
{
protected:
    void SetUp() override
    {
        write(session("session_own", "e1"));
        write(session("session_other", "e2"));
        write(scene("scene_ab", "session_own", "e1").set("tags", {"a", "b"}));
        write(scene("scene_a", "session_own", "e1")
                  .set("tags", {"a"})
                  .set("roster_slot_ids", {"p2"}));
        write(scene("scene_plain", "session_own", "e1").set("roster_slot_ids", {"p1"}));
        // Carries the same tags as scene_ab but belongs to e2, as the deleted scene below carries
        // them within e1. A filter that looked at tags alone would show both.
        write(scene("scene_foreign", "session_other", "e2").set("tags", {"a", "b"}));
        write(
            scene("scene_gone", "session_own", "e1").set("tags", {"a", "b"}).flag("deleted", true));
    }
    // Sets no type, and such a collection is read as a static list unless the test adds one.
    DocumentBuilder collection(const std::string &id)
    {
        DocumentBuilder builder(id, "collection");
        builder.entity("e1").field("title", "Highlights");
        return builder;
    }
    // Asks on behalf of e1 in every case, the owner of the collections built above.
    std::vector<std::string> shown(const std::string &collectionId)
    {
        return idsOf(firstScenes(m_source.watchScenes(CollectionContainerRef{"e1", collectionId})));
    }

    std::vector<std::string> m_asked;
    CollectionContainerSourceImpl m_source{m_documents,
                                           [this](const std::string &entityId) {
                                               // Records the question, so that a test can tell a
                                               // refusal by this check from one given without
                                               // asking.
                                               m_asked.push_back(entityId);
                                               return entityId == "e1";
                                           },
                                           m_materializer};
};

TEST_F(CollectionContainerSourceTest, AStaticCollectionShowsItsOwnEntitysListedScenes)
{
    // An empty list shows nothing, whereas a dynamic collection with empty criteria shows
    // everything.
    write(collection("c_empty").set("sceneIds", {}));
    write(collection("c_list").set("sceneIds", {"scene_a", "scene_foreign", "scene_gone", "nope"}));
    EXPECT_TRUE(shown("c_empty").empty());
    // The other three ids drop out silently: one belongs to e2, one is deleted and one doesn't
    // exist.
    EXPECT_EQ(shown("c_list"), (std::vector<std::string>{"scene_a"}));
}

TEST_F(CollectionContainerSourceTest, ADynamicCollectionFiltersByItsCriteria)
{
    struct Case
    {
        const char *what;
        std::optional<std::string> criteria;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> all = {"scene_a", "scene_ab", "scene_plain"};
    // Tags must all match, so scene_a with just "a" fails the pair. One roster slot is enough, so
    // p1 brings scene_plain and p2 brings scene_a. Missing, null or empty criteria don't restrict
    // anything, but text that isn't JSON matches no scene instead of all.
    const Case cases[] = {
        {"no criteria", std::nullopt, all},
        {"empty text", "", all},
        {"empty object", "{}", all},
        {"null and empty members", R"({"tags": null, "rosterSlotIds": []})", all},
        {"every tag is required", R"({"tags": ["a", "b"]})", {"scene_ab"}},
        {"any roster slot suffices",
         R"({"rosterSlotIds": ["p1", "p2"]})",
         {"scene_a", "scene_plain"}},
        {"one of the entity's sessions", R"({"sessionIds": ["session_own"]})", all},
        {"another entity's session", R"({"sessionIds": ["session_other"]})", {}},
        {"not JSON", "{tags", {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh id for each case keeps an earlier case's criteria out of the next one.
        const std::string id = "c_dynamic_" + std::to_string(n++);
        auto doc = collection(id).field("type", "dynamic");
        // Keeps a missing field apart from one that holds empty text; both are tested.
        if (c.criteria)
            doc.field("filterCriteria", *c.criteria);
        write(doc);
        EXPECT_EQ(shown(id), c.expected);
    }

    // Without "type" the older key decides.
    write(collection("c_legacy")
              .field("collectionType", "dynamic")
              .field("filterCriteria", R"({"tags": ["b"]})"));
    EXPECT_EQ(shown("c_legacy"), (std::vector<std::string>{"scene_ab"}));
}

TEST_F(CollectionContainerSourceTest, MalformedCriteriaMembersAreAFailure)
{
    int n = 0;
    // Valid JSON of the wrong shape: a root that isn't an object, a member that isn't a list and a
    // list element that isn't text. Unlike text that isn't JSON at all, these are reported as a
    // failure.
    for (const char *criteria : {R"(["a"])", R"({"tags": "a"})", R"({"sessionIds": [1]})"}) {
        SCOPED_TRACE(criteria);
        const std::string id = "c_bad_" + std::to_string(n++);
        write(collection(id).field("type", "dynamic").field("filterCriteria", criteria));
        std::optional<Failure> failure;
        EXPECT_FALSE(firstScenes(m_source.watchScenes(CollectionContainerRef{"e1", id}), &failure));
        EXPECT_TRUE(failure);
    }
}

TEST_F(CollectionContainerSourceTest, TheHeaderFollowsTheCollectionDocument)
{
    const SceneContainerRef ref = CollectionContainerRef{"e1", "c1"};
    auto header = first(m_source.watchHeader(ref));
    // A missing collection gives a failure as a value on the stream, so a watcher hears about it
    // instead of waiting.
    ASSERT_TRUE(header && !header->ok());
    EXPECT_EQ(header->failure().message(), "Collection not found");

    write(collection("c1").field("visibility", "players"));
    header = first(m_source.watchHeader(ref));
    ASSERT_TRUE(header && header->ok());
    ContainerHeader expected;
    expected.title = "Highlights";
    expected.iconKind = ContainerHeaderIconKind::Collection;
    // Follows from the visibility "players" written above.
    expected.releasedToPlayers = true;
    EXPECT_EQ(header->value(), expected);

    write(collection("c1").flag("deleted", true));
    header = first(m_source.watchHeader(ref));
    ASSERT_TRUE(header && !header->ok());
    EXPECT_EQ(header->failure().kind(), FailureKind::NotFound);
    // For the deleted collection the header fails, but the scenes are an empty list and not a
    // failure.
    EXPECT_TRUE(firstScenes(m_source.watchScenes(ref))->empty());
}

TEST_F(CollectionContainerSourceTest, ScenesCanBeEditedWhereTheUserMayEditCollections)
{
    const auto readOnlyWith = [](bool canEdit) {
        return ContainerCapabilities::readOnly().copyWith(
            {.canEditScene = canEdit, .allowsFavoritesFilter = true});
    };
    EXPECT_EQ(m_source.capabilitiesFor(CollectionContainerRef{"e1", "c1"}), readOnlyWith(true));
    EXPECT_EQ(m_source.capabilitiesFor(CollectionContainerRef{"e2", "c1"}), readOnlyWith(false));
    EXPECT_EQ(m_source.capabilitiesFor(CollectionContainerRef{"", "c1"}), readOnlyWith(false));
    EXPECT_EQ(m_source.capabilitiesFor(SessionContainerRef{"e1", "s1"}), readOnlyWith(false));
    // The blank entity id and the session reference were refused without asking. The session
    // reference names e1, which the check would have allowed, so the kind of container has to be
    // tested first.
    EXPECT_EQ(m_asked, (std::vector<std::string>{"e1", "e2"}));
}

} // namespace
