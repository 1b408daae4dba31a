/*
 * Checks what happens to local changes that the cloud refused for lack of rights: they are
 * quarantined in the change log, offered again on a growing back-off and released once accepted.
 * The fixture joins the engine to a real refused-changes repository, a refresh notifier and a
 * manual timer source, so hours of waiting pass by advancing virtual time. Changes are identified
 * by a key made of their clock stamp and document id, which links log rows, pushes and the
 * engine's book of pending offers. Much of the work goes on in the background, so tests spin the
 * loop until it is done before they advance time again.
 */
#include "data/repositories/sync/permission_reoffer_schedule.h"
#include "data/repositories/sync/rejected_local_changes_repository_impl.h"
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "core/async/timer_source.h"
#include "domain/features/sync/sync_authorization_refresh_notifier.h"
#include "tests/fakes/fake_dizuvorare_sync_client.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Must give the same text as keysOf, since keys from pushes are compared with keys from the log.
// The separator is added as a character; as a string literal it would end at once and add nothing.
std::string keyOf(const ChangeEntry &change)
{
    return change.hlc.toString() + '\0' + change.documentId;
}

// One id per change, in push order and with repeats.
std::vector<std::string> documentIds(const std::vector<ChangeEntry> &changes)
{
    std::vector<std::string> ids;
    for (const auto &change : changes)
        ids.push_back(change.documentId);
    return ids;
}

/// The engine with a real refused-changes repository, a refresh notifier and virtual time.
class PermissionReoffers : public SyncEngineFixture
{
protected:
    PermissionReoffers()
    {
        // The repository, notifier and timers have been created by their member initialisers by
        // now, so the engine can be built from them.
        rebuild();
        m_requests = m_notifier->requests().listen(
            [this](const std::string &code) { m_requested.push_back(code); });
    }

    // Builds the engine from the fixture's shared parts. Tests call it again for a fresh schedule
    // and book of offers, while the stored documents, the refused rows, the virtual time and
    // m_requested carry over.
    void rebuild()
    {
        build([this](SyncManagerDeps &deps) {
            deps.rejectedLocalChanges = [repository = m_rejected] {
                return std::static_pointer_cast<RejectedLocalChangesRepository>(repository);
            };
            deps.authorizationRefresh = [notifier = m_notifier] { return notifier; };
            deps.timers = m_timers;
            // The clock reads the same virtual time that drives the timers; with a real clock the
            // two would drift apart as soon as a test advances.
            deps.reofferClock = [timers = m_timers] { return timers->elapsed(); };
        });
    }

    /// Signed in as a member of team_a (org_a) and team_b (org_b), allowed to tag where listed.
    void signInTagging(std::set<std::string> taggingTeams)
    {
        auto s = session("org_a", {{"team_a", "org_a"}, {"team_b", "org_b"}});
        // The right is set for each membership, so an account can tag for one team and not for the
        // other.
        for (auto &membership : s.entityMemberships)
            membership.canTag = taggingTeams.contains(membership.entityId);
        signIn(s);
    }

