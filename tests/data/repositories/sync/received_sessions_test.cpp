/*
 * Drives a sync engine through remote deliveries, a bootstrap and a direct repair call, and checks
 * what becomes of sessions whose scheduled start was stored as local wall time. The fixture plugs
 * its own permission, clock and confirmation objects into the engine and signs in; a test then
 * writes documents to the repository, triggers the engine and reads single fields back. Confirmed
 * session ids arrive through a listener that appends them to a list shared by the tests'
 * assertions. Tests that expect a converted time pin the process's zone first, because the result
 * depends on it.
 */
#include "tests/data/repositories/sync/sync_engine_fixture.h"

#include "core/async/timer_source.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"
#include "tests/fakes/fake_recorder_sync_client.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace zavro;
using namespace zavro::test;

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds since the Unix epoch, the unit the clocks of the received changes are built from.
std::int64_t wallNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Sets the process's local zone for its lifetime and puts the previous one back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
    {
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer be valid after the environment changes. tzset then makes the C library
        // read the new zone.
        if (const char *previous = std::getenv("TZ"))
            m_previous = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        // A TZ that was absent before is removed again, so the process returns to the system's
        // default zone.
        if (m_previous)
            ::setenv("TZ", m_previous->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    // Empty when TZ was not set at construction, which the destructor treats differently from a
    // stored value.
    std::optional<std::string> m_previous;
};

/// A remote title change of another device to a session of `entity`.
Json receivedTitleChange(const std::string &id, Hlc hlc, const std::string &entity = "team_1")
{
    // The same clock stamps the entry and the field it sets. The `true` passed to toWireJson
    // selects the form that the client sends at wire version 6, which is the version the box
    // delivery below declares.
    ChangeEntry entry{.hlc = hlc,
                      .createdAt = Hlc{1, 0, "node_me"},
                      .ownerId = "u1",
                      .documentId = id,
                      .documentType = "session",
                      .operation = FieldSetOperation{"title", JsonValue(Json("remote")), hlc},
                      .entityId = entity};
    return entry.toWireJson(true).value();
}

class ReceivedSessions : public SyncEngineFixture
{
protected:
    ReceivedSessions()
    {
        PermissionContext context;
        // This id differs from the "u1" carried by the sessions below, so the link between user
        // and session is the team membership.
        context.userId = "user_1";
        EntityMembership member;
        member.entityId = "team_1";
        member.orgId = "org_a";
        member.roles = {MemberRole::Trainer};
        context.memberships = {member};
        // The members captured here already exist, because in-class initializers run before the
        // constructor's body. The lambdas hold shared pointers by value, so the engine and the
        // tests work on the same objects.
        build([this, context](SyncManagerDeps &deps) {
            deps.permissionService = [p = m_permissions] { return p; };
            deps.permissionContext = [context] {
                return std::static_pointer_cast<PermissionContextSource>(
                    std::make_shared<FixedPermissionContextSource>(context));
            };
            deps.hlcClock = [c = m_clock] { return c; };
            deps.sessionConfirmations = [n = m_confirmations] { return n; };
            deps.timers = m_timers;
        });
        m_confirmed = m_confirmations->confirmedSessionIds().listen(
            [this](const std::string &id) { m_confirmedIds.push_back(id); });
        // The account knows team_9's organisation, but gives the user no role there.
        signIn(session("org_a", {{"team_1", "org_a"}, {"team_9", "org_b"}}));
    }

    /// A session of `entity` whose scheduled start `start` was written by `writer`.
    static CrdtDocument legacySession(const std::string &id, const std::string &start,
                                      const std::string &writer = "node_me",
                                      const std::string &entity = "team_1")
    {
        // The start is stamped 1000 under `writer`, and that node id is what tells a start written
        // here from one written elsewhere. No scheduledStartFormat is set, which leaves the value
        // looking like an old local time.
        CrdtDocument d(id, CrdtMeta{stamp(1), stamp(1), entity, "u1", std::nullopt, std::nullopt},
                       "session");
        d.fields.set("scheduledStart", LwwRegister{JsonValue(Json(start)), stamp(1000, writer)});
        return d;
    }
    std::string field(const std::string &id, const std::string &name)
    {
        const auto stored = runTask(m_repo.getDocument(id)).value();
        const auto *reg = stored ? stored->fields.find(name) : nullptr;
        return reg ? reg->value.get().get<std::string>() : "<none>";
    }

    std::shared_ptr<PermissionServiceImpl> m_permissions =
        std::make_shared<PermissionServiceImpl>();
    std::shared_ptr<HlcClock> m_clock =
        std::make_shared<HlcClock>(HlcClock::create("node_me").value());
    std::shared_ptr<DizuvorareSessionConfirmationNotifier> m_confirmations =
        std::make_shared<DizuvorareSessionConfirmationNotifier>();
    // No test in this file drives these timers after the setup.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::vector<std::string> m_confirmedIds;
    // Declared after m_confirmedIds and therefore destroyed before it, so the list outlives the
    // subscription that appends to it.
    Subscription m_confirmed;
    /// The session the current delivery carries.
    std::string m_pulledId;
    // One minute behind the real time, so that even the latest clock of the bootstrap test, m_now
    // + 449, still lies in the past.
    const std::int64_t m_now = wallNow() - 60'000;
};

// Six stored sessions meet one repair call, and just the first qualifies: 18:00 at UTC+2 becomes
// 16:00 UTC with milliseconds and a Z, and gains the format "utc". The other five each fail one
// condition, namely writer, permission, missing format mark, zone-less text or not being deleted,
// and must come back unchanged.
TEST_F(ReceivedSessions, OnlyThisDevicesLocalStartsOfEditableSessionsAreRewrittenToUtc)
{
    const ScopedTimeZone zone("Etc/GMT-2"); // two hours east of UTC
    struct Case
    {
        const char *name;
        CrdtDocument document;
        std::string start;
        std::string format;
    };
    // Its text is identical to the one that gets converted. Without respect for the mark, a
    // repeated repair would move an already converted start by two hours each time.
    auto marked = legacySession("marked", "2024-05-01T18:00:00");
    marked.fields.set("scheduledStartFormat", LwwRegister{JsonValue(Json("utc")), stamp(1001)});
    auto deleted = legacySession("deleted", "2024-05-01T18:00:00");
    deleted.flags.set("deleted", LwwFlag{true, stamp(1002)});
    const Case cases[] = {
        {"own local time", legacySession("own", "2024-05-01T18:00:00"), "2024-05-01T16:00:00.000Z",
         "utc"},
        {"another device's", legacySession("theirs", "2024-05-01T18:00:00", "node_other"),
         "2024-05-01T18:00:00", "<none>"},
        {"a team the user may not edit",
         legacySession("foreign", "2024-05-01T18:00:00", "node_me", "team_9"),
         "2024-05-01T18:00:00", "<none>"},
        {"already marked as UTC", marked, "2024-05-01T18:00:00", "utc"},
        {"already with a zone", legacySession("zoned", "2024-05-01T16:00:00Z"),
         "2024-05-01T16:00:00Z", "<none>"},
        {"deleted", deleted, "2024-05-01T18:00:00", "<none>"},
    };
    // The sessions are stored before the repair runs, since that call takes no ids and finds its
    // candidates itself.
    for (const auto &c : cases) {
        const auto written = write(c.document);
        ASSERT_TRUE(written) << c.name << ": " << written.failure().toString();
    }

    runTask(m_engine->receivedSessions().repairLegacyScheduledStarts());

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(field(c.document.id, "scheduledStart"), c.start);
        EXPECT_EQ(field(c.document.id, "scheduledStartFormat"), c.format);
    }
    // The rewrite is a local edit: it goes to the change log like any other.
    const auto logged =
        runTask(m_repo.getChangesSince(std::map<std::string, Hlc>{}, std::nullopt)).value();
    // The test wrote "own" with clocks up to 1000, so later entries come from the repair: one for
    // scheduledStart and one for scheduledStartFormat, which makes two.
    const auto rewrites = std::count_if(logged.begin(), logged.end(), [](const ChangeEntry &c) {
        return c.documentId == "own" && c.hlc.millis > 1000;
    });
    EXPECT_EQ(rewrites, 2);
}

