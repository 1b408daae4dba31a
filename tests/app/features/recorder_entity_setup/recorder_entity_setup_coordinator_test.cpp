/*
 * Publishes box discovery statuses by hand to a real coordinator and checks which setup triggers
 * come out and which decisions get stored. A status enters through send(), which returns once the
 * coordinator is idle; the listener has by then appended any trigger to m_triggers, and the test
 * answers it with recordAnswer() or ends it with sheetClosed(). Two stores carry state from one
 * connection to the next: the visibility fake with known boxes and decisions, and the setup memory
 * with answers per user and box. The last two tests need no coordinator and check the fallback
 * name and the reading of remembered answers directly.
 */
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"

#include "core/log/log_hub.h"
#include "core/platform/in_memory_key_value_store.h"
#include "domain/crdt/document_repository.h"
#include "domain/notifications/notification_service.h"
#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/support/hostile_json.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <map>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
using TriggerKind = RecorderEntitySetupTrigger::Kind;

namespace {

/// The team documents this device holds, by id; only reads.
class TeamDocuments : public DocumentRepository
{
public:
    // Sets the "deleted" flag explicitly in both cases, so put("kept", false) is a held, live
    // team, which differs from an id that was never put. A second put for the same id replaces the
    // first.
    void put(const std::string &id, bool deleted)
    {
        CrdtDocument document(id, {}, "entity");
        document.flags.set("deleted", LwwFlag{deleted, {}});
        docs[id] = document;
    }
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override
    {
        // Refuses writes, so a coordinator that tried to change a team document would get a
        // failure instead of quietly passing.
        co_return Failure::unsupportedOperation();
    }
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        const auto found = docs.find(id);
        // An id not held is a successful empty answer, not a failure. Most tests rely on it: "t1"
        // is never put, yet it must still be offered.
        if (found == docs.end())
            co_return std::optional<CrdtDocument>{};
        co_return std::optional<CrdtDocument>{found->second};
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override { return {}; }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string, std::optional<std::string>,
                                                           bool) override
    {
        return {};
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return {};
    }
    std::map<std::string, CrdtDocument> docs;
};

// Each team id also yields the entity name, so {"t1"} becomes one entity "t1" named "Team t1". An
// empty list or an empty id is allowed and gives the incomplete statuses the first test sends.
BoxDiscoveryConnected connected(std::string id, std::vector<std::string> teams,
                                std::string name = "Halle")
{
    BoxDiscoveryConnected status;
    status.recorderId = std::move(id);
    status.recorderBaseUrl = "http://127.0.0.1:9";
    status.name = std::move(name);
    for (const auto &team : teams)
        status.entities.push_back({team, "Team " + team, std::nullopt});
    return status;
}

