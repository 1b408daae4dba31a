/*
 * Runs the sync engine against a fake box and checks when it connects, what it sends and when it
 * stops. A test feeds a discovery round through m_feed, the engine builds a client for the
 * announced box, and the box records the hellos and pushes that reach it. Tests wait with runUntil
 * for something that must happen, then call linkSpin before asserting that nothing more did.
 * Captured log lines show how often a client was built. The engine, box, feed, trust and timers
 * are shared through the fixture, which closes the engine before its own members are destroyed.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "core/platform/in_memory_secure_store.h"
#include "data/repositories/sync/rejected_local_changes_repository_impl.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "tests/data/hostile_stored_rows.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/fakes/fake_recorder_discovery_feed.h"

#include <QCoreApplication>

#include <algorithm>

using namespace zavro;
using namespace zavro::test;
using nlohmann::ordered_json;
using Box = FakeBoxSync;

namespace {

// Gives unwanted follow-up work a chance to show itself, since there is no condition to wait for
// when nothing should happen. A pass returns early once no events are pending, so this is a
// bounded number of turns and not a fixed delay.
void linkSpin()
{
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Media deletion that works, or fails and so stops the wipe.
class ScriptedMediaDeleter final : public SegmentMediaDeleter
{
public:
    explicit ScriptedMediaDeleter(bool fails) : m_fails(fails) {}
    QCoro::Task<Result<void>> deleteAllMedia() override
    {
        // The failure is returned as a Result value and not thrown, so the caller meets it on the
        // ordinary return path.
        if (m_fails)
            co_return Failure::unknown("the media folder is gone");
        co_return Result<void>{};
    }

private:
    bool m_fails;
};

/// The engine following scripted discovery rounds, with real box clients against the fake box on
/// loopback (which counts as the local network here) and real refused-changes bookkeeping.
class BoxLink : public SyncEngineFixture
{
protected:
    // Discovery, timers and the loopback setting must be in place before rebuild(), which creates
    // the engine. The feed and timers already exist here because member initialisers run before
    // the constructor body.
    BoxLink()
    {
        m_discovery = [feed = m_feed] {
            return std::static_pointer_cast<RecorderDiscoveryFeed>(feed);
        };
        m_recorderLink.timers = m_timers;
        m_recorderLink.loopbackIsLocalNetwork = true;
        rebuild();
    }
    // Runs before the members below are destroyed, so the engine never outlives the box, the feed
    // or the log watch.
    ~BoxLink() override { closeEngine(); }

    /// Ends the engine and lets the reads its last rounds started come back while the store
    /// still lives: the database thread answers in order, so a read queued last is answered last.
    void closeEngine()
    {
        m_engine.reset();
        // One pass lets finished work resume and then waits behind the reads it queued. Repeating
        // it covers reads that were started by the answers to earlier ones.
        for (int i = 0; i < 3; ++i) {
            linkSpin();
            // In a helper, ASSERT leaves the helper alone; the calling test or destructor carries
            // on.
            ASSERT_TRUE(runTask(m_db.customSelect("SELECT 1", {})).ok());
        }
    }

    // Without a store the accountLocalState dependency stays as the base fixture set it. The wipe
    // test passes one to control whether media deletion succeeds.
    void rebuild(std::shared_ptr<AccountLocalStateStore> store = {})
    {
        build([this, store](SyncManagerDeps &deps) {
            deps.rejectedLocalChanges = [repository = m_rejected] {
                return std::static_pointer_cast<RejectedLocalChangesRepository>(repository);
            };
            deps.timers = m_timers;
            if (store)
                deps.accountLocalState = [store] { return store; };
        });
    }

    // Whatever the id, the address is that of the one fake box, so tests tell boxes apart by id in
    // the log and not by where requests arrive. The team and organisation match member(), which
    // makes the box one that serves the signed-in account.
    RecorderHealth health(RecorderMode mode, std::string id, std::string version = "3.2.0")
    {
        RecorderHealth h;
        h.recorderBaseUrl = box.baseUrl();
        h.recorderId = std::move(id);
        h.version = std::move(version);
        h.mode = mode;
        h.entities = {RecorderEntityInfo{"team_a", "Team A", std::nullopt}};
        h.authorizedOrgIds = {"org_a"};
        return h;
    }
    static ServerAuthSession member() { return session("org_a", {{"team_a", "org_a"}}); }

    // Relies on listen() delivering the current state at once. If it did not, the result would
    // stay Error and no check for Connected or Disconnected would pass by accident. The
    // subscription is declared after state, so it ends before the variable its callback refers to.
    SyncConnectionState recorderState()
    {
        auto state = SyncConnectionState::Error;
        auto watching =
            m_engine->recorderConnectionState().listen([&](SyncConnectionState s) { state = s; });
        return state;
    }
    // Looks at the state and at whether a hello was counted; it does not wait for the round to
    // end. A test that goes on to compare hello counts spins first.
    bool connectedAndIdle()
    {
        return recorderState() == SyncConnectionState::Connected && box.count(Box::hello) > 0;
    }
    /// Pushes that carried exactly the tombstone of `entityId`.
    int tombstonePushes(const std::string &entityId)
    {
        int count = 0;
        for (const auto &body : box.bodies(Box::push)) {
            const auto &changes = body["changes"];
            // A tombstone sent along with other changes is not counted, which separates the
            // dedicated tombstone push from an ordinary batch. The operation is searched as text,
            // so its exact JSON shape does not matter here.
            if (changes.size() == 1 && changes[0]["document_id"] == entityId &&
                changes[0]["operation"].dump().find("deleted") != std::string::npos)
                ++count;
        }
        return count;
    }
    // Builds the key as clock text, a NUL and the document id, the form used in the quarantine
    // set. The newest row is the one with the highest row id, not the highest clock. A document
    // must have been written before, since at(0) throws on an empty result.
    std::string newestKeyOf(const std::string &id)
    {
        const auto rows = runTask(m_db.customSelect("SELECT hlc FROM change_log WHERE "
                                                    "document_id = ? ORDER BY id DESC LIMIT 1",
                                                    {id}))
                              .value();
        return std::get<std::string>(rows.at(0).values()[0]) + '\0' + id;
    }

    /// The lines logged during this test; the hub's own history is capped and shared.
    int countLogged(const std::string &part) const
    {
        return static_cast<int>(
            std::count_if(m_logLines.begin(), m_logLines.end(), [&](const std::string &line) {
                return line.find(part) != std::string::npos;
            }));
    }

    // Declared before the subscription that fills it, so it exists before the first record arrives
    // and is destroyed after listening has ended.
    std::vector<std::string> m_logLines;
    Subscription m_logWatch = LogHub::instance().records().listen(
        [this](const LogRecord &record) { m_logLines.push_back(record.message); });
    Box box;
    std::shared_ptr<FakeRecorderDiscoveryFeed> m_feed =
        std::make_shared<FakeRecorderDiscoveryFeed>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    // m_dao and m_repo are inherited, so they are already constructed when this initialiser uses
    // them.
    std::shared_ptr<RejectedLocalChangesRepositoryImpl> m_rejected =
        std::make_shared<RejectedLocalChangesRepositoryImpl>(m_dao, m_repo,
                                                             [] { return "node_me"; });
};

} // namespace

// ---- when the link runs ----------------------------------------------------------------------

TEST_F(BoxLink, ARoundWithoutABoxLeavesAConnectedClientAlone)
{
    m_feed->round(health(RecorderMode::Community, "box_stay"));
    ASSERT_TRUE(runUntil([&] { return connectedAndIdle(); }));
    // Lets hellos still under way arrive before the count is taken; a late one would look like a
    // reaction to the empty round.
    linkSpin();
    const int hellos = box.count(Box::hello);

    m_feed->round(std::nullopt);
    linkSpin();

    EXPECT_EQ(recorderState(), SyncConnectionState::Connected);
    EXPECT_EQ(box.count(Box::hello), hellos);
    // One build in total means the client from the first round is still the one in use.
    EXPECT_EQ(countLogged("(box_stay) — (re)connecting sync"), 1);
}

TEST_F(BoxLink, TheSameBoxBackfillsWithoutARebuildAndGetsEachTombstoneOncePerConnection)
{
    auto team = document("team_a", "entity", "team_a", std::nullopt, 10);
    // The deletion has its own clock, 20, later than the document's 10. The check on the tombstone
    // below depends on that difference.
    team.flags.set("deleted", LwwFlag{true, stamp(20)});
    ASSERT_TRUE(write(team).ok());

    m_feed->round(health(RecorderMode::Community, "box_same"));
    ASSERT_TRUE(runUntil([&] { return tombstonePushes("team_a") == 1; }));
    for (int i = 0; i < 2; ++i)
        m_feed->round(health(RecorderMode::Community, "box_same"));
    linkSpin();

    EXPECT_EQ(tombstonePushes("team_a"), 1);
    EXPECT_EQ(box.count(Box::hello), 1) << "the client was never rebuilt";
    EXPECT_EQ(countLogged("(box_same) — (re)connecting sync"), 1);
    // The tombstone carries the clock of the deleted flag, 20, and not the document's 10. An
    // entity without that flag yields no change at all.
    const auto tombstone = SyncManagerImpl::entityTombstoneChange(team);
    ASSERT_TRUE(tombstone);
    EXPECT_EQ(tombstone->hlc, stamp(20));
    EXPECT_TRUE(std::holds_alternative<FlagSetOperation>(tombstone->operation.kind()));
    EXPECT_FALSE(SyncManagerImpl::entityTombstoneChange(
        document("team_b", "entity", "team_b", std::nullopt, 10)));
}

TEST_F(BoxLink, SigningOutAtAProBoxParksAndSigningInResumesWithAFreshClient)
{
    // Trust comes before the round, because an untrusted Pro box is synced in the community scope
    // and without a token.
    m_trust->trust("box_park", box.baseUrl());
    signIn(member());
    m_feed->round(health(RecorderMode::Pro, "box_park"));
    ASSERT_TRUE(runUntil([&] { return connectedAndIdle(); }));

    signOut();
    // Read without waiting: the link must be down by the time signOut() returns.
    EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);
    EXPECT_EQ(countLogged("signed out at Pro box box_park — pausing recorder sync until sign-in"),
              1);
    // Parked: a round of the same box builds nothing while nobody is signed in.
    m_feed->round(health(RecorderMode::Pro, "box_park"));
    linkSpin();
    const int hellos = box.count(Box::hello);
    EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);

    // No discovery round follows this sign-in, so the engine has to resume from the box it
    // remembered while parked. That makes two builds in total, one at the start and one here.
    signIn(member());
    ASSERT_TRUE(runUntil([&] {
        return recorderState() == SyncConnectionState::Connected && box.count(Box::hello) > hellos;
    }));
    EXPECT_EQ(countLogged("signed in at Pro box box_park — resuming recorder sync"), 1);
    EXPECT_EQ(countLogged("(box_park) — (re)connecting sync"), 2);
}

TEST_F(BoxLink, AForeignBoxIsLoggedOnceAndNeverSyncedWith)
{
    // The verdict comes from the feed, as health() itself lists the organisation of the signed-in
    // account. Three rounds must still give a single log line.
    m_feed->foreign = {"box_far"};
    signIn(member());
    for (int i = 0; i < 3; ++i)
        m_feed->round(health(RecorderMode::Community, "box_far"));
    linkSpin();

    EXPECT_EQ(box.count(Box::hello), 0);
    EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);
    EXPECT_EQ(countLogged("Recorder box_far serves none of the signed-in account's organisations"),
              1);
}

TEST_F(BoxLink, AnOutdatedWireDemotesTheBoxVersionAndOnlyANewVersionConnectsAgain)
{
    // HTTP 426, Upgrade Required, is the box's answer to a hello whose wire format it no longer
    // accepts.
    box.script(Box::hello, Box::reply(426));
    m_feed->round(health(RecorderMode::Community, "box_old", "1.0.0"));
    ASSERT_TRUE(runUntil([&] { return recorderState() == SyncConnectionState::WireOutdated; }));
    // The refusal is stored as a pair of id and version. A second round with 1.0.0 therefore sends
    // no hello, while 1.1.0 is a new pair and brings the count to 2.
    EXPECT_EQ(m_feed->rejected,
              (std::vector<std::pair<std::string, std::string>>{{"box_old", "1.0.0"}}));

    m_feed->round(health(RecorderMode::Community, "box_old", "1.0.0"));
    linkSpin();
    EXPECT_EQ(box.count(Box::hello), 1);

    m_feed->round(health(RecorderMode::Community, "box_old", "1.1.0"));
    ASSERT_TRUE(runUntil([&] { return recorderState() == SyncConnectionState::Connected; }));
    EXPECT_EQ(box.count(Box::hello), 2);
}

TEST_F(BoxLink, AnInvalidBoxIdBuildsNoClient)
{
    m_feed->round(health(RecorderMode::Community, "../box"));
    linkSpin();
    // Counts requests of every kind, so a client that failed before its hello would be noticed
    // too.
    EXPECT_EQ(box.peer().totalRequests(), 0);
    EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);
}

// ---- what a box may have -----------------------------------------------------------------------

TEST_F(BoxLink, AnUntrustedProBoxSyncsTheCommunityScopeUntilItIsTrusted)
{
    // The session is complete, with a token and an organisation, so their absence from the hellos
    // below is due to the missing trust alone.
    signIn(member());
    ASSERT_TRUE(write(document("s1", "session", "team_a", std::nullopt, 10)).ok());
    ASSERT_TRUE(write(document("sc1", "scene", "team_a", "s1", 11)).ok());
    m_feed->round(health(RecorderMode::Pro, "box_new"));
    ASSERT_TRUE(runUntil([&] { return !box.log().empty(); }));
    linkSpin();

    for (const auto &request : box.requests(Box::hello))
        EXPECT_FALSE(request.headers.contains("authorization")) << "no token for an unproven box";
    for (const auto &body : box.bodies(Box::hello))
        EXPECT_FALSE(body.contains("org_id"));
    for (const auto &change : box.log())
        EXPECT_TRUE(change["document_type"] == "session" || change["document_type"] == "entity")
            << change["document_type"];
    // The scene sc1 was written as well but is outside the community scope, so s1 must be the sole
    // document.
    EXPECT_EQ(box.loggedDocuments(), (std::vector<std::string>{"s1"}));

    // Proof arrives later: the next round of the same box fills in the wider scope, once.
    m_trust->trust("box_new", box.baseUrl());
    // Taken before the next round, so that exactly one more back-fill can be told from earlier
    // ones.
    const int backfills = countLogged("pro back-fill → re-pushing");
    m_feed->round(health(RecorderMode::Pro, "box_new"));
    ASSERT_TRUE(runUntil([&] {
        const auto logged = box.loggedDocuments();
        return std::find(logged.begin(), logged.end(), "sc1") != logged.end();
    }));
    // The scene may reach the box by the ordinary push before the back-fill has read the store;
    // on a loaded machine the back-fill then still runs.
    ASSERT_TRUE(runUntil([&] { return countLogged("pro back-fill → re-pushing") > backfills; }));
    m_feed->round(health(RecorderMode::Pro, "box_new"));
    linkSpin();
    EXPECT_EQ(countLogged("pro back-fill → re-pushing"), backfills + 1);

    // A round still running takes the request along and says hello once more after it.
    runTask(m_engine->syncNow());
    ASSERT_TRUE(runUntil(
        [&] { return box.requests(Box::hello).back().headers.contains("authorization"); }));
    // Earlier hellos went out without a token, so the last one is what shows the wider scope in
    // use.
    const auto last = box.requests(Box::hello).back();
    EXPECT_EQ(last.headers.at("authorization"), "Bearer token_1");
    EXPECT_EQ(box.bodies(Box::hello).back()["org_id"], "org_a");
}

// Both boxes run in Community mode and send the same rejection, so trust is the one thing that can
// change the outcome.
TEST_F(BoxLink, UplinkRejectionsQuarantineOwnChangesOnlyFromATrustedBox)
{
    ASSERT_TRUE(write(document("s1", "session", std::nullopt, std::nullopt, 10)).ok());
    const auto key = newestKeyOf("s1");
    const auto rejection = [&] {
        // The text before the NUL is the clock, so the rejection names precisely the change that
        // was just written.
        return ordered_json::array({{{"hlc", key.substr(0, key.find('\0'))},
                                     {"document_id", "s1"},
                                     {"code", "sync_write_forbidden"}}});
    };

    box.uplinkRejections = rejection();
    m_feed->round(health(RecorderMode::Community, "box_unproven"));
    ASSERT_TRUE(runUntil([&] { return connectedAndIdle(); }));
    linkSpin();
    // The rejection is logged but must leave the book empty; otherwise an unproven box could hold
    // back the user's own changes.
    EXPECT_TRUE(m_engine->reoffers().reofferBook().boxQuarantined.empty());
    EXPECT_GE(countLogged("uplink rejection(s) of the unverified box box_unproven"), 1);

    m_trust->trust("box_proven", box.baseUrl());
    box.uplinkRejections = rejection();
    m_feed->round(health(RecorderMode::Community, "box_proven"));
    ASSERT_TRUE(
        runUntil([&] { return !m_engine->reoffers().reofferBook().boxQuarantined.empty(); }));
    // Comparing the whole set also shows that nothing besides the named change was quarantined.
    EXPECT_EQ(m_engine->reoffers().reofferBook().boxQuarantined, (std::set<std::string>{key}));
}

TEST_F(BoxLink, ChangeRowsPastTodaysLimitsStayBehindAndTheRestOfTheLogReachesTheBox)
{
    ASSERT_TRUE(write(document("s_ok", "session", "team_a", std::nullopt, 100)).ok());
    ASSERT_TRUE(write(document("s_old", "session", "team_a", std::nullopt, 110)).ok());
    // Taken before the oversized and deeply nested rows are stored, so it holds just the two
    // changes the box is expected to receive.
    const auto readable = loggedKeys();
    ASSERT_EQ(readable.size(), 2u);
    // s_old as an older release left it: its state and a change row holding a 2 MiB title, and a
    // change nested 300 deep.
    storeRawChange(m_db, stamp(120), "s_old", fieldSetText("title", oversizedTitle(), stamp(120)));
    storeRawChange(m_db, stamp(121), "s_old", fieldSetText("v", overdeepValue(), stamp(121)));
    auto poisoned = document("s_old", "session", "team_a", std::nullopt, 110);
    // The stored title has clock 120, the same as its change row, so state and log agree on the
    // oversized value.
    poisoned.fields.set("title",
                        LwwRegister{JsonValue(ordered_json(oversizedTitle())), stamp(120)});
    storeRawState(m_db, poisoned);

    m_feed->round(health(RecorderMode::Community, "box_rows"));
    ASSERT_TRUE(runUntil([&] { return box.log().size() >= readable.size(); }));
    // The wait above ends at two changes; spinning on lets a wrongly sent third one arrive and
    // break the comparison.
    linkSpin();
    // A set, so a change pushed twice does not fail the test; what counts is which changes reached
    // the box.
    std::set<std::string> pushed;
    for (const auto &change : box.log())
        pushed.insert(change["hlc"].get<std::string>() + " " +
                      change["document_id"].get<std::string>());
    EXPECT_EQ(pushed, readable);
}

// ---- the wipe --------------------------------------------------------------------------------

TEST_F(BoxLink, AfterAWipeTheBoxStaysDisconnectedUntilTheNextRoundAlsoWhenTheWipeFails)
{
    const auto secrets = std::make_shared<InMemorySecureStore>();
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing wipe" : "wipe");
        auto media = std::make_shared<ScriptedMediaDeleter>(fails);
        rebuild(std::make_shared<AccountLocalStateStore>(m_db, *media, *secrets));
        // Log lines are kept across both passes, so each needs its own id. The closing bracket in
        // the search below keeps box_wipe from matching box_wipe_fail.
        const std::string id = fails ? "box_wipe_fail" : "box_wipe";
        m_feed->round(health(RecorderMode::Community, id));
        ASSERT_TRUE(runUntil([&] { return recorderState() == SyncConnectionState::Connected; }));
        const int subscriptions = m_feed->subscriptions;

        const auto wiped = runTask(m_engine->wipeLocalState());
        EXPECT_EQ(wiped.ok(), !fails);
        EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);
        // Exactly one new subscription, also after a failed wipe; without it no later round could
        // reach the engine.
        EXPECT_EQ(m_feed->subscriptions, subscriptions + 1);
        EXPECT_TRUE(m_feed->isListened());
        // With no round since the wipe, the engine must not reconnect from what it knew before.
        linkSpin();
        EXPECT_EQ(recorderState(), SyncConnectionState::Disconnected);

        m_feed->round(health(RecorderMode::Community, id));
        ASSERT_TRUE(runUntil([&] { return recorderState() == SyncConnectionState::Connected; }));
        EXPECT_EQ(countLogged("(" + id + ") — (re)connecting sync"), 2) << "a fresh client";
        // The store was built from media, which ends with this pass, so the engine using that
        // store has to go first.
        closeEngine();
    }
}

TEST_F(BoxLink, AFailedDiscoveryStreamIsSubscribedAgainAfterASecond)
{
    // The engine built in the constructor has already subscribed, so the test compares against
    // this number and not zero.
    const int subscriptions = m_feed->subscriptions;
    m_feed->fail();
    EXPECT_FALSE(m_feed->isListened());
    // The manual clock places the retry exactly: nothing at 999 ms, and the one further
    // millisecond reaches 1000 and triggers it.
    m_timers->advance(std::chrono::milliseconds(999));
    EXPECT_EQ(m_feed->subscriptions, subscriptions);
    m_timers->advance(std::chrono::milliseconds(1));
    EXPECT_EQ(m_feed->subscriptions, subscriptions + 1);
    EXPECT_TRUE(m_feed->isListened());
}
