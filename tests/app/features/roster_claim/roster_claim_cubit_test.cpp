/*
 * Drives RosterClaimCubit through whole claims against a fake cloud and compares the states it
 * publishes. The fixture builds the cubit on first use with collaborators that read the fixture's
 * fields, so a test steers sign-in, known memberships and read failures by assigning to them, and
 * reads back how often the collaborators ran. The usual path is ready(), which loads a scripted
 * preview, then a scripted answer for the claim endpoint, then the claim call run to its end.
 * Tests that loop over cases close and drop the old cubit before ready() builds the next one on
 * the same cloud.
 */
#include "app/features/roster_claim/roster_claim_cubit.h"

#include "tests/app/features/roster_claim/roster_claim_test_cloud.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <stdexcept>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;
using ClaimIds = std::optional<std::set<std::string>>;

const char *kindOf(const RosterClaimState &state)
{
    return rosterClaimStateKind(state);
}

/// The claim container over the fake cloud, with collaborators the test steers.
class RosterClaimCubitTest : public testing::Test
{
protected:
    // Closes the cubit, then lets held replies go and spins the event loop, so that coroutines
    // still waiting for an answer can finish while the members they reach through `this` exist.
    // Members are destroyed only after this body.
    ~RosterClaimCubitTest() override
    {
        if (m_cubit)
            m_cubit->close();
        m_world.cloud.releaseHeld();
        // Several passes, because handling one event may post another that a single pass could
        // leave behind.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
    // Builds the cubit on the first call and hands out the same one until m_cubit is reset. The
    // collaborators read the fields at call time, so changing signedIn or claimed later still
    // takes effect.
    RosterClaimCubit &cubit()
    {
        if (!m_cubit) {
            RosterClaimCollaborators collaborators;
            collaborators.isAuthenticated = [this] { return signedIn; };
            collaborators.loadClaimedEntityIds = [this]() -> QCoro::Task<ClaimIds> {
                // Counted before the throw, so a failed read counts as well.
                ++claimedLoads;
                if (claimedThrows)
                    throw std::runtime_error("roster slots unreadable");
                // A copy is returned because co_return may move from what it names; the field has
                // to keep its value for later reads.
                auto copy = claimed;
                co_return copy;
            };
            collaborators.onApprovedClaim = [this]() -> QCoro::Task<> {
                ++refreshes;
                co_return;
            };
            m_cubit = std::make_unique<RosterClaimCubit>(m_world.api, claimToken,
                                                         std::move(collaborators));
            m_states = m_cubit->states().listen([this](const RosterClaimState &state) {
                kinds.push_back(kindOf(state));
                // Notes how many refreshes had run when success was published. If the refresh came
                // after success, an approved claim would leave 0 here instead of 1.
                if (std::holds_alternative<RosterClaimSuccess>(state))
                    refreshesAtSuccess = refreshes;
            });
        }
        return *m_cubit;
    }
    /// Started against a preview with two free slots (Lea #7, Ben) and `mode`.
    RosterClaimCubit &ready(const std::string &mode = "approval")
    {
        // Scripted before start(), which asks for the preview. The 7 in the last argument is the
        // one taken number; 5 is the roster slot count.
        m_world.cloud.scriptJson(
            claimPath, 200,
            claimPreviewJson({claimSlotJson("s1", "Lea", "7", "Tor"), claimSlotJson("s2", "Ben")},
                             mode, 5, {"7"}));
        runTask(cubit().start());
        EXPECT_TRUE(std::holds_alternative<RosterClaimReady>(cubit().state()))
            << describe(cubit().state());
        return cubit();
    }
    // Works only in the ready state, as std::get throws for the others. The reference points into
    // the cubit's state, so a test that needs the preview after a claim copies it first.
    const ClaimPreview &previewOf() const
    {
        return std::get<RosterClaimReady>(m_cubit->state()).preview;
    }

    // Declared before m_cubit and therefore destroyed after it, since the cubit uses this world's
    // api.
    ClaimTestCloud m_world;
    bool signedIn = true;
    ClaimIds claimed = std::set<std::string>{};
    bool claimedThrows = false;
    int claimedLoads = 0;
    int refreshes = 0;
    // -1 means that no success was seen, which differs from a success with 0 refreshes.
    int refreshesAtSuccess = -1;
    std::vector<std::string> kinds;
    std::unique_ptr<RosterClaimCubit> m_cubit;
    Subscription m_states;
};

} // namespace