// Members are initialised in declaration order and the coordinator takes the status stream,
// documents, visibility and memory in its constructor, so these must stay declared above it. The
// memory in turn needs m_store.
class RecorderEntitySetupCoordinatorTest : public testing::Test
{
protected:
    RecorderEntitySetupCoordinatorTest()
    {
        // Listening starts before a test sends its first status, so no trigger can be missed.
        m_subscription = m_coordinator->triggers().listen(
            [this](const RecorderEntitySetupTrigger &trigger) { m_triggers.push_back(trigger); });
    }
    void send(BoxDiscoveryStatus status)
    {
        m_status.add(std::move(status));
        settle();
    }
    // Idle alone is not taken as the end: five more rounds of the event loop let queued deliveries
    // reach the listener before a test counts triggers. The ASSERT leaves only this helper, so
    // after a timeout the test is marked failed but goes on running.
    void settle()
    {
        ASSERT_TRUE(runUntil([&] { return m_coordinator->idle(); }, 5s));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    std::vector<std::string> ids(const RecorderEntitySetupTrigger &trigger)
    {
        std::vector<std::string> out;
        for (const auto &candidate : trigger.entities)
            out.push_back(candidate.id);
        return out;
    }

    BehaviorSubject<BoxDiscoveryStatus> m_status{BoxDiscoveryUnknown{}};
    // Read through a lambda at the time of the call, so a test can sign the user out midway by
    // resetting it.
    std::optional<std::string> m_user = std::string("user-1");
    std::shared_ptr<TeamDocuments> m_documents = std::make_shared<TeamDocuments>();
    std::shared_ptr<FakeEntityVisibilityRepository> m_visibility =
        std::make_shared<FakeEntityVisibilityRepository>();
    std::shared_ptr<InMemoryKeyValueStore> m_store = std::make_shared<InMemoryKeyValueStore>();
    // Works on the same m_store the tests hold, which lets them put raw JSON under keyFor() and
    // have the coordinator find it.
    std::shared_ptr<RecorderSetupMemory> m_memory = std::make_shared<RecorderSetupMemory>(m_store);
    std::unique_ptr<RecorderEntitySetupCoordinator> m_coordinator =
        std::make_unique<RecorderEntitySetupCoordinator>(
            m_status.stream(), [this] { return m_user; }, m_documents, m_visibility, m_memory);
    // Grows over the whole test and is not cleared between sends, so the expected sizes are
    // running totals.
    std::vector<RecorderEntitySetupTrigger> m_triggers;
    Subscription m_subscription;
};

TEST_F(RecorderEntitySetupCoordinatorTest, AsksOncePerConnectionAndAgainAfterADisconnect)
{
    send(connected("box-1", {}));
    send(connected("", {"t1"}));
    EXPECT_TRUE(m_triggers.empty()) << "no teams or no id: nothing, and nothing marked";
    EXPECT_EQ(m_visibility->recordConnectCalls, 0);

    // The two incomplete statuses must not have used up this connection: the same box id still
    // asks, as a first connect, and is recorded for the first time.
    send(connected("box-1", {"t1", "t2"}));
    ASSERT_EQ(m_triggers.size(), 1u);
    EXPECT_EQ(m_triggers[0].kind, TriggerKind::FirstConnect);
    EXPECT_EQ(ids(m_triggers[0]), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(m_triggers[0].recorderName, "Halle");
    // Closing the sheet here makes the next check meaningful: if the renamed box stays silent, an
    // open sheet cannot be the reason.
    m_coordinator->sheetClosed("box-1");

    send(connected("box-1", {"t1", "t2"}, "Halle 2"));
    EXPECT_EQ(m_triggers.size(), 1u) << "a renamed box of the same connection";
    EXPECT_EQ(m_visibility->recordConnectCalls, 1);

    // Losing the box ends the connection, so the same teams, still undecided, are offered again.
    // The kind changes because the first connect was recorded.
    send(BoxDiscoveryNotFound{});
    send(connected("box-1", {"t1", "t2"}));
    ASSERT_EQ(m_triggers.size(), 2u);
    EXPECT_EQ(m_triggers[1].kind, TriggerKind::NewEntities) << "the box is known now";
}

TEST_F(RecorderEntitySetupCoordinatorTest, DeletedTeamsAreNeverOfferedAndDecidedOnesNotAgain)
{
    m_documents->put("gone", true);
    m_documents->put("kept", false);
    m_visibility->decide("decided", "hidden");
    // "gone" drops out by its document flag and "decided" by its stored decision. "new" has no
    // document at all, which does not count as deleted. The order reported by the box is kept.
    send(connected("box-1", {"gone", "decided", "kept", "new"}));
    ASSERT_EQ(m_triggers.size(), 1u);
    EXPECT_EQ(ids(m_triggers[0]), (std::vector<std::string>{"kept", "new"}));

    send(BoxDiscoveryNotFound{});
    m_visibility->decide("kept", "visible");
    m_visibility->decide("new", "visible");
    m_coordinator->sheetClosed("box-1");
    send(connected("box-1", {"gone", "decided", "kept", "new"}));
    EXPECT_EQ(m_triggers.size(), 1u);
    EXPECT_EQ(m_visibility->recordConnectCalls, 2) << "the known box is updated all the same";
}

// Each case builds its own store, status and coordinator, so no answer leaks into the next one.
// Only m_documents is shared, and it is empty here, so no team counts as deleted.
TEST_F(RecorderEntitySetupCoordinatorTest, TheTriggerKindFollowsTheBoxAndTheRememberedAnswers)
{
    struct Case
    {
        const char *what;
        bool knownBox;
        std::optional<std::string> user;
        // Raw JSON stored for user-1 and box-1 before the connect; nullptr stores nothing.
        const char *remembered;
        // No value means that no trigger may come; the offered list is then not compared.
        std::optional<TriggerKind> expected;
        std::vector<std::string> offered;
    };
    // Any readable remembered answer turns the kind into NewEntities, even one for a team the box
    // no longer reports. With {"t1": "hidden"}, t1 is taken as answered and only t2 is offered. An
    // array instead of an object counts as nothing remembered, so that case is a first connect
    // with both teams.
    const Case cases[] = {
        {"new box, nothing remembered",
         false,
         "user-1",
         nullptr,
         TriggerKind::FirstConnect,
         {"t1", "t2"}},
        {"new box, nobody signed in",
         false,
         std::nullopt,
         nullptr,
         TriggerKind::FirstConnect,
         {"t1", "t2"}},
        {"known box", true, "user-1", nullptr, TriggerKind::NewEntities, {"t1", "t2"}},
        {"an answer for another team of the box",
         false,
         "user-1",
         R"({"old": "hidden"})",
         TriggerKind::NewEntities,
         {"t1", "t2"}},
        {"one team remembered",
         false,
         "user-1",
         R"({"t1": "hidden"})",
         TriggerKind::NewEntities,
         {"t2"}},
        {"every team remembered: no sheet",
         false,
         "user-1",
         R"({"t1": "hidden", "t2": "Visible"})",
         std::nullopt,
         {}},
        {"unreadable memory",
         false,
         "user-1",
         R"(["t1"])",
         TriggerKind::FirstConnect,
         {"t1", "t2"}},
    };
    for (const auto &c : cases) {
        auto visibility = std::make_shared<FakeEntityVisibilityRepository>();
        if (c.knownBox)
            visibility->knownRecorderNames["box-1"] = "Halle";
        auto store = std::make_shared<InMemoryKeyValueStore>();
        if (c.remembered)
            (void)runTask(
                store->setString(RecorderSetupMemory::keyFor("user-1", "box-1"), c.remembered), 5s);
        BehaviorSubject<BoxDiscoveryStatus> status{BoxDiscoveryUnknown{}};
        auto user = c.user;
        RecorderEntitySetupCoordinator coordinator(
            status.stream(), [user] { return user; }, m_documents, visibility,
            std::make_shared<RecorderSetupMemory>(store));
        std::vector<RecorderEntitySetupTrigger> seen;
        auto listening = coordinator.triggers().listen(
            [&](const RecorderEntitySetupTrigger &trigger) { seen.push_back(trigger); });
        status.add(connected("box-1", {"t1", "t2"}));
        ASSERT_TRUE(runUntil([&] { return coordinator.idle(); }, 5s));
        // Without a sheet the remembered answers must still become decisions. "Visible" with a
        // capital letter ends up as "visible", since only the exact text "hidden" hides a team.
        if (!c.expected) {
            EXPECT_TRUE(seen.empty()) << c.what;
            EXPECT_EQ(visibility->decisions.at("t1"), "hidden") << c.what;
            EXPECT_EQ(visibility->decisions.at("t2"), "visible") << c.what;
            continue;
        }
        ASSERT_EQ(seen.size(), 1u) << c.what;
        EXPECT_EQ(seen[0].kind, *c.expected) << c.what;
        EXPECT_EQ(ids(seen[0]), c.offered) << c.what;
    }
}

TEST_F(RecorderEntitySetupCoordinatorTest, AnswersBecomeDecisionsAndAreRemembered)
{
    // A name of blanks is stored as the fallback: "box-1" has five characters, fewer than six, so
    // all of it follows "Box ".
    send(connected("box-1", {"t1", "t2", "t3"}, "   "));
    EXPECT_EQ(m_visibility->knownRecorderNames.at("box-1"), "Box box-1");
    ASSERT_EQ(m_triggers.size(), 1u);
    EXPECT_EQ(m_triggers[0].recorderName, "   ") << "the sheet gets the name as reported";
    (void)runTask(m_store->setString(RecorderSetupMemory::keyFor("user-1", "box-1"),
                                     R"({"other": "hidden"})"),
                  5s);
    // The set names the teams to show; the offered teams left out of it, t1 and t3, become hidden.
    runTask(m_coordinator->recordAnswer(m_triggers[0], {"t2"}), 5s);
    EXPECT_EQ(m_visibility->decisions, (std::map<std::string, std::string>{
                                           {"t1", "hidden"}, {"t2", "visible"}, {"t3", "hidden"}}));
    EXPECT_EQ(m_visibility->recorded.at(0).recorderId, "box-1");
    EXPECT_EQ(m_visibility->recordDecisionsCalls, 1);
    // The entry for "other" was written after the trigger and must survive, so the answers are
    // merged into what is stored: one old entry plus three new ones make four.
    const auto remembered = m_memory->read("box-1", "user-1");
    EXPECT_EQ(remembered.size(), 4u);
    EXPECT_EQ(remembered.at("other"), EntityVisibilityStatus::Hidden);
    EXPECT_EQ(remembered.at("t2"), EntityVisibilityStatus::Visible);

    // Nobody signed in: decisions only.
    m_user.reset();
    // An empty set hides all the offered teams. The memory belongs to a user, so without one t2
    // keeps its earlier remembered answer while its decision changes.
    runTask(m_coordinator->recordAnswer(m_triggers[0], {}), 5s);
    EXPECT_EQ(m_visibility->decisions.at("t2"), "hidden");
    EXPECT_EQ(m_memory->read("box-1", "user-1").at("t2"), EntityVisibilityStatus::Visible);
}

TEST_F(RecorderEntitySetupCoordinatorTest, AnswersThatCannotBeStoredAreShownToTheUser)
{
    struct Shown : TypedNotificationPresenter<FailureNotification>
    {
        void present(const FailureNotification &notification) override
        {
            failures.push_back(notification.failure);
        }
        std::vector<Failure> failures;
    };
    auto shown = std::make_shared<Shown>();
    auto notifications = std::make_shared<NotificationService>(
        std::vector<std::shared_ptr<NotificationPresenter>>{shown});
    notifications->resume();
    // The subscription belongs to the coordinator about to be replaced, so it is ended first and a
    // new one is taken from the replacement.
    m_subscription.cancel();
    m_coordinator = std::make_unique<RecorderEntitySetupCoordinator>(
        m_status.stream(), [this] { return m_user; }, m_documents, m_visibility, m_memory,
        notifications);
    m_subscription = m_coordinator->triggers().listen(
        [this](const RecorderEntitySetupTrigger &trigger) { m_triggers.push_back(trigger); });
    send(connected("box-1", {"t1"}));
    ASSERT_EQ(m_triggers.size(), 1u);
    // Set only after the connect, so the failure hits the storing of the answer and not the offer.
    m_visibility->decisionsFailure = Failure::unknown("disk full");
    runTask(m_coordinator->recordAnswer(m_triggers[0], {"t1"}), 5s);
    ASSERT_EQ(shown->failures.size(), 1u);
    EXPECT_EQ(shown->failures[0].message(), "disk full");
    // An answer remembered despite the failed write would count as given at a later connect, and
    // the team would not be offered again.
    EXPECT_TRUE(m_memory->read("box-1", "user-1").empty()) << "nothing remembered as answered";
}

TEST_F(RecorderEntitySetupCoordinatorTest, ManualOffersIgnoreDecisionsAndRespectAnOpenSheet)
{
    runTask(m_coordinator->triggerManually(), 5s);
    EXPECT_TRUE(m_triggers.empty()) << "no box connected";

    m_visibility->decide("t1", "hidden");
    m_visibility->decide("t2", "visible");
    // A manual offer brings back decided teams but not deleted ones, so t3 is missing from both
    // kinds of offer.
    m_documents->put("t3", true);
    send(connected("box-1", {"t1", "t2", "t3"}));
    EXPECT_TRUE(m_triggers.empty()) << "everything decided";

    runTask(m_coordinator->triggerManually(), 5s);
    ASSERT_EQ(m_triggers.size(), 1u);
    // The kind is FirstConnect although the box was already recorded by the connect above.
    EXPECT_EQ(m_triggers[0].kind, TriggerKind::FirstConnect);
    EXPECT_EQ(ids(m_triggers[0]), (std::vector<std::string>{"t1", "t2"}));
    runTask(m_coordinator->triggerManually(), 5s);
    EXPECT_EQ(m_triggers.size(), 1u) << "the sheet for the box is still open";
    m_coordinator->sheetClosed("box-1");
    runTask(m_coordinator->triggerManually(), 5s);
    EXPECT_EQ(m_triggers.size(), 2u);
}

TEST(RecorderEntitySetupNamesTest, FallbackNameTakesTheLastSixCharacters)
{
    EXPECT_EQ(fallbackRecorderName("abc"), "Box abc");
    EXPECT_EQ(fallbackRecorderName("abcdef"), "Box abcdef");
    // Sixteen characters are cut to the last six; the two shorter ids above are used whole.
    EXPECT_EQ(fallbackRecorderName("0123456789abcdef"), "Box abcdef");
}

TEST(RecorderEntitySetupNamesTest, MemoryReadsOnlyTextObjectsAndOnlyExactHidden)
{
    auto store = std::make_shared<InMemoryKeyValueStore>();
    RecorderSetupMemory memory(store);
    // The argument orders differ: keyFor() takes the user first, read() takes the box first.
    // Swapping them compiles, as both are strings, but reads another key.
    const auto key = RecorderSetupMemory::keyFor("u", "b");
    EXPECT_EQ(key, "recorder_entity_setup_answers_v1:u:b");
    std::vector<std::string> warnings;
    // The log hub is shared by the whole process, so records are filtered by title before they are
    // counted.
    auto logs = LogHub::instance().records().listen([&](const LogRecord &record) {
        if (record.title == "RecorderSetupMemory")
            warnings.push_back(record.message);
    });
    // One value that is not text spoils the whole object: {"a": 1} gives an empty map, not a map
    // without "a". Each of the four texts must also log exactly one warning.
    for (const std::string &bad : {std::string(R"(["a"])"), std::string(R"({"a": 1})"),
                                   std::string("not json"), deepThenKey()}) {
        (void)runTask(store->setString(key, bad), 5s);
        EXPECT_TRUE(memory.read("b", "u").empty()) << bad.substr(0, 40);
    }
    EXPECT_EQ(warnings.size(), 4u);
    (void)runTask(store->setString(key, R"({"a": "hidden", "b": "HIDDEN", "c": ""})"), 5s);
    const auto read = memory.read("b", "u");
    EXPECT_EQ(read.at("a"), EntityVisibilityStatus::Hidden);
    EXPECT_EQ(read.at("b"), EntityVisibilityStatus::Visible);
    EXPECT_EQ(read.at("c"), EntityVisibilityStatus::Visible);
}

} // namespace