    /// The change keys of the document's log rows, in log order.
    std::vector<std::string> keysOf(const std::string &documentId)
    {
        // Sorted by row id, which makes the last key that of the newest change.
        const auto rows = runTask(m_db.customSelect("SELECT hlc, document_id FROM change_log "
                                                    "WHERE document_id = ? ORDER BY id",
                                                    {documentId}))
                              .value();
        std::vector<std::string> keys;
        for (const auto &row : rows)
            keys.push_back(std::get<std::string>(row.values()[0]) + '\0' +
                           std::get<std::string>(row.values()[1]));
        return keys;
    }
    /// The quarantine reason of the change key ("live" when not quarantined).
    std::string reasonOf(const std::string &key)
    {
        // Cuts the key at its first zero character, the one put in as separator.
        const auto separator = key.find('\0');
        // The reason may be NULL, which could not be read as a string below, hence the replacement
        // text.
        const auto rows =
            runTask(m_db.customSelect("SELECT quarantined_at IS NOT NULL, "
                                      "ifnull(quarantine_reason, '<none>') FROM change_log "
                                      "WHERE hlc = ? AND document_id = ?",
                                      {key.substr(0, separator), key.substr(separator + 1)}))
                .value();
        if (rows.empty())
            return "<no row>";
        // The quarantine time decides: without it a row counts as live, whatever reason it holds.
        return std::get<std::int64_t>(rows[0].values()[0]) == 0
                   ? "live"
                   : std::get<std::string>(rows[0].values()[1]);
    }
    /// A change of another device, stored as received.
    std::string logForeign(const std::string &documentId, std::int64_t millis)
    {
        // The node differs from "node_me", the id given to the refused-changes repository, and
        // this is what makes the change foreign.
        const Hlc hlc{millis, 0, "node_other"};
        ChangeEntry change{.hlc = hlc,
                           .createdAt = hlc,
                           .ownerId = "u2",
                           .documentId = documentId,
                           .documentType = "scene",
                           .operation = FieldSetOperation{"title", JsonValue("x"), hlc},
                           .entityId = "team_a"};
        // Appended straight to the log, so no document is stored for it.
        EXPECT_TRUE(runTask(m_dao.appendChange(m_db, change, std::string("org_a"))).ok());
        return keyOf(change);
    }
    /// Writes an own scene of the team and returns the key of its newest change.
    std::string writeScene(const std::string &id, const std::string &team, std::int64_t millis)
    {
        // Not an ASSERT, which GoogleTest allows in functions returning void only.
        EXPECT_TRUE(write(document(id, "scene", team, std::nullopt, millis)).ok());
        return keysOf(id).back();
    }
    // Marks the keys in the repository directly, without the engine: nothing is scheduled and no
    // fresh token is asked for, unlike with a refusal reported to reoffers().
    void refuse(const std::vector<std::string> &keys)
    {
        ASSERT_TRUE(runTask(m_rejected->markRejected(keys, "sync_write_forbidden")).ok());
    }
    std::shared_ptr<FakeDizuvorareSyncClient> connectedCloud(const std::string &orgId)
    {
        // Already connected when attached, so writes that route to its organisation are pushed
        // without a further step.
        auto client =
            std::make_shared<FakeDizuvorareSyncClient>(orgId, SyncConnectionState::Connected);
        m_engine->attachCloudClient(client);
        return client;
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<RejectedLocalChangesRepositoryImpl> m_rejected =
        std::make_shared<RejectedLocalChangesRepositoryImpl>(m_dao, m_repo,
                                                             [] { return "node_me"; });
    std::shared_ptr<SyncAuthorizationRefreshNotifier> m_notifier =
        std::make_shared<SyncAuthorizationRefreshNotifier>();
    std::vector<std::string> m_requested;
    // Declared after m_requested, so that it is destroyed before the list its listener appends to.
    Subscription m_requests;
};

} // namespace

TEST(PermissionReofferSchedule, EachArmWaitsLongerUpToAnHourAndAResetStartsOver)
{
    auto timers = std::make_shared<ManualTimerSource>();
    std::vector<std::chrono::milliseconds> fired;
    std::unique_ptr<PermissionReofferSchedule> schedule;
    // The callback notes the virtual time at which each wait ran out.
    schedule = std::make_unique<PermissionReofferSchedule>(
        [&] { fired.push_back(timers->elapsed()); }, timers, [&] { return timers->elapsed(); });

    schedule->arm();
    schedule->arm(); // a running wait is kept
    EXPECT_EQ(schedule->attempt(), 1);
    // Each 2 h step is longer than the longest wait, so the armed wait fires within it, and the
    // next one starts at the end of the step.
    for (int i = 0; i < 4; ++i) {
        timers->advance(2h);
        schedule->arm();
    }
    timers->advance(2h);
    // The waits are 120 s, 600 s, 1800 s and then 3600 s for good. The second, for instance, is
    // armed at 2 h and fires at 2 h + 600 s.
    const std::vector<std::chrono::milliseconds> expected = {120s, 2h + 600s, 4h + 1800s,
                                                             6h + 3600s, 8h + 3600s};
    EXPECT_EQ(fired, expected);

    schedule->reset();
    schedule->arm();
    // After the reset the wait is 120 s again and not 3600 s: nothing happens at 119 s, and one
    // second later the callback runs.
    timers->advance(119s);
    EXPECT_EQ(fired.size(), 5u);
    timers->advance(1s);
    EXPECT_EQ(fired.size(), 6u);
}

