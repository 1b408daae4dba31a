/*
 * Checks which organisation and which client an outgoing change may go to. Changes are built by
 * hand and given to the engine's routing and filter functions directly, without a push. Routes
 * depend on the signed-in session and on stored documents, while the filter for the box also
 * depends on its health data and on the trust store. The last test covers the conditions under
 * which the box may receive the bearer token, which also decide how much it relays.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "tests/fakes/fake_dizuvorare_sync_client.h"
#include "tests/fakes/fake_recorder_sync_client.h"

using namespace zavro;
using namespace zavro::test;

namespace {

class OutboundRouting : public SyncEngineFixture
{
protected:
    // Builds a title change whose one hint at an organisation is the entity id, as no parent is
    // set. The document itself is not stored.
    static ChangeEntry change(const std::string &documentId, const std::string &type,
                              std::optional<std::string> entity, std::int64_t millis = 30)
    {
        const auto hlc = stamp(millis);
        return ChangeEntry{
            .hlc = hlc,
            .createdAt = stamp(1),
            .ownerId = "u1",
            .documentId = documentId,
            .documentType = type,
            .operation = FieldSetOperation{"title", JsonValue(nlohmann::ordered_json("x")), hlc},
            .entityId = std::move(entity)};
    }

    // One route per document, keyed by its id, however many changes it has.
    std::map<std::string, OutboundRoute> routes(std::vector<ChangeEntry> changes)
    {
        return runTask(m_engine->outboundRoutes(std::move(changes))).value();
    }
    // Gives "id:type" for each change that passes the filter, in the order of the input.
    std::vector<std::string> toBox(std::vector<ChangeEntry> changes)
    {
        std::vector<std::string> ids;
        const auto kept = runTask(m_engine->filterRecorderChanges(std::move(changes)));
        for (const auto &c : kept.value())
            ids.push_back(c.documentId + ":" + c.documentType);
        return ids;
    }

    /// A box in `pro` mode that lists org_a and team_b.
    static RecorderHealth proBox(std::string id = "box_1")
    {
        RecorderHealth health;
        health.recorderBaseUrl = "http://127.0.0.1:9";
        health.recorderId = std::move(id);
        health.mode = RecorderMode::Pro;
        // The box shares org_a as an organisation and team_b as a team. An account can match
        // either list, and the bearer test tries them separately.
        health.authorizedOrgIds = {"org_a"};
        health.entities = {RecorderEntityInfo{"team_b", "B", std::nullopt}};
        return health;
    }
};

} // namespace

TEST_F(OutboundRouting, TheFirstChangeOfADocumentDecidesItsRoute)
{
    signIn(session("org_p", {{"team_a", "org_a"}, {"team_b", "org_b"}}));
    const auto r = routes({change("d1", "scene", "team_a"), change("d1", "scene", "team_b"),
                           change("d2", "scene", "team_x"), change("d3", "scene", std::nullopt)});
    // d1 has changes for team_a and team_b. The first one counts, so the whole document goes to
    // org_a.
    EXPECT_EQ(r.at("d1"), (OutboundRoute{"org_a", true}));
    // The account does not know team_x. The false sets this apart from a route that merely has no
    // organisation, as in the signed-out test.
    EXPECT_EQ(r.at("d2"), (OutboundRoute{std::nullopt, false}));
    // Unreferenced: the stored organisation, else the primary one.
    EXPECT_EQ(r.at("d3"), (OutboundRoute{"org_p", true}));

    const std::vector<ChangeEntry> all = {change("d1", "scene", "team_a"),
                                          change("d1", "scene", "team_b"),
                                          change("d2", "scene", "team_x")};
    // The filter goes by the document's route and not by the entity of the single change: org_a
    // gets both changes of d1, even the one naming team_b, and org_b gets none.
    EXPECT_EQ(SyncManagerImpl::filterChangesForDizuvorareOrg(all, r, "org_a").size(), 2u);
    EXPECT_TRUE(SyncManagerImpl::filterChangesForDizuvorareOrg(all, r, "org_b").empty());
    // This overload works out the routes itself and must come to the same result.
    EXPECT_EQ(runTask(m_engine->filterChangesForDizuvorareOrg(all, "org_a")).value().size(), 2u);
}

TEST_F(OutboundRouting, SignedOutAnUnreferencedDocumentIsRoutableToNoOrganisation)
{
    const auto r = routes({change("d1", "scene", "team_a")});
    // Signed out, the team is not looked up: there is no organisation, yet the route does not
    // count as failed.
    EXPECT_EQ(r.at("d1"), (OutboundRoute{std::nullopt, true}));
    EXPECT_TRUE(
        SyncManagerImpl::filterChangesForDizuvorareOrg({change("d1", "scene", "team_a")}, r, "")
            .empty());
}

TEST_F(OutboundRouting, TheBoxGetsOnlyWhatItsRelayScopeRelaysAndNothingTheCloudCreated)
{
    signOut();
    // The last argument sets the origin of the stored document, which the filter looks up for the
    // change of cloud_s below.
    ASSERT_TRUE(
        write(document("cloud_s", "session", std::nullopt, std::nullopt, 10, "dizuvorare_server"))
            .ok());
    const std::vector<ChangeEntry> changes = {
        change("s1", "session", std::nullopt), change("e1", "entity", std::nullopt),
        change("c1", "scene", std::nullopt), change("t1", "tactics_board", std::nullopt),
        change("cloud_s", "session", std::nullopt)};
    // Signed out: community. A document not stored here counts as not of cloud origin.
    EXPECT_EQ(toBox(changes), (std::vector<std::string>{"s1:session", "e1:entity"}));

    auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
    m_engine->attachRecorderClient(recorder, proBox());
    signIn(session("org_a", {{"team_a", "org_a"}}));
    // Trust is granted after attaching and signing in, and the scope follows without a new attach.
    m_trust->trusted = {"box_1"};
    EXPECT_EQ(m_engine->relayScope(), RecorderRelayScope::Pro);
    // The pro scope adds the scene and the tactics board. The session from the cloud stays out in
    // either scope.
    EXPECT_EQ(toBox(changes), (std::vector<std::string>{"s1:session", "e1:entity", "c1:scene",
                                                        "t1:tactics_board"}));
}

TEST_F(OutboundRouting, OnlyATrustedProBoxSharingAnOrganisationOrTeamGetsTheBearer)
{
    struct Case
    {
        const char *name;
        RecorderHealth health;
        std::vector<std::pair<std::string, std::string>> memberships;
        std::string primaryOrg;
        bool trusted;
        bool accepts;
    };
    // The variants differ from the accepted box in one respect each: this one in its mode, the
    // next in listing nothing.
    auto community = proBox();
    community.mode = RecorderMode::Community;
    auto bare = proBox();
    bare.authorizedOrgIds.clear();
    bare.entities.clear();
    // Acceptance needs three things at once: pro mode, a trusted id and something shared. In the
    // third case the box lists org_a, which the account lacks, but also team_b, which it has, so
    // it is accepted. The box without lists shares nothing with anyone; missing lists do not mean
    // that all are served.
    const std::vector<Case> cases = {
        {"pro box sharing the organisation", proBox(), {}, "org_a", true, true},
        {"the same box unproven", proBox(), {}, "org_a", false, false},
        {"listed orgs not shared, team shared",
         proBox(),
         {{"team_b", "org_b"}},
         "org_b",
         true,
         true},
        {"nothing shared", proBox(), {{"team_c", "org_c"}}, "org_c", true, false},
        {"community box", community, {}, "org_a", true, false},
        {"pro box listing neither orgs nor teams",
         bare,
         {{"team_b", "org_b"}},
         "org_a",
         true,
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(session(c.primaryOrg, c.memberships));
        m_trust->trusted = c.trusted ? std::set<std::string>{"box_1"} : std::set<std::string>{};
        auto recorder = std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected);
        // All cases use one engine, so the answer has to follow the box attached last.
        m_engine->attachRecorderClient(recorder, c.health);
        EXPECT_EQ(m_engine->boxAcceptsBearer(), c.accepts);
        EXPECT_EQ(m_engine->relayScope(),
                  c.accepts ? RecorderRelayScope::Pro : RecorderRelayScope::Community);
    }
    signOut();
    m_trust->trusted = {"box_1"};
    m_engine->attachRecorderClient(std::make_shared<FakeRecorderSyncClient>(), proBox());
    // Even a trusted pro box gets nothing while no account is signed in.
    EXPECT_FALSE(m_engine->boxAcceptsBearer());
}
