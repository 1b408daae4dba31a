/*
 * Drives MyRosterSlotsRepositoryImpl with a fake sign-in state and a cloud that holds back its
 * answers. A new session or a refresh() makes the repository call fetch(), which parks on a gate
 * until the test answers it by index; runUntil then waits for the repository to settle. The
 * fixture records the emitted slot ids in seen, while currentSnapshot() is checked beside it.
 */
#include "domain/features/roster/my_roster_slots_repository_impl.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include "core/async/shared_outcome.h"
#include "core/result/failure.h"

#include <gtest/gtest.h>

#include <QObject>

#include <stdexcept>

namespace zavro::test {
namespace {

using Slots = std::optional<std::set<std::string>>;

ServerAuthSession user(const std::string &id)
{
    ServerAuthSession session;
    session.userId = id;
    session.token = "t";
    return session;
}

// One slot for each approval state named here. The id stream is expected to pass on only the
// approved "s1", while the snapshot keeps all three.
MyRosterSnapshot twoSlots()
{
    const auto slot = [](std::string id, std::string entity, RosterSlotApprovalState state) {
        MyRosterSlot out;
        out.id = std::move(id);
        out.entityId = std::move(entity);
        out.approvalState = state;
        return out;
    };
    return MyRosterSnapshot{{slot("s1", "team_1", RosterSlotApprovalState::approved),
                             slot("s2", "team_2", RosterSlotApprovalState::pendingApproval),
                             slot("s3", "team_3", RosterSlotApprovalState::rejected)}};
}

/// A cloud whose answers the test releases one fetch at a time.
struct HeldCloud
{
    // A QCoro task runs at once up to its first suspension, so the gate is already in the list
    // when the call returns and the tests can count gates right away.
    QCoro::Task<Result<MyRosterSnapshot>> fetch()
    {
        auto gate = std::make_shared<SharedOutcome<Result<MyRosterSnapshot>>>();
        gates.push_back(gate);
        co_return co_await SharedOutcome<Result<MyRosterSnapshot>>::wait(gate);
    }
    void answer(std::size_t index, Result<MyRosterSnapshot> result)
    {
        // at() throws when no such fetch was made, instead of completing a gate that does not
        // exist.
        gates.at(index)->complete(std::move(result));
    }
    std::vector<std::shared_ptr<SharedOutcome<Result<MyRosterSnapshot>>>> gates;
};

class MyRosterSlotsRepositoryTest : public ::testing::Test
{
protected:
    MyRosterSlotsRepositoryTest()
    {
        // By the time this body runs, all members exist, so seen can take a value that arrives
        // during listen().
        m_repo.start();
        m_listening = m_repo.watchMySlotIds().listen([this](const Slots &s) { seen.push_back(s); });
    }

    // Members are initialised in this order: m_repo takes m_auth and a callback into m_cloud, so
    // both must stand before it.
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    HeldCloud m_cloud;
    MyRosterSlotsRepositoryImpl m_repo{m_auth, [this] { return m_cloud.fetch(); }};
    Subscription m_listening;
    std::vector<Slots> seen;
};

TEST_F(MyRosterSlotsRepositoryTest, FollowsTheUserFromUnknownToTheApprovedSlotsAndEmptyAfterSignOut)
{
    const std::set<std::string> none;
    EXPECT_EQ(seen, std::vector<Slots>{none}); // signed out: empty, not unknown
    EXPECT_EQ(m_repo.currentSnapshot(), MyRosterSnapshot{});

    m_auth->setSession(user("a"));
    // Signing in alone started this fetch; nobody called refresh(). The ASSERT guards answer(0)
    // below.
    ASSERT_EQ(m_cloud.gates.size(), 1u);
    EXPECT_EQ(seen.back(), std::nullopt);
    EXPECT_EQ(m_repo.currentSnapshot(), std::nullopt);
    m_cloud.answer(0, twoSlots());
    ASSERT_TRUE(runUntil([&] { return !m_repo.isRefreshing(); }));
    EXPECT_EQ(seen.back(), (std::set<std::string>{"s1"}));
    EXPECT_EQ(m_repo.currentSnapshot(), twoSlots());

    // Another user: unknown again, and a failing fetch keeps it unknown.
    m_auth->setSession(user("b"));
    EXPECT_EQ(seen.back(), std::nullopt);
    m_cloud.answer(1, Failure::network());
    ASSERT_TRUE(runUntil([&] { return !m_repo.isRefreshing(); }));
    EXPECT_EQ(seen.back(), std::nullopt);

    m_auth->setSession(std::nullopt);
    EXPECT_EQ(seen.back(), none);
    EXPECT_EQ(m_repo.currentSnapshot(), MyRosterSnapshot{});
}

TEST_F(MyRosterSlotsRepositoryTest, ARefreshAskedForDuringAnotherWaitsForOneMoreFetchAfterIt)
{
    QObject context;
    int firstDone = 0;
    int laterDone = 0;
    QCoro::connect(m_repo.refresh(), &context, [&] { ++firstDone; });
    ASSERT_EQ(m_cloud.gates.size(), 1u);
    // Two callers while the first fetch runs share one more fetch after it.
    QCoro::connect(m_repo.refresh(), &context, [&] { ++laterDone; });
    QCoro::connect(m_repo.refresh(), &context, [&] { ++laterDone; });
    // Differs from twoSlots(), so the last snapshot check proves that the second answer replaced
    // the first.
    MyRosterSnapshot before;
    before.slots.emplace_back();
    before.slots.back().id = "old";
    before.slots.back().entityId = "team_1";
    m_cloud.answer(0, before);
    ASSERT_TRUE(runUntil([&] { return firstDone == 1; }));
    ASSERT_EQ(m_cloud.gates.size(), 2u);
    // The first answer belongs to a fetch begun before these two asked, so it must not complete
    // them.
    EXPECT_EQ(laterDone, 0);
    m_cloud.answer(1, twoSlots());
    ASSERT_TRUE(runUntil([&] { return laterDone == 2; }));
    EXPECT_EQ(m_cloud.gates.size(), 2u);
    EXPECT_EQ(m_repo.currentSnapshot(), twoSlots());
    EXPECT_FALSE(m_repo.isRefreshing());
}

TEST_F(MyRosterSlotsRepositoryTest, AThrowingFetchReachesItsCallerAndTheNextRefreshFetchesAgain)
{
    MyRosterSlotsRepositoryImpl repo(m_auth, []() -> QCoro::Task<Result<MyRosterSnapshot>> {
        // Thrown inside a coroutine, so the exception is stored in the task and surfaces where it
        // is awaited. The co_return behind it is not reached but makes the lambda a coroutine.
        throw std::runtime_error("broken answer");
        co_return MyRosterSnapshot{};
    });
    EXPECT_THROW(runTask(repo.refresh()), std::runtime_error);
    EXPECT_FALSE(repo.isRefreshing());
    EXPECT_THROW(runTask(repo.refresh()), std::runtime_error);
}

} // namespace
} // namespace zavro::test