TEST(PermissionReofferSchedule, AnOfferIsAllowedAgainOnceTheFirstWaitHasPassed)
{
    auto timers = std::make_shared<ManualTimerSource>();
    // The callback can be empty, as this test arms no wait.
    PermissionReofferSchedule schedule({}, timers, [&] { return timers->elapsed(); });
    EXPECT_TRUE(schedule.mayOfferNow()); // never offered
    schedule.recordOffer();
    struct Case
    {
        std::chrono::seconds after;
        bool allowed;
    };
    // The steps add up: the checks happen 0 s, 119 s, 120 s and 1120 s after the offer, and from
    // 120 s on a new one is allowed.
    const Case cases[] = {{0s, false}, {119s, false}, {1s, true}, {1000s, true}};
    for (const auto &c : cases) {
        timers->advance(c.after);
        SCOPED_TRACE(timers->elapsed().count());
        EXPECT_EQ(schedule.mayOfferNow(), c.allowed);
    }
    // A reset keeps the last offer.
    schedule.recordOffer();
    // Clearing the last offer here would let resets get round the minimum gap between offers.
    schedule.reset();
    EXPECT_FALSE(schedule.mayOfferNow());
}

TEST_F(PermissionReoffers, TheTokenClaimsAWriteRightByAdminClaimTeamAdminOrTaggingRight)
{
    const auto scene = writeScene("c1", "team_a", 10);
    // The team's own entity document: only its administrators may write it.
    EXPECT_TRUE(write(document("team_a", "entity", "team_a", std::nullopt, 11)).ok());
    const auto entity = keysOf("team_a").back();
    struct Case
    {
        const char *name;
        // Changes a plain member's session before the sign-in. Index 0 is the membership in
        // team_a, index 1 the one in team_b.
        std::function<void(ServerAuthSession &)> rights;
        std::vector<std::string> claimed;
    };
    const Case cases[] = {
        {"a plain member", [](ServerAuthSession &) {}, {}},
        {"a tagger of the team: not the admin-only entity",
         [](ServerAuthSession &s) { s.entityMemberships[0].canTag = true; },
         {scene}},
        {"a tagger of another team",
         [](ServerAuthSession &s) { s.entityMemberships[1].canTag = true; },
         {}},
        {"the team's admin",
         [](ServerAuthSession &s) { s.entityMemberships[0].isTeamAdmin = true; },
         {scene, entity}},
        {"an admin of the team's organisation",
         [](ServerAuthSession &s) {
             s.orgs.push_back(OrgClaim{"org_a", "club", true, true});
         },
         {scene, entity}},
        {"an admin of another organisation",
         [](ServerAuthSession &s) {
             s.orgs.push_back(OrgClaim{"org_b", "club", true, true});
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a plain session each time, so that rights from earlier cases do not add up.
        auto s = session("org_a", {{"team_a", "org_a"}, {"team_b", "org_b"}});
        c.rights(s);
        signIn(s);
        auto claimed = runTask(m_engine->reoffers().keysTheTokenClaims({scene, entity}));
        ASSERT_TRUE(claimed.ok());
        // The same two keys are asked about in each case, and the answer keeps their order. A
        // tagger of team_a gets the scene without the entity, an administrator gets both.
        EXPECT_EQ(claimed.value(), c.claimed);
    }
    signOut();
    // Without a session there is no token that could claim a right.
    EXPECT_TRUE(runTask(m_engine->reoffers().keysTheTokenClaims({scene, entity})).value().empty());
}

TEST_F(PermissionReoffers, ACloudRefusalQuarantinesEveryKeyAndSchedulesOnlyOwnClaimedOnes)
{
    struct Case
    {
        const char *name;
        std::set<std::string> taggingTeams;
        // Whether a change written on this device is refused along with the foreign one.
        bool own;
        bool armed;
    };
    const Case cases[] = {
        {"own and foreign keys the token claims", {"team_a"}, true, true},
        {"own keys the token denies", {}, true, false},
        {"only a foreign key", {"team_a"}, false, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        signInTagging(c.taggingTeams);
        ++n;
        // The store outlives rebuild(), so each case needs document ids of its own.
        std::vector<std::string> keys = {logForeign("f" + std::to_string(n), 100 + n)};
        if (c.own)
            keys.push_back(writeScene("c" + std::to_string(n), "team_a", 200 + n));

        runTask(m_engine->reoffers().quarantineDizuvorareRejection(keys, "FORBIDDEN_ORG"));

        // The reason is stored in lower case, and rows are quarantined whether or not they will be
        // offered again.
        for (const auto &key : keys)
            EXPECT_EQ(reasonOf(key), "forbidden_org");
        // A wait starts only for a key that is both own and claimed by the token. Foreign keys,
        // and own keys the token denies, stay quarantined without one.
        EXPECT_EQ(m_engine->reoffers().permissionReoffers().isArmed(), c.armed);
        // No cloud client is connected: the fresh token is only marked as wanted.
        EXPECT_EQ(m_engine->reoffers().reofferBook().authorizationRefreshPending, c.armed);
        EXPECT_TRUE(m_requested.empty());
    }
}

TEST_F(PermissionReoffers, ClaimedRefusalsAreOfferedOnTheBackOffUntilTheCloudAcceptsThem)
{
    signInTagging({"team_a"});
    auto cloud = connectedCloud("org_a");
    const auto key = writeScene("c1", "team_a", 10);
    // This is the ordinary push of the write; the offers are counted from the second push on.
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 1; }));

    runTask(m_engine->reoffers().quarantineDizuvorareRejection({key}, "sync_write_forbidden"));
    // With a connected cloud client the fresh token is asked for at once, not merely marked as
    // wanted.
    EXPECT_EQ(m_requested,
              std::vector<std::string>{SyncAuthorizationRefreshNotifier::tokenGrantsRefused});
    m_timers->advance(119s);
    EXPECT_EQ(cloud->pushes.size(), 1u);
    m_timers->advance(1s);
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 2; }));
    EXPECT_EQ(keyOf(cloud->pushes[1].at(0)), key);
    // The client was told to let go of the key as part of offering it again.
    EXPECT_EQ(cloud->released, std::vector<std::string>{key});
    // The next wait is armed in the background after the offer. Advancing the time before that
    // would pass over a timer that does not exist yet.
    ASSERT_TRUE(runUntil([&] { return m_engine->reoffers().permissionReoffers().attempt() == 2; }));

    // Still refused: the next pass comes after 600 s and offers it again.
    m_timers->advance(600s);
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 3; }));
    ASSERT_TRUE(runUntil([&] { return m_engine->reoffers().permissionReoffers().attempt() == 3; }));

    // Stands for the cloud accepting the offered change. The store is updated in the background,
    // which is why the next line spins the loop.
    m_engine->reoffers().settleAcceptedReoffers(cloud->pushes[2]);
    ASSERT_TRUE(runUntil([&] { return reasonOf(key) == "live"; }));
    EXPECT_TRUE(m_engine->reoffers().reofferBook().settled.contains(key));

    // Nothing refused is left: the pass resets the schedule and offers nothing.
    m_timers->advance(1800s);
    // The third wait of 1800 s was still armed when the key was settled. Its pass finds nothing
    // refused and sets the attempt back from 3 to 0.
    ASSERT_TRUE(runUntil([&] { return m_engine->reoffers().permissionReoffers().attempt() == 0; }));
    EXPECT_EQ(cloud->pushes.size(), 3u);
    EXPECT_FALSE(m_engine->reoffers().permissionReoffers().isArmed());
}