TEST(RosterClaimStart, DecidesTheFirstStateFromThePreviewAndTheUsersSlots)
{
    struct Case
    {
        const char *name;
        int status;
        bool signedIn;
        ClaimIds claimed;
        bool claimedThrows;
        const char *kind;
        std::optional<RosterClaimErrorReason> reason;
    };
    // The order of the decisions shows in the mixed cases: a failed preview wins over being signed
    // out (503 gives error), and being signed out wins over a known membership (e1 gives
    // needsAuth). Slots that are unknown or cannot be read do not block the claim; only finding
    // the previewed team e1 among them does.
    const Case cases[] = {
        {"signed out", 200, false, std::set<std::string>{"e1"}, false, "needsAuth", {}},
        {"already in the team", 200, true, std::set<std::string>{"e1"}, false, "alreadyJoined", {}},
        {"in another team", 200, true, std::set<std::string>{"e2"}, false, "ready", {}},
        {"slots unknown", 200, true, std::nullopt, false, "ready", {}},
        {"slots unreadable", 200, true, std::nullopt, true, "ready", {}},
        {"unknown token", 404, true, std::nullopt, false, "error",
         RosterClaimErrorReason::tokenInvalid},
        {"gone token", 410, true, std::nullopt, false, "error", RosterClaimErrorReason::unknown},
        {"server down", 503, false, std::nullopt, false, "error", RosterClaimErrorReason::network},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClaimTestCloud world;
        // The body is the same valid preview in each case, so a 404, 410 or 503 is told apart by
        // its status.
        world.cloud.scriptJson(claimPath, c.status,
                               claimPreviewJson({claimSlotJson("s1", "Lea", "7")}));
        RosterClaimCollaborators collaborators;
        collaborators.isAuthenticated = [&] { return c.signedIn; };
        collaborators.loadClaimedEntityIds = [&]() -> QCoro::Task<ClaimIds> {
            if (c.claimedThrows)
                throw std::runtime_error("roster slots unreadable");
            auto copy = c.claimed;
            co_return copy;
        };
        RosterClaimCubit cubit(world.api, claimToken, std::move(collaborators));
        runTask(cubit.start());
        EXPECT_STREQ(kindOf(cubit.state()), c.kind) << describe(cubit.state());
        if (c.reason) {
            EXPECT_EQ(std::get<RosterClaimError>(cubit.state()).reason, *c.reason);
        }
        // The preview is public: asked for without credentials.
        EXPECT_EQ(world.cloud.requests().at(0).headers.count("authorization"), 0u);
        cubit.close();
    }
}

TEST(RosterClaimStart, PendingAndApprovedSlotsMakeAMemberButARejectedOneDoesNot)
{
    MyRosterSnapshot snapshot;
    for (const auto &[id, entity, state] :
         {std::tuple{"a", "e1", RosterSlotApprovalState::rejected},
          std::tuple{"b", "e2", RosterSlotApprovalState::pendingApproval},
          std::tuple{"c", "e3", RosterSlotApprovalState::approved}}) {
        MyRosterSlot slot;
        slot.id = id;
        slot.entityId = entity;
        slot.approvalState = state;
        snapshot.slots.push_back(slot);
    }
    // Two different readings of one snapshot: the membership check counts the pending e2 along
    // with the approved e3, while slotIds() holds only the approved slot c.
    EXPECT_EQ(completedRosterClaimEntityIds(snapshot), (std::set<std::string>{"e2", "e3"}));
    EXPECT_EQ(snapshot.slotIds(), std::set<std::string>{"c"});
}

TEST_F(RosterClaimCubitTest, ASignInLaterReadsTheSlotsAndDecides)
{
    signedIn = false;
    m_world.cloud.scriptJson(claimPath, 200, claimPreviewJson({claimSlotJson("s1", "Lea")}));
    runTask(cubit().start());
    ASSERT_TRUE(std::holds_alternative<RosterClaimNeedsAuth>(cubit().state()));
    EXPECT_EQ(claimedLoads, 0);
    signedIn = true;
    claimed = std::set<std::string>{"e1"};
    // The preview is already loaded at this point; markAuthenticated() makes the one read of the
    // slots, finds e1 there and skips the ready state's offer.
    runTask(cubit().markAuthenticated());
    EXPECT_TRUE(std::holds_alternative<RosterClaimAlreadyJoined>(cubit().state()));
    EXPECT_EQ(claimedLoads, 1);
}