TEST_F(ReceivedSessions, EveryDeliveryRepairsItsCommittedSessionsAndTheCloudConfirmsThem)
{
    const ScopedTimeZone zone("Etc/GMT-2");
    struct Case
    {
        const char *id;
        std::function<void(Json)> deliver;
        bool confirmed;
    };
    // Called just by the last case, so the two cloud deliveries run without a box attached.
    auto attachBox = [this] {
        RecorderHealth health;
        health.recorderBaseUrl = "http://127.0.0.1:9";
        health.recorderId = "box_1";
        health.authorizedOrgIds = {"org_a"};
        m_engine->attachRecorderClient(
            std::make_shared<FakeRecorderSyncClient>(SyncConnectionState::Connected), health);
    };
    const Case cases[] = {
        {"pushed",
         [this](Json change) {
             ASSERT_TRUE(runTask(m_engine->processRemoteChanges({std::move(change)}, std::nullopt,
                                                                std::string{"org_a"})));
         },
         true},
        {"pulled_in_two_pages",
         [this](Json change) {
             // The `true` announces a further page. The closing page is empty, so the repair it
             // sets off has to cover sessions received on the earlier page.
             ASSERT_TRUE(runTask(m_engine->applyDizuvorarePulled({std::move(change)}, true,
                                                                 std::nullopt, "org_a")));
             EXPECT_EQ(field(m_pulledId, "scheduledStartFormat"), "<none>")
                 << "the repair waits for the pull's last page";
             ASSERT_TRUE(
                 runTask(m_engine->applyDizuvorarePulled({}, false, std::nullopt, "org_a")));
         },
         true},
        {"from_the_box",
         [this, attachBox](Json change) {
             attachBox();
             Json payload = {{"changes", Json::array({std::move(change)})},
                             {"wire_version", 6},
                             {"reoffers_missing_changes", false}};
             ASSERT_TRUE(runTask(m_engine->handleRecorderMessage(
                 Json{{"type", "sync:delta"}, {"payload", payload}})));
         },
         false},
    };
    // Raised before each use, so each change from node_other is newer than the one delivered
    // before it.
    std::int64_t millis = m_now;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        // Set before the delivery because the two-page case reads it halfway through. Clearing the
        // confirmed ids keeps the earlier cases out of the comparison.
        m_pulledId = c.id;
        m_confirmedIds.clear();
        // The start is a local write and the delivery carries just a title, so a converted start
        // shows that the repair looks at the whole session and not at the received field.
        ASSERT_TRUE(write(legacySession(m_pulledId, "2024-05-01T18:00:00")));
        c.deliver(receivedTitleChange(m_pulledId, Hlc{++millis, 0, "node_other"}));
        EXPECT_EQ(field(m_pulledId, "title"), "remote");
        EXPECT_EQ(field(m_pulledId, "scheduledStart"), "2024-05-01T16:00:00.000Z");
        EXPECT_EQ(m_confirmedIds,
                  c.confirmed ? std::vector<std::string>{m_pulledId} : std::vector<std::string>{});
    }
}