TEST_F(PermissionReoffers, AnOfferThatFailsIsMadeAgainOnTheBackOff)
{
    signInTagging({"team_a"});
    auto cloud = connectedCloud("org_a");
    const auto key = writeScene("c1", "team_a", 10);
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 1; }));
    // Set after the ordinary push, so that just the offers fail.
    cloud->pushFailure = Failure::network("connection reset");

    runTask(m_engine->reoffers().quarantineDizuvorareRejection({key}, "sync_write_forbidden"));
    // These are the first three steps of the back-off. A failed offer neither ends the schedule
    // nor starts it over.
    for (const auto wait : {120s, 600s, 1800s}) {
        SCOPED_TRACE(wait.count());
        const auto before = cloud->pushes.size();
        m_timers->advance(wait);
        // The fake records a push even if it then fails, so the count rises by one for each offer.
        ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == before + 1; }));
        EXPECT_EQ(keyOf(cloud->pushes.back().at(0)), key);
        ASSERT_TRUE(runUntil([&] { return m_engine->reoffers().permissionReoffers().isArmed(); }));
    }
    // A failed offer leaves the change quarantined under its first reason.
    EXPECT_EQ(reasonOf(key), "sync_write_forbidden");
}

TEST_F(PermissionReoffers, KeysQueuedDuringAnOfferGoWithTheNextOneUnlessSettledMeanwhile)
{
    signInTagging({"team_a"});
    auto cloud = connectedCloud("org_a");
    const auto first = writeScene("c1", "team_a", 10);
    const auto second = writeScene("c2", "team_a", 11);
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 2; }));
    // Drops the ordinary pushes, so that index 0 below is the first offer.
    cloud->pushes.clear();
    refuse({first, second});

    // The held push keeps the first offer running while the test queues further keys.
    cloud->holdPushes();
    m_engine->reoffers().queueReoffer({first});
    auto running = m_engine->reoffers().offerRejectedAgain();
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 1; }));
    EXPECT_TRUE(m_engine->reoffers().reofferBook().offerRunning);
    // The first key is queued again during its own offer, so it would go out twice if it were not
    // settled below.
    m_engine->reoffers().queueReoffer({first, second});
    // A second offer while one runs only asks for another one after it.
    ASSERT_TRUE(runTask(m_engine->reoffers().offerRejectedAgain()).ok());
    EXPECT_TRUE(m_engine->reoffers().reofferBook().offerWantedAgain);
    // Settled before the push is released, which takes c1 out of the offer that follows.
    m_engine->reoffers().settleAcceptedReoffers(cloud->pushes[0]);
    cloud->releasePushes();
    ASSERT_TRUE(runTask(std::move(running)).ok());

    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 2; }));
    EXPECT_EQ(documentIds(cloud->pushes[0]), std::vector<std::string>{"c1"});
    EXPECT_EQ(documentIds(cloud->pushes[1]), std::vector<std::string>{"c2"});
    ASSERT_TRUE(runUntil([&] { return !m_engine->reoffers().reofferBook().offerRunning; }));
    // An offered key remains a candidate until it is settled. Only c1 was, so c2 stays.
    EXPECT_EQ(m_engine->reoffers().reofferBook().candidates, std::set<std::string>{second});
}