TEST_F(RosterClaimCubitTest, ClaimingASlotRefreshesTheMembershipOnlyWhenApprovedAndBeforeSuccess)
{
    struct Case
    {
        const char *approval;
        std::optional<std::string> answeredNumber;
        int refreshes;
        std::optional<std::string> shownNumber;
        RosterSlotApprovalState state;
    };
    // The preview gives Lea the number 7. An answer without a number leaves 7 shown, an answer of
    // "9" replaces it. A pending claim ends in success as well, but with 0 refreshes.
    const Case cases[] = {
        {"approved", std::nullopt, 1, "7", RosterSlotApprovalState::approved},
        {"approved", "9", 1, "9", RosterSlotApprovalState::approved},
        {"pending_approval", std::nullopt, 0, "7", RosterSlotApprovalState::pendingApproval},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.approval);
        if (m_cubit)
            m_cubit->close();
        // With the pointer empty, ready() builds a new cubit. The counters go back too, so that a
        // value left by the previous case cannot satisfy this one.
        m_cubit.reset();
        refreshes = 0;
        refreshesAtSuccess = -1;
        auto &claim = ready();
        m_world.cloud.scriptJson(claimPath + "/select-slot", 200,
                                 claimResultJson("s1", c.approval, c.answeredNumber));
        runTask(claim.selectSlot(previewOf().unclaimedSlots.at(0)));
        const auto *success = std::get_if<RosterClaimSuccess>(&claim.state());
        ASSERT_TRUE(success) << describe(claim.state());
        // The answer carries ids, the approval and perhaps a number, so the team, the club and the
        // position "Tor" have to come from the preview and the picked slot.
        EXPECT_EQ(*success, (RosterClaimSuccess{"A-Jugend", "TSV Musterstadt", c.shownNumber, "Tor",
                                                c.state}));
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(refreshesAtSuccess, c.refreshes);
    }
}

