/*
 * Tests loading, refreshing and unlinking the user's roster slots through the profile cubit, with
 * HTTP answers scripted on a fake cloud. An unlink sends a request, marks the slot while it is
 * under way, and on success drops the slot from the loaded list and runs the callback that the
 * fixture counts. On failure the earlier state has to come back whole and the callback must not
 * run.
 */
#include "app/features/my_profile/my_profile_cubit.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "data/services/remote/http_client.h"
#include "data/services/roster/my_profile_api.h"
#include "data/services/roster/roster_claim_api.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace zavro::test {
namespace {

const std::string profileSlotsPath = "/api/v1/persons/me/roster-slots";
// One slot for each approval state. The third has no entityName and must still be listed.
const char *threeSlots = R"({"data":[
    {"id":"s1","entityId":"e1","entityName":"A-Jugend","approvalState":"approved"},
    {"id":"s2","entityId":"e2","entityName":"B-Jugend","approvalState":"pending_approval"},
    {"id":"s3","entityId":"e3","approvalState":"rejected"}]})";

// Any state other than the loaded one gives an empty vector, so an empty result alone does not
// prove an empty list.
std::vector<std::string> profileIds(const MyProfileState &state)
{
    std::vector<std::string> ids;
    if (const auto *loaded = std::get_if<MyProfileLoaded>(&state))
        for (const auto &slot : loaded->snapshot.slots)
            ids.push_back(slot.id);
    return ids;
}

/// The profile container against a fake cloud API on 127.0.0.1.
class MyProfileCubitTest : public testing::Test
{
protected:
    MyProfileCubitTest()
    {
        auto http = rosterApiHttpClient(m_cloud.baseUrl()).value();
        // Both APIs get their token from this one source, which is why the unlink request later
        // carries "Bearer access-1".
        const auto tokens = []() -> QCoro::Task<std::optional<std::string>> {
            co_return std::string("access-1");
        };
        m_cubit = std::make_unique<MyProfileCubit>(std::make_shared<MyProfileApi>(tokens, http),
                                                   std::make_shared<RosterClaimApi>(http, tokens),
                                                   [this]() -> QCoro::Task<> {
                                                       ++rosterRefreshes;
                                                       co_return;
                                                   });
        m_cloud.scriptJson(profileSlotsPath, 200, threeSlots);
    }
    // The cubit closes before held replies are released, so a late answer meets a closed cubit.
    // The event rounds then let open requests finish while the fixture still exists.
    ~MyProfileCubitTest() override
    {
        m_cubit->close();
        m_cloud.releaseHeld();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Returns a copy, so the slot passed to unlink() stays valid when the state it came from is
    // replaced. Throws if nothing is loaded or the index is out of range.
    MyRosterSlot slot(std::size_t index) const
    {
        return std::get<MyProfileLoaded>(m_cubit->state()).snapshot.slots.at(index);
    }

    FakeHttpPeer m_cloud;
    int rosterRefreshes = 0;
    std::unique_ptr<MyProfileCubit> m_cubit;
};

} // namespace

TEST_F(MyProfileCubitTest, LoadsTheSlotsOrTellsTheReason)
{
    runTask(m_cubit->load());
    EXPECT_EQ(profileIds(m_cubit->state()), (std::vector<std::string>{"s1", "s2", "s3"}));
    // Replaces the good answer from the constructor. The failed refresh swaps the loaded list for
    // an error state, and a 502 counts as a network reason.
    m_cloud.script(profileSlotsPath, FakeReply{502});
    runTask(m_cubit->refresh());
    const MyProfileState failed = MyProfileErrorState{RosterClaimErrorReason::network};
    EXPECT_EQ(m_cubit->state(), failed);
    EXPECT_EQ(m_cubit->reason(), QStringLiteral("network"));
}

TEST_F(MyProfileCubitTest, AnUnlinkMarksItsTileAndRemovesTheSlotAndRefreshesTheAppsSlots)
{
    runTask(m_cubit->load());
    FakeReply held;
    // Holding the reply keeps the unlink under way, so the marker on s2 can be seen before the
    // answer clears it.
    held.hold = true;
    held.body = "{}";
    m_cloud.script("/api/v1/roster-slots/s2/unlink", held);
    // This call takes the id and returns without being awaited, so the test has to wait until the
    // request reaches the server.
    m_cubit->unlinkSlot(QStringLiteral("s2"));
    ASSERT_TRUE(
        runUntil([&] { return m_cloud.requestCount("/api/v1/roster-slots/s2/unlink") == 1; }));
    EXPECT_EQ(std::get<MyProfileLoaded>(m_cubit->state()).unlinkInFlightSlotId, "s2");
    m_cloud.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return rosterRefreshes == 1; }));
    EXPECT_EQ(profileIds(m_cubit->state()), (std::vector<std::string>{"s1", "s3"}));
    EXPECT_FALSE(std::get<MyProfileLoaded>(m_cubit->state()).unlinkInFlightSlotId);
    EXPECT_EQ(m_cloud.requests().back().headers.at("authorization"), "Bearer access-1");
}

TEST_F(MyProfileCubitTest, AFailedUnlinkLeavesTheListAndTheAppsSlotsAsTheyWere)
{
    runTask(m_cubit->load());
    const auto before = m_cubit->state();
    for (const int status : {404, 503}) {
        SCOPED_TRACE(status);
        m_cloud.script("/api/v1/roster-slots/s1/unlink", FakeReply{status});
        runTask(m_cubit->unlink(slot(0)));
        // The whole state is compared, so a marker left on the slot would fail here just like a
        // missing slot.
        EXPECT_EQ(m_cubit->state(), before);
    }
    EXPECT_EQ(rosterRefreshes, 0);
}

TEST_F(MyProfileCubitTest, UnlinkingTheOnlySlotLeavesAnEmptyList)
{
    m_cloud.scriptJson(profileSlotsPath, 200, R"({"data":[{"id":"only","entityId":"e1"}]})");
    runTask(m_cubit->load());
    m_cloud.scriptJson("/api/v1/roster-slots/only/unlink", 200, "{}");
    runTask(m_cubit->unlink(slot(0)));
    // The expected value is a loaded state with nothing in it, not an error or a state of its own
    // for having no slots.
    const MyProfileState empty = MyProfileLoaded{};
    EXPECT_EQ(m_cubit->state(), empty);
}

} // namespace zavro::test