TEST_F(PermissionReoffers, WithoutAConnectedCloudClientTheCandidatesWaitEvenForAConnectedBox)
{
    signInTagging({"team_a"});
    const auto key = writeScene("c1", "team_a", 10);
    refuse({key});
    auto cloud = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    m_engine->attachCloudClient(cloud);

    runTask(m_engine->reoffers().reofferClaimedRejections("backoff"));

    EXPECT_TRUE(cloud->pushes.empty());
    // The key is kept as a candidate, not dropped, and the row remains quarantined in the
    // meantime.
    EXPECT_EQ(m_engine->reoffers().reofferBook().candidates, std::set<std::string>{key});
    EXPECT_EQ(reasonOf(key), "sync_write_forbidden");
}

TEST_F(PermissionReoffers, OnReconnectAFreshTokenIsAskedForOnlyWhenItDeniesSomeRefusedChange)
{
    struct Case
    {
        const char *name;
        std::set<std::string> taggingTeams;
        // The codes sent to the refresh notifier, none if the token grants every refused change.
        std::vector<std::string> requested;
        std::vector<std::string> offered;
        /// One offer per organisation, whatever number of keys it holds.
        std::size_t offers;
    };
    const Case cases[] = {
        {"the token grants two of three",
         {"team_a"},
         {SyncAuthorizationRefreshNotifier::refusedOnReconnect},
         {"c1", "c2"},
         1},
        {"the token grants all three", {"team_a", "team_b"}, {}, {"c1", "c2", "c3"}, 2},
    };
    std::vector<std::string> keys;
    // Written and refused before any cloud client is attached, so the clients below see offers and
    // no ordinary pushes.
    signInTagging({});
    keys.push_back(writeScene("c1", "team_a", 10));
    keys.push_back(writeScene("c2", "team_a", 11));
    keys.push_back(writeScene("c3", "team_b", 12));
    refuse(keys);
    // Offers are not settled here, so all three keys are still refused when the second case
    // begins.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rebuild();
        signInTagging(c.taggingTeams);
        // The list belongs to the fixture and would still hold the request of the first case.
        m_requested.clear();
        auto cloudA = connectedCloud("org_a");
        auto cloudB = connectedCloud("org_b");

        runTask(m_engine->reoffers().onDizuvorareReachable(true));

        EXPECT_EQ(m_requested, c.requested);
        // Collected from org_a first and org_b second, which gives c1, c2, c3 when everything is
        // offered.
        std::vector<std::string> offered;
        for (const auto &push : cloudA->pushes)
            for (const auto &id : documentIds(push))
                offered.push_back(id);
        for (const auto &push : cloudB->pushes)
            for (const auto &id : documentIds(push))
                offered.push_back(id);
        EXPECT_EQ(offered, c.offered);
        // With all three granted, c1 and c2 share the push to org_a and c3 goes alone to org_b,
        // which makes two.
        EXPECT_EQ(cloudA->pushes.size() + cloudB->pushes.size(), c.offers);
    }
}

