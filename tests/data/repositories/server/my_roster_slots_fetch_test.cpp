/*
 * Checks how the answer listing a person's roster slots is read and fetched. A table feeds JSON
 * straight to the parser; the fixture tests then go through the fetch function, which uses the
 * token of the stored session and asks the fake cloud. Sign-in state and the scripted reply
 * therefore have to be in place before a fetch.
 */
#include "data/repositories/server/my_roster_slots_fetch.h"

#include "tests/data/repositories/server/server_repo_fixture.h"
#include "tests/support/hostile_json.h"

#include <nlohmann/json.hpp>

namespace zavro::test {
namespace {

using Approval = RosterSlotApprovalState;

MyRosterSlot slot(std::string id, std::string entity, Approval state)
{
    MyRosterSlot out;
    out.id = std::move(id);
    out.entityId = std::move(entity);
    out.approvalState = state;
    return out;
}

// Fills the descriptive fields. Entity t9, the club name and the position are fixed here and have
// to match the JSON of items c and d.
MyRosterSlot described(std::string id, std::string org, std::optional<std::string> entityName,
                       std::optional<std::string> number)
{
    MyRosterSlot out = slot(std::move(id), "t9", Approval::approved);
    out.orgId = std::move(org);
    out.entityName = std::move(entityName);
    out.orgName = "Club";
    out.number = std::move(number);
    out.position = "Tor";
    return out;
}

TEST(MyRosterSnapshotFrom, ReadsTheSlotItemsAndTheirApprovalAndRefusesAnotherShape)
{
    struct Case
    {
        const char *answer;
        std::optional<std::vector<MyRosterSlot>> slots;
    };
    // Reading is lenient about items and strict about shape. Missing or null data is an empty
    // list, the items "x" and 3 are skipped, the id 17 becomes "17", and an absent or unrecognised
    // approvalState, such as the capitalised Pending_Approval, counts as approved. An object under
    // data or an array at the top fails the whole answer.
    const Case cases[] = {
        {R"({})", std::vector<MyRosterSlot>{}},
        {R"({"data":null})", std::vector<MyRosterSlot>{}},
        {R"({"data":[{"id":17,"entityId":"t1"},"x",3,{"entityId":"t2","approvalState":"rejected"}]})",
         std::vector<MyRosterSlot>{slot("17", "t1", Approval::approved),
                                   slot("", "t2", Approval::rejected)}},
        {R"({"data":[{"id":"a","approvalState":"pending_approval"},{"id":"b","approvalState":"Pending_Approval"}]})",
         std::vector<MyRosterSlot>{slot("a", "", Approval::pendingApproval),
                                   slot("b", "", Approval::approved)}},
        {R"({"data":[{"id":"c","entityId":"t9","orgId":4,"entityName":"A-Jugend","orgName":"Club","number":"7","position":"Tor"},{"id":"d","entityId":"t9","orgId":"o","entityName":null,"orgName":"Club","position":"Tor"}]})",
         std::vector<MyRosterSlot>{described("c", "4", "A-Jugend", "7"),
                                   described("d", "o", std::nullopt, std::nullopt)}},
        // The shirt number travels as text: a number there is another shape.
        {R"({"data":[{"id":"e","number":7}]})", std::nullopt},
        {R"({"data":{"id":"a"}})", std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        const auto snapshot = myRosterSnapshotFrom(nlohmann::ordered_json::parse(c.answer));
        // A failure becomes nullopt, so a refused answer cannot pass for an empty list.
        EXPECT_EQ(snapshot.ok() ? std::optional(snapshot.value().slots) : std::nullopt, c.slots);
    }
    // Pending slots give no id, so p is absent from the set. The two approved ones share the id s,
    // which makes one entry in slotIds but two in approvedSlots.
    const MyRosterSnapshot twice{{slot("s", "t1", Approval::approved),
                                  slot("s", "t2", Approval::approved),
                                  slot("p", "t3", Approval::pendingApproval)}};
    EXPECT_EQ(twice.slotIds(), std::set<std::string>{"s"});
    EXPECT_EQ(twice.approvedSlots().size(), 2u);
    EXPECT_TRUE(twice.hasPendingSlots());
    EXPECT_FALSE(MyRosterSnapshot{}.hasPendingSlots());
}

class MyRosterSlotsFetchTest : public ServerRepoTest
{
public:
    MyRosterSlotsFetchTest()
    {
        // Does not own the repository, as the deleter is empty: m_repo has to outlive m_fetch,
        // which is handed this pointer.
        m_server = std::shared_ptr<ServerRepoImpl>(m_repo.get(), [](ServerRepoImpl *) {});
        m_fetch = myRosterSlotsFetch(m_server, [this](std::optional<std::string> token) {
            return ZavroServerConnection::create(m_cloudUrl, &m_globals, std::move(token));
        });
    }
    std::shared_ptr<ServerRepoImpl> m_server;
    MyRosterSlotsRepositoryImpl::FetchSlots m_fetch;
};

TEST_F(MyRosterSlotsFetchTest, AsksTheCloudWithTheStoredTokenAndNothingWhileSignedOut)
{
    // Refused before anything is sent, as the request count of 0 below shows.
    const auto signedOut = runTask(m_fetch());
    ASSERT_FALSE(signedOut);
    EXPECT_EQ(signedOut.failure().kind(), FailureKind::Unauthorized);
    EXPECT_EQ(m_cloud.requestCount("/api/v1/persons/me/roster-slots"), 0);

    ASSERT_TRUE(signIn(accountA()));
    m_cloud.scriptJson("/api/v1/persons/me/roster-slots", 200,
                       R"({"data":[{"id":"s1","entityId":"t1"}]})");
    const auto snapshot = runTask(m_fetch());
    ASSERT_TRUE(snapshot) << snapshot.failure().toString();
    EXPECT_EQ(snapshot.value().slotIds(), std::set<std::string>{"s1"});
    EXPECT_EQ(m_cloud.requests().back().headers.at("authorization"), "Bearer cloud_token_a");

    // An HTTP error is a failure as well, not an empty snapshot, which would look like a user
    // without slots.
    m_cloud.script("/api/v1/persons/me/roster-slots", FakeReply{503});
    EXPECT_FALSE(runTask(m_fetch()));
}

TEST_F(MyRosterSlotsFetchTest, ADeepAnswerIsAFailureThatNamesTheLimitNotACrash)
{
    ASSERT_TRUE(signIn(accountA()));
    // The reply has status 200, so it is the body that makes the fetch fail, with the kind
    // Decoding.
    m_cloud.scriptJson("/api/v1/persons/me/roster-slots", 200, deepThenKey());
    const auto refused = runTask(m_fetch());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure().kind(), FailureKind::Decoding);
    const std::string message = refused.failure().message().value_or("");
    EXPECT_NE(message.find("roster slots answer"), std::string::npos) << message;
    EXPECT_NE(message.find("depth limit"), std::string::npos) << message;

    // The next answer is read as ever.
    m_cloud.scriptJson("/api/v1/persons/me/roster-slots", 200,
                       R"({"data":[{"id":"s2","entityId":"t1"}]})");
    // The same fetch function is used again, so a refused answer must leave nothing behind that
    // blocks the next.
    const auto snapshot = runTask(m_fetch());
    ASSERT_TRUE(snapshot) << snapshot.failure().toString();
    EXPECT_EQ(snapshot.value().slotIds(), std::set<std::string>{"s2"});
}

} // namespace
} // namespace zavro::test
