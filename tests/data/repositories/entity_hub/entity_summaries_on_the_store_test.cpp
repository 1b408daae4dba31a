/*
 * Checks which session cards a team lists, and what they contain, when session documents,
 * visibility decisions and a permission context come together. Sessions are written as documents,
 * pass through the session repository, which takes the visibility repository, and reach the card
 * use case, which applies the permission rule. The first test varies the context over unchanged
 * data; the second keeps one subscription open while the decision on the team arrives.
 */
#include "tests/domain/crdt/document_builder.h"
#include "tests/domain/features/sessions/session_store_test_base.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_inbox_repo.h"

#include "data/repositories/entity_hub/entity_visibility_repository_impl.h"
#include "data/repositories/sessions/session_repository_impl.h"
#include "data/services/zavro_db/dao/entity_visibility_dao.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/entities/watch_entity_scene_containers_use_case_impl.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

namespace zavro::test {
namespace {

using Cards = Result<std::vector<EntitySceneContainer>>;

/// The session cards of a team over real session documents in the store, the real visibility
/// rows and the real permission rule.
class EntitySummariesOnTheStore : public SessionStoreTest
{
protected:
    // Stores one session of "team"; `released` becomes the playerAccess flag that decides whether
    // a player gets its card. The title is built from the id, so "released" reads "Derby
    // released".
    void writeSession(const std::string &id, bool released,
                      std::vector<std::pair<std::string, nlohmann::ordered_json>> videos = {})
    {
        DocumentBuilder session(id, "session");
        session.entity("team")
            .field("title", "Derby " + id)
            .field("sessionType", "game")
            .field("scheduledStart", "2024-03-02T15:00:00.000Z")
            .flag("playerAccess", released);
        // `videos` is the helper's own copy, so its entries can be moved into the document.
        for (auto &[videoId, entry] : videos)
            session.video(videoId, std::move(entry));
        put(session);
    }
    /// The cards the listed ids give once they are `count`, under `context`.
    std::optional<Cards> cardsUnder(const PermissionContext &context, std::size_t count)
    {
        // The source and the use case are made anew on each call, so one context can't leak into
        // the next check.
        auto contexts = std::make_shared<FixedPermissionContextSource>(context);
        // The empty owner gives a pointer that doesn't manage m_sessions, a plain fixture member
        // the use case must not delete.
        WatchEntitySceneContainersUseCaseImpl useCase(
            std::shared_ptr<SessionRepository>(std::shared_ptr<void>{}, &m_sessions), m_inbox,
            std::make_shared<PermissionServiceImpl>(), nullptr, [contexts] { return contexts; });
        std::optional<Cards> cards;
        // The subscription ends with this function; the caller gets the last value as a snapshot
        // that later writes don't change.
        auto listening = useCase.call("team").listen([&](const Cards &value) { cards = value; });
        EXPECT_TRUE(runUntil([&] { return cards && *cards && cards->value().size() == count; }))
            << (cards && *cards ? cards->value().size() : 0) << " cards";
        return cards;
    }
    // Sorted, so the tests compare which cards came and not in what order. No value and a failure
    // both give an empty list.
    static std::vector<std::string> idsOf(const std::optional<Cards> &cards)
    {
        std::vector<std::string> ids;
        if (cards && *cards)
            for (const auto &card : cards->value())
                ids.push_back(card.uuid);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // m_visibility has to be declared before m_sessions, which is constructed with it; through it
    // a decision on the team reaches the sessions.
    EntityVisibilityDao m_visibilityDao{m_db};
    FakeAuthStateRepository m_auth;
    EntityVisibilityRepositoryImpl m_visibility{m_visibilityDao, m_auth.watch()};
    CrdtMaterializer m_materializer;
    SessionRepositoryImpl m_sessions{m_documents, m_materializer, m_clock, m_visibility, nullptr};
    std::shared_ptr<FakeInboxRepo> m_inbox = std::make_shared<FakeInboxRepo>();
};

TEST_F(EntitySummariesOnTheStore, PlayersMissUnreleasedSessionsAndCardsTakeTheFirstThumbnail)
{
    // Needed before the cards are read: a team without a visible decision lists no sessions, as
    // the other test shows.
    ASSERT_TRUE(runTask(m_visibility.recordDecisions(
        {{"team", EntityVisibilityStatus::Visible, "Herren", std::nullopt}})));
    writeSession("unreleased", false);
    // v1 has neither duration nor thumbnail and v2 has both, so one card covers the missing and
    // the present values.
    writeSession("released", true,
                 {{"v1", {{"id", "v1"}, {"startedAt", "2024-03-02T15:00:00.000Z"}}},
                  {"v2",
                   {{"id", "v2"},
                    {"startedAt", "2024-03-02T15:50:00.000Z"},
                    {"durationMs", 60000},
                    {"thumbnailUrl", "https://cdn.test/v2.jpg"}}}});

    PermissionContext player;
    player.userId = "u";
    player.memberships = {{.entityId = "team", .roles = {MemberRole::Spieler}}};
    // Copied from the player, so it keeps the Spieler role: being box admin of the team lifts the
    // restriction that comes with that role.
    PermissionContext boxAdmin = player;
    boxAdmin.boxAdminEntities = {"team"};
    PermissionContext stranger;
    stranger.userId = "u";

    EXPECT_EQ(idsOf(cardsUnder(player, 1)), std::vector<std::string>{"released"});
    EXPECT_EQ(idsOf(cardsUnder(boxAdmin, 2)), (std::vector<std::string>{"released", "unreleased"}));
    // The restriction hangs on the player role and not on a missing membership: a user without any
    // gets both cards.
    const auto cards = cardsUnder(stranger, 2);
    EXPECT_EQ(idsOf(cards), (std::vector<std::string>{"released", "unreleased"}));

    const auto &all = cards->value();
    // The order of the cards isn't part of the check, so the card is looked up by id; the ASSERT
    // below keeps a missing one from being dereferenced.
    const auto released = std::find_if(all.begin(), all.end(),
                                       [](const auto &card) { return card.uuid == "released"; });
    ASSERT_NE(released, all.end());
    EXPECT_EQ(released->name, "Derby released");
    EXPECT_EQ(released->type, "game");
    EXPECT_TRUE(released->hasMedia);
    EXPECT_TRUE(released->playerAccess);
    EXPECT_EQ(released->thumbnail, "https://cdn.test/v2.jpg") << "the second video has the first";
    // The key takes the id of the video that gave the thumbnail, v2 and not v1, and adds
    // ":official".
    EXPECT_EQ(released->thumbnailCacheKey, "v2:official");
    ASSERT_EQ(released->videoIntervals.size(), 2u);
    EXPECT_EQ(released->videoIntervals[0].endedAt, std::nullopt) << "no duration, no end";
    // v2 starts at 15:50 and lasts 60000 ms, so it ends at 15:51.
    EXPECT_EQ(released->videoIntervals[1].endedAt,
              released->videoIntervals[1].startedAt + std::chrono::minutes(1));
}

TEST_F(EntitySummariesOnTheStore, ATeamThatIsNotShownHereListsNoSessionsAndNoFailure)
{
    // Stored while no decision on its team exists, and released, so the permission rule isn't what
    // holds the card back.
    writeSession("s", true);
    std::optional<Cards> cards;
    auto contexts = std::make_shared<FixedPermissionContextSource>(PermissionContext{});
    WatchEntitySceneContainersUseCaseImpl useCase(
        std::shared_ptr<SessionRepository>(std::shared_ptr<void>{}, &m_sessions), m_inbox,
        std::make_shared<PermissionServiceImpl>(), nullptr, [contexts] { return contexts; });
    auto listening = useCase.call("team").listen([&](const Cards &value) { cards = value; });
    // Waits for a first value of either kind, so that an empty success can be told from a failure
    // and from silence.
    ASSERT_TRUE(runUntil([&] { return cards.has_value(); }));
    ASSERT_TRUE(*cards);
    EXPECT_TRUE(cards->value().empty());

    // The subscription from above stays in place: the decision alone has to bring the card of the
    // session already stored.
    ASSERT_TRUE(runTask(m_visibility.recordDecisions(
        {{"team", EntityVisibilityStatus::Visible, "Herren", std::nullopt}})));
    EXPECT_TRUE(runUntil([&] { return *cards && cards->value().size() == 1; }));
}

} // namespace
} // namespace zavro::test