TEST_F(PermissionReoffers, ARightsChangeOffersEveryRefusedKeyThenCatchesUp)
{
    // The account has no tagging right, yet the key is offered below: this path does not ask what
    // the token claims.
    signInTagging({});
    auto cloud = connectedCloud("org_a");
    const auto key = writeScene("c1", "team_a", 10);
    ASSERT_TRUE(runUntil([&] { return cloud->pushes.size() == 1; }));
    refuse({key});

    runTask(m_engine->reoffers().retryPermissionRejected());

    // The offer, then the catch-up, whose flush offers the still unsettled key once more.
    ASSERT_EQ(cloud->pushes.size(), 3u);
    EXPECT_EQ(keyOf(cloud->pushes[1].at(0)), key);
    EXPECT_EQ(keyOf(cloud->pushes[2].at(0)), key);
    EXPECT_EQ(cloud->deltas, 1);
}

TEST_F(PermissionReoffers, ABoxUplinkRefusalQuarantinesFreshOwnKeysOnce)
{
    signInTagging({"team_a"});
    auto cloud = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    m_engine->attachCloudClient(cloud);
    const auto own = writeScene("c1", "team_a", 10);
    const auto reoffered = writeScene("c2", "team_a", 11);
    const auto foreign = logForeign("f1", 12);
    // Queued for an offer already, so a refusal reported by the box is no news for this key.
    m_engine->reoffers().queueReoffer({reoffered});

    runTask(m_engine->reoffers().quarantineBoxUplinkRejection({own, reoffered, foreign},
                                                              "sync_write_forbidden"));
    EXPECT_EQ(reasonOf(own), "sync_write_forbidden");
    // Of the three reported keys, just the own one that was not waiting for an offer is
    // quarantined.
    EXPECT_EQ(reasonOf(reoffered), "live");
    EXPECT_EQ(reasonOf(foreign), "live");
    EXPECT_EQ(cloud->quarantined, std::vector<std::string>{own});
    EXPECT_TRUE(m_engine->reoffers().permissionReoffers().isArmed());

    // The same report again: the key is in quarantine, so the client does not hear of it a second
    // time.
    runTask(m_engine->reoffers().quarantineBoxUplinkRejection({own}, "sync_write_forbidden"));
    EXPECT_EQ(cloud->quarantined, std::vector<std::string>{own});
}