TEST_F(RosterClaimCubitTest, ARefusedClaimLeadsBackOrEnds)
{
    struct Case
    {
        int status;
        const char *kind;
    };
    // A conflict returns to the pick, a 401 asks for a sign-in, and the other two end the claim.
    const Case cases[] = {{409, "ready"}, {401, "needsAuth"}, {404, "error"}, {500, "error"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        if (m_cubit)
            m_cubit->close();
        m_cubit.reset();
        auto &claim = ready();
        // Copied, because the claim replaces the state in which this preview lives.
        const auto before = previewOf();
        m_world.cloud.scriptJson(claimPath + "/select-slot", c.status, "{}");
        runTask(claim.selectSlot(before.unclaimedSlots.at(0)));
        EXPECT_STREQ(kindOf(claim.state()), c.kind) << describe(claim.state());
        if (c.status == 409) {
            // The taken slot is gone, everything else of the preview stays.
            EXPECT_EQ(previewOf(), before.withUnclaimedSlots({before.unclaimedSlots.at(1)}));
        }
    }
}

TEST_F(RosterClaimCubitTest, ASecondTapWhileAClaimRunsIsIgnored)
{
    auto &claim = ready();
    FakeReply held;
    // Keeps the first claim in flight until releaseHeld(), so the next taps meet the submitting
    // state.
    held.hold = true;
    held.body = QByteArray::fromStdString(claimResultJson("s1", "approved"));
    m_world.cloud.script(claimPath + "/select-slot", held);
    const auto slots = previewOf().unclaimedSlots;
    claim.pickSlot(QStringLiteral("s1"));
    // pickSlot() returns without waiting for the claim. Only once the request has arrived is it
    // certain that the second tap comes later.
    ASSERT_TRUE(
        runUntil([&] { return m_world.cloud.requestCount(claimPath + "/select-slot") == 1; }));
    EXPECT_EQ(claim.selectedSlotId(), QStringLiteral("s1"));
    // Neither call may have an effect: this one would claim s2, and the next would open the form,
    // which the mode "approval" otherwise permits. runTask returning while the reply is held also
    // shows that the ignored tap does not wait for it.
    runTask(claim.selectSlot(slots.at(1)));
    claim.openSelfRegister();
    EXPECT_EQ(std::get<RosterClaimSubmitting>(claim.state()).selectedSlotId, "s1");
    m_world.cloud.releaseHeld();
    ASSERT_TRUE(
        runUntil([&] { return std::holds_alternative<RosterClaimSuccess>(claim.state()); }));
    // Counted after the success, so a second claim that had merely been queued would show up too.
    EXPECT_EQ(m_world.cloud.requestCount(claimPath + "/select-slot"), 1);
}

TEST_F(RosterClaimCubitTest, SelfRegistrationKeepsTheFormOnFailuresAndEndsOnAnInvalidToken)
{
    auto &claim = ready("open");
    claim.openSelfRegister();
    ASSERT_TRUE(std::holds_alternative<RosterClaimSelfRegister>(claim.state()));
    // A sign-in from the form's own button changes nothing of the form.
    runTask(claim.markAuthenticated());
    ASSERT_TRUE(std::holds_alternative<RosterClaimSelfRegister>(claim.state()));
    // Copied for the comparisons below: a failed submit has to leave the form with exactly this
    // preview.
    const auto preview = std::get<RosterClaimSelfRegister>(claim.state()).preview;

    struct Case
    {
        int status;
        std::optional<RosterClaimErrorReason> failure;
    };
    // These answers leave the form open with the reason attached. That includes 401, which
    // selectSlot() turns into needsAuth instead; here the user's input would be lost with the
    // form.
    const Case cases[] = {{403, RosterClaimErrorReason::selfRegistrationDisabled},
                          {503, RosterClaimErrorReason::network},
                          {401, RosterClaimErrorReason::notAuthenticated}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        m_world.cloud.scriptJson(claimPath + "/self-register", c.status, "{}");
        runTask(claim.submitSelfRegistration("Lea", "7", ""));
        const RosterClaimState expected = RosterClaimSelfRegister{preview, false, c.failure};
        EXPECT_EQ(claim.state(), expected) << describe(claim.state());
    }
    m_world.cloud.scriptJson(claimPath + "/self-register", 404, "{}");
    runTask(claim.submitSelfRegistration("Lea", "", ""));
    const RosterClaimState ended = RosterClaimError{RosterClaimErrorReason::tokenInvalid};
    EXPECT_EQ(claim.state(), ended);
}

TEST_F(RosterClaimCubitTest, SelfRegistrationRefreshesOnlyForAnApprovedSlot)
{
    // The approval alone decides the refresh: pending gives 0, approved gives 1, though both
    // arrive with status 201.
    for (const auto &[approval, expected] :
         {std::pair{"pending_approval", 0}, std::pair{"approved", 1}}) {
        SCOPED_TRACE(approval);
        if (m_cubit)
            m_cubit->close();
        m_cubit.reset();
        refreshes = 0;
        auto &claim = ready("approval");
        claim.openSelfRegister();
        m_world.cloud.scriptJson(claimPath + "/self-register", 201,
                                 claimResultJson("new", approval));
        runTask(claim.submitSelfRegistration("Lea Neu", "12", "Rückraum"));
        const auto *success = std::get_if<RosterClaimSuccess>(&claim.state());
        ASSERT_TRUE(success) << describe(claim.state());
        // The answer holds neither number nor position, so both must be the values submitted in
        // the form.
        EXPECT_EQ(success->number, "12");
        EXPECT_EQ(success->position, "Rückraum");
        EXPECT_EQ(refreshes, expected);
        EXPECT_EQ(refreshesAtSuccess, expected);
    }
}

TEST_F(RosterClaimCubitTest, SelfRegistrationOpensOnlyWhereTheTeamAllowsItAndCancelsBack)
{
    auto &claim = ready("off");
    // With self-registration "off" the call leaves the state as it is and reports no error.
    claim.openSelfRegister();
    EXPECT_TRUE(std::holds_alternative<RosterClaimReady>(claim.state()));

    m_cubit->close();
    m_cubit.reset();
    auto &open = ready("open");
    open.openSelfRegister();
    ASSERT_TRUE(std::holds_alternative<RosterClaimSelfRegister>(open.state()));
    open.cancelSelfRegister();
    EXPECT_TRUE(std::holds_alternative<RosterClaimReady>(open.state()));
}

TEST_F(RosterClaimCubitTest, RetryLoadsThePreviewAgainFromScratch)
{
    m_world.cloud.script(claimPath, FakeReply{503});
    runTask(cubit().start());
    const RosterClaimState failed = RosterClaimError{RosterClaimErrorReason::network};
    ASSERT_EQ(cubit().state(), failed);
    m_world.cloud.scriptJson(claimPath, 200, claimPreviewJson({claimSlotJson("s1", "Lea")}));
    runTask(cubit().retry());
    EXPECT_TRUE(std::holds_alternative<RosterClaimReady>(cubit().state()));
    // The first entry is "error" because the listener joins after construction and does not hear
    // the initial loading state. The "loading" in the middle comes from retry().
    EXPECT_EQ(kinds, (std::vector<std::string>{"error", "loading", "ready"}));
}

TEST_F(RosterClaimCubitTest, TakenNumbersMatchAfterTrimmingButNotWithALeadingZero)
{
    auto &claim = ready("open");
    // The preview lists "7" as taken. Numbers are compared as text after trimming, so " 7 "
    // matches and "07" is a different number; blanks trim to nothing, which is not taken.
    EXPECT_TRUE(claim.isTakenNumber(QStringLiteral(" 7 ")));
    EXPECT_FALSE(claim.isTakenNumber(QStringLiteral("07")));
    EXPECT_FALSE(claim.isTakenNumber(QStringLiteral("  ")));
}

} // namespace zavro::test