TEST_F(ReceivedSessions, ABootstrapReportsInstallingOnceThenEveryAppliedChunkThenNothing)
{
    std::vector<std::optional<SyncBootstrapProgress>> seen;
    // Records a state just when its progress differs from the last one seen, so changes in other
    // parts of the state add no entries. The empty check must come first, as back() needs an
    // element.
    auto states = m_engine->syncState().listen([&](const SyncState &state) {
        if (seen.empty() || seen.back() != state.bootstrapProgress)
            seen.push_back(state.bootstrapProgress);
    });
    Json documents = Json::array();
    Json tail = Json::array();
    for (int i = 0; i < 450; ++i)
        tail.push_back(
            receivedTitleChange("t" + std::to_string(i), Hlc{m_now + i, 0, "node_other"}));
    // Computed over the same empty document list the answer carries, so the hash matches its
    // content.
    const auto hash =
        SnapshotBaselineDecoder::decode(SnapshotBaselineDecoder::readEntries(documents).value())
            .value()
            .hash;
    const Json answer = {{"snapshot_generation", 4},
                         {"snapshot_hash", hash},
                         {"snapshot_frontier", Json::object()},
                         {"documents", documents},
                         {"changes", tail}};

    // The test plays the downloader here and reports the start and, after the installation, the
    // end by hand.
    m_engine->onSnapshotDownload("org_a", 0);
    const auto installed =
        runTask(m_engine->installDizuvorareSnapshot("org_a", answer), std::chrono::seconds{60});
    ASSERT_TRUE(installed) << installed.failure().toString();
    m_engine->onSnapshotDownload("org_a", std::nullopt);

    using Phase = SyncBootstrapPhase;
    // The total is 0 during the download and 450 from the installation on, when the tail's length
    // is known. Applying then advances in steps of 200: 200, 400, and the remaining 50 bring it to
    // 450.
    const std::vector<std::optional<SyncBootstrapProgress>> expected = {
        std::nullopt,
        SyncBootstrapProgress{"org_a", Phase::Downloading, 0, 0, 0},
        SyncBootstrapProgress{"org_a", Phase::Installing, 0, 0, 450},
        SyncBootstrapProgress{"org_a", Phase::Applying, 0, 0, 450},
        SyncBootstrapProgress{"org_a", Phase::Applying, 0, 200, 450},
        SyncBootstrapProgress{"org_a", Phase::Applying, 0, 400, 450},
        SyncBootstrapProgress{"org_a", Phase::Applying, 0, 450, 450},
        std::nullopt,
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(runTask(m_repo.getDocument("t449")).value().has_value());
    EXPECT_EQ(m_confirmedIds.size(), 450u) << "every session of the tail is confirmed";
}

} // namespace