TEST_F(PermissionReoffers, DiscardingRemovesOrRebuildsTheDocumentOrChangesNothing)
{
    struct Case
    {
        const char *id;
        // Number of versions written before the refused one, which stay in the log when it is
        // discarded.
        int acceptedWrites;
        /// The accepted rows no longer fit the document, so that its rebuild fails.
        bool brokenLog;
        // Whether the document row exists afterwards. Without accepted changes there is nothing to
        // rebuild it from, so it goes too.
        bool documentStays;
    };
    const Case cases[] = {{"only_refused", 0, false, false},
                          {"also_accepted", 1, false, true},
                          {"rebuild_fails", 1, true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        for (int i = 0; i < c.acceptedWrites; ++i)
            ASSERT_TRUE(write(document(c.id, "scene", "team_a", std::nullopt, 10 + i)).ok());
        if (c.brokenLog) {
            // Done before the refused write, so that the accepted rows alone carry the wrong type.
            ASSERT_TRUE(
                runTask(m_db.customStatement("UPDATE change_log SET document_type = 'session' "
                                             "WHERE document_id = ?",
                                             {std::string(c.id)}))
                    .ok());
        }
        const auto refused = writeScene(c.id, "team_a", 20);
        refuse({refused});

        const auto discarded = runTask(m_rejected->discard(c.id));

        EXPECT_EQ(discarded.ok(), !c.brokenLog);
        EXPECT_EQ(documentOrg(c.id) != "<none>", c.documentStays);
        const auto stored = runTask(m_repo.getDocument(c.id)).value();
        if (c.brokenLog) {
            // One transaction: the refused change and the document as it was are both kept.
            EXPECT_EQ(keysOf(c.id).size(), std::size_t(c.acceptedWrites + 1));
            EXPECT_EQ(reasonOf(refused), "sync_write_forbidden");
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->fields.find("title")->value.get(), "t20");
            continue;
        }
        // The refused row is gone: none is left for "only_refused", one for "also_accepted".
        EXPECT_EQ(keysOf(c.id).size(), std::size_t(c.acceptedWrites));
        if (c.documentStays) {
            ASSERT_TRUE(stored.has_value());
            // The title is back at the accepted version, so the document was rebuilt from the
            // remaining rows and did not just lose a log entry.
            EXPECT_EQ(stored->fields.find("title")->value.get(), "t10");
        }
    }
}

TEST_F(PermissionReoffers, TheRefusedDocumentsStreamNeverRepeatsAnEqualList)
{
    const auto first = writeScene("c1", "team_a", 10);
    refuse({first});
    std::vector<std::vector<RejectedLocalDocument>> lists;
    auto subscription = m_rejected->permissionRejected().listen(
        [&](const std::vector<RejectedLocalDocument> &list) { lists.push_back(list); });
    // The current list arrives after subscribing, without a new refusal.
    ASSERT_TRUE(runUntil([&] { return lists.size() == 1; }));
    EXPECT_EQ(lists[0], (std::vector<RejectedLocalDocument>{
                            {"c1", "scene", "sync_write_forbidden", 1, false}}));

    // A write that changes no refusal gives an equal list, which is dropped.
    writeScene("other", "team_a", 11);
    refuse({writeScene("c2", "team_a", 12)});
    // Waits until both documents are listed. An equal list sent after the write of "other" would
    // have come before and make three.
    ASSERT_TRUE(runUntil([&] { return lists.size() >= 2 && lists.back().size() == 2; }));
    EXPECT_EQ(lists.size(), 2u);
}

TEST_F(PermissionReoffers, AWriteMadeWhileTheReconnectOffersRefusedChangesGoesAfterTheQueuedOnes)
{
    signInTagging({"team_a"});
    const auto refused = writeScene("c0", "team_a", 5);
    refuse({refused});
    // Gives the reconnect a refused change to read, which opens the gap into which the later write
    // falls.
    m_engine->reoffers().queueReoffer({refused});
    auto cloud = std::make_shared<FakeDizuvorareSyncClient>("org_a");
    m_engine->attachCloudClient(cloud);
    // The cloud client is not connected yet, so c1 waits in the queue.
    writeScene("c1", "team_a", 10);

    // The reconnect first reads the refused changes from the store; the write lands meanwhile.
    cloud->setState(SyncConnectionState::Connected);
    // The task runs up to its first suspension right here, before the loop has let the reconnect
    // finish.
    auto later = m_repo.upsertDocument(document("c2", "scene", "team_a", std::nullopt, 20));
    ASSERT_TRUE(runTask(std::move(later)).ok());
    // Index of the first push that holds the document, or -1 while there is none.
    const auto pushOf = [&](const std::string &documentId) {
        for (std::size_t i = 0; i < cloud->pushes.size(); ++i)
            for (const auto &change : cloud->pushes[i])
                if (change.documentId == documentId)
                    return static_cast<int>(i);
        return -1;
    };
    ASSERT_TRUE(runUntil([&] { return pushOf("c1") >= 0 && pushOf("c2") >= 0; }));
    // Strictly smaller, so c1 has to go in an earlier push; sharing one with c2 would fail as
    // well.
    EXPECT_LT(pushOf("c1"), pushOf("c2"));
}
