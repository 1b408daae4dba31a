/*
 * Runs each of these container sources against a reference it does not serve and expects one
 * common answer: an empty scene list, and a header that fails as an unsupported operation and
 * names the source and the reference it takes. The sources sit side by side over one document
 * store, the fake inbox and the saved scenes, and are called through their shared interface.
 */
#include "data/repositories/scene_container/collection_container_source_impl.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"
#include "data/repositories/scene_container/opponent_container_source_impl.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"

#include "tests/data/repositories/scene_container/scene_source_fixture.h"
#include "tests/fakes/fake_inbox_repo.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class SceneContainerSourcesTest : public SceneSourceFixture
{
protected:
    // Members are built in declaration order, so the inbox, the dao and the slot subject stand
    // before the sources whose initializers use them.
    FakeInboxRepo m_inbox;
    SavedSharedSceneDao m_saved{m_db};
    BehaviorSubject<std::optional<std::set<std::string>>> m_slots{std::set<std::string>{"p1"}};
    SessionContainerSourceImpl m_session{m_documents, m_materializer};
    CollectionContainerSourceImpl m_collection{
        m_documents, [](const std::string &) { return true; }, m_materializer};
    OpponentContainerSourceImpl m_opponent{m_documents, m_materializer};
    MyScenesContainerSourceImpl m_myScenes{m_documents, [this] { return m_slots.stream(); },
                                           m_materializer};
    ImportedSessionContainerSourceImpl m_imported{m_inbox};
    InboxScenesContainerSourceImpl m_inboxScenes{m_saved};
};

TEST_F(SceneContainerSourcesTest, EachSourceRefusesTheReferencesItDoesNotServe)
{
    struct Case
    {
        SceneContainerSource *source;
        SceneContainerRef foreign;
        const char *message;
    };
    // Two sources share the type SessionContainerRef and split it by entity id: the session source
    // refuses inboxEntityId, and the imported session source refuses e1.
    const Case cases[] = {
        {&m_session, SessionContainerRef{inboxEntityId, "s1"},
         "SessionContainerSourceImpl only handles SessionContainerRef"},
        {&m_collection, OpponentContainerRef{"e1", "o1"},
         "CollectionContainerSourceImpl only handles CollectionContainerRef"},
        {&m_opponent, MyScenesContainerRef{"e1"},
         "OpponentContainerSourceImpl only handles OpponentContainerRef"},
        {&m_myScenes, InboxScenesContainerRef{},
         "MyScenesContainerSourceImpl only handles MyScenesContainerRef"},
        {&m_imported, SessionContainerRef{"e1", "s1"},
         "ImportedSessionContainerSourceImpl only handles inbox-scoped SessionContainerRef"},
        {&m_inboxScenes, CollectionContainerRef{"e1", "c1"},
         "InboxScenesContainerSourceImpl only handles InboxScenesContainerRef"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const auto scenes = firstScenes(c.source->watchScenes(c.foreign));
        // firstScenes gives nullopt for a failure, so this asserts that the refusal arrives as a
        // successful list with nothing in it; only the header carries the reason.
        ASSERT_TRUE(scenes);
        EXPECT_TRUE(scenes->empty());
        const auto header = first(c.source->watchHeader(c.foreign));
        ASSERT_TRUE(header && !header->ok());
        EXPECT_EQ(header->failure().kind(), FailureKind::UnsupportedOperation);
        EXPECT_EQ(header->failure().message(), c.message);
    }
}

} // namespace
