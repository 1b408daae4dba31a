/*
 * Tests the share sheet's cubit, which keeps three slots with a phase each: the opponent link, the
 * viewer share and the local offline code. The opponent link is derived as soon as the cubit
 * exists, the viewer share is created through the outbox when that audience is first selected, and
 * the local code is tried when the with-app mode is first chosen. The tests wait for phases with
 * runUntil, and hold the outbox's enqueue to look at or disturb a creation halfway. Later outbox
 * lists then update the viewer slot.
 */
#include "app/features/sharing/session_share_sheet_cubit.h"

#include "domain/features/sharing/create_session_share_use_case.h"

#include "tests/fakes/fake_session_share_repo.h"
#include "tests/fakes/fake_sharing_services.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runUntil;

namespace {

// Without a trailing slash: a short URL is this base, a slash and the short code.
const char *shortBase = "https://go.zavro.example";

class SessionShareSheetCubitTest : public ::testing::Test
{
protected:
    test::OpponentShareWorld m_world;
    std::shared_ptr<test::FakeSessionShareOutbox> m_outbox =
        std::make_shared<test::FakeSessionShareOutbox>();
    std::shared_ptr<test::FakeBoxLinkStatus> m_box = std::make_shared<test::FakeBoxLinkStatus>();

    // Uses the real creation use case with its own generators, so the tests read token and short
    // code back from m_outbox->enqueued instead of expecting fixed ones.
    std::unique_ptr<SessionShareSheetCubit> make(std::string sessionId = "session_1")
    {
        SessionShareSheetServices services;
        services.createShare = std::make_shared<CreateSessionShareUseCase>(
            SessionShareTokenGenerator(), ShareCodeGenerator(), m_outbox);
        // The same outbox that the creation writes to, so the cubit can follow its own share in
        // the lists published there.
        services.outbox = m_outbox;
        services.shortUrls = ShortUrlBuilder(shortBase);
        services.opponentShare = m_world.opponentShare;
        services.resolveOrg = m_world.resolveOrg;
        // m_box starts out disconnected, which is why the offline code fails with boxNotConnected
        // until a test connects it.
        services.localSource = m_world.source(m_box, nullptr);
        return std::make_unique<SessionShareSheetCubit>(std::move(sessionId), std::move(services));
    }
};

TEST_F(SessionShareSheetCubitTest, AFreshSheetDerivesTheOpponentLinkAndLeavesTheRestIdle)
{
    auto cubit = make();
    // No method was called on the cubit; construction alone starts the derivation.
    ASSERT_TRUE(runUntil([&] { return cubit->state().opponent.phase == ShareSlotPhase::ready; }));
    const auto &state = cubit->state();
    EXPECT_EQ(state.selected, SessionShareAudience::Opponent);
    EXPECT_EQ(state.opponentMode, OpponentShareMode::withoutApp);
    EXPECT_EQ(state.viewer.phase, ShareSlotPhase::idle);
    EXPECT_EQ(state.local.phase, ShareSlotPhase::idle);
    ASSERT_TRUE(state.opponent.shortUrl);
    // rfind with position 0 can match only at the start, so a result of 0 means that the URL
    // begins with this text. It is the long session link, not one under shortBase.
    EXPECT_EQ(state.opponent.shortUrl->rfind("https://zavro.example/share/session?v=1&share=", 0),
              0u);
    // A derived link has no outbox share behind it, so its status is None although the actions are
    // enabled.
    EXPECT_FALSE(state.opponent.share);
    EXPECT_EQ(cubit->shareStatus(), SessionShareSheetCubit::ShareStatus::None);
    EXPECT_TRUE(cubit->actionsEnabled());
    EXPECT_EQ(cubit->slotUrl().toStdString(), *state.opponent.shortUrl);
    EXPECT_TRUE(m_outbox->enqueued.empty());
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, ASecondViewerTapDuringCreationMakesOneShare)
{
    auto cubit = make();
    // Keeps the first creation unfinished, so that the second tap really meets a slot in the
    // creating phase.
    m_outbox->holdEnqueue();
    cubit->select(SessionShareAudience::Viewer);
    cubit->select(SessionShareAudience::Viewer);
    // Checked without pumping events: select() must set the phase before it returns, or a quick
    // second tap would find the slot idle.
    EXPECT_EQ(cubit->state().viewer.phase, ShareSlotPhase::creating);
    EXPECT_EQ(cubit->slotPhase(), SessionShareSheetCubit::SlotPhase::Creating);
    EXPECT_FALSE(cubit->actionsEnabled());
    m_outbox->releaseEnqueue();
    ASSERT_TRUE(runUntil([&] { return cubit->state().viewer.phase == ShareSlotPhase::ready; }));
    ASSERT_EQ(m_outbox->enqueued.size(), 1u);
    const auto &viewer = cubit->state().viewer;
    EXPECT_EQ(viewer.shortUrl,
              std::optional(std::string(shortBase) + "/" + m_outbox->enqueued[0].shortCode));
    EXPECT_EQ(viewer.share->audience, SessionShareAudience::Viewer);
    EXPECT_EQ(viewer.share->expiresPreset, SessionShareExpiresPreset::Default);
    EXPECT_EQ(cubit->shareStatus(), SessionShareSheetCubit::ShareStatus::Pending);
    EXPECT_TRUE(cubit->actionsEnabled());

    // Back and forth only changes the selection.
    cubit->select(SessionShareAudience::Opponent);
    cubit->select(SessionShareAudience::Viewer);
    EXPECT_EQ(m_outbox->enqueued.size(), 1u);
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, TheViewerSlotFollowsItsOwnShareThroughTheOutbox)
{
    auto cubit = make();
    cubit->select(SessionShareAudience::Viewer);
    ASSERT_TRUE(runUntil([&] { return cubit->state().viewer.phase == ShareSlotPhase::ready; }));
    // A copy whose status and code are changed below and published again, to play the outbox's
    // progress for this share.
    auto mine = m_outbox->enqueued.at(0);
    const auto before = cubit->state();

    // Keeps the short code and session of the viewer's share and differs in token. A slot that
    // matched by code would turn revoked here.
    PendingSessionShare other = mine;
    other.token = std::string(43, 'X');
    other.status = SessionShareOutboxStatus::Revoked;
    m_outbox->publish({other});
    // No change is expected, so there is nothing to wait for; one turn of the event loop gives a
    // wrong update the chance to appear.
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit->state(), before);

    mine.status = SessionShareOutboxStatus::Registered;
    // The short code may change with registration, so the slot has to rebuild its URL from the
    // published row instead of keeping the first one.
    mine.shortCode = "ROTATED1";
    // The foreign row comes first, so taking the first entry of the list would pick the wrong
    // share.
    m_outbox->publish({other, mine});
    ASSERT_TRUE(runUntil(
        [&] { return cubit->shareStatus() == SessionShareSheetCubit::ShareStatus::Registered; }));
    EXPECT_EQ(cubit->slotUrl().toStdString(), std::string(shortBase) + "/ROTATED1");
    EXPECT_TRUE(cubit->actionsEnabled());

    mine.status = SessionShareOutboxStatus::Revoked;
    m_outbox->publish({mine});
    ASSERT_TRUE(runUntil(
        [&] { return cubit->shareStatus() == SessionShareSheetCubit::ShareStatus::Revoked; }));
    EXPECT_FALSE(cubit->actionsEnabled());
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, WithoutAnOrganisationTheOpponentSlotFailsWithoutAKeyRead)
{
    // Without a session there is no organisation to derive the link for. The failure has to come
    // before the key store is touched, hence zero reads.
    m_world.auth->setSession(std::nullopt);
    auto cubit = make();
    ASSERT_TRUE(runUntil([&] { return cubit->state().opponent.phase == ShareSlotPhase::failed; }));
    ASSERT_TRUE(cubit->state().opponent.failure);
    EXPECT_EQ(cubit->state().opponent.failure->kind(), FailureKind::Unauthorized);
    EXPECT_EQ(m_world.keys->reads, 0);
    EXPECT_FALSE(cubit->actionsEnabled());
    // Selecting it again starts nothing new.
    cubit->select(SessionShareAudience::Opponent);
    // Checked right after select(): a retry would already have moved the slot out of failed.
    EXPECT_EQ(cubit->state().opponent.phase, ShareSlotPhase::failed);
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, TheOfflineCodeIsBuiltOnceOnTheFirstChoiceOfWithApp)
{
    auto cubit = make();
    // This is already the default mode, and choosing it again must not start the local code.
    cubit->selectOpponentMode(OpponentShareMode::withoutApp);
    EXPECT_EQ(cubit->state().local.phase, ShareSlotPhase::idle);
    cubit->selectOpponentMode(OpponentShareMode::withApp);
    ASSERT_TRUE(runUntil([&] { return cubit->state().local.phase == ShareSlotPhase::failed; }));
    EXPECT_EQ(cubit->state().local.blocker, OpponentLocalBlocker::boxNotConnected);
    // The offline code area belongs to the chosen mode, so it is shown even when the code could
    // not be built; the blocker tells why.
    EXPECT_TRUE(cubit->offlineCodeShown());
    EXPECT_EQ(cubit->localBlocker(), "box_not_connected");

    // The box connects meanwhile: choosing again keeps showing the same blocker.
    m_box->connectTo("http://127.0.0.1:9");
    cubit->selectOpponentMode(OpponentShareMode::withoutApp);
    cubit->selectOpponentMode(OpponentShareMode::withApp);
    // The box is connected now, so a new attempt could not report it as missing. The unchanged
    // blocker shows that the first result was kept.
    QCoreApplication::processEvents();
    EXPECT_EQ(cubit->state().local.blocker, OpponentLocalBlocker::boxNotConnected);
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, ResultsInAnyOrderKeepEachOthersSlots)
{
    auto cubit = make();
    ASSERT_TRUE(runUntil([&] { return cubit->state().opponent.phase == ShareSlotPhase::ready; }));
    // A copy taken before the other slots start, to prove at the end that neither of their results
    // touched this one.
    const auto opponent = cubit->state().opponent;
    // Makes the viewer share start first and finish last, with the local result landing in
    // between.
    m_outbox->holdEnqueue();
    cubit->select(SessionShareAudience::Viewer);
    cubit->select(SessionShareAudience::Opponent);
    cubit->selectOpponentMode(OpponentShareMode::withApp);
    ASSERT_TRUE(runUntil([&] { return cubit->state().local.phase == ShareSlotPhase::failed; }));
    EXPECT_EQ(cubit->state().viewer.phase, ShareSlotPhase::creating);
    m_outbox->releaseEnqueue();
    ASSERT_TRUE(runUntil([&] { return cubit->state().viewer.phase == ShareSlotPhase::ready; }));
    // The late viewer result may write only its own slot; the selection and mode chosen meanwhile
    // have to survive.
    const auto &state = cubit->state();
    EXPECT_EQ(state.local.phase, ShareSlotPhase::failed);
    EXPECT_EQ(state.opponent, opponent);
    EXPECT_EQ(state.selected, SessionShareAudience::Opponent);
    EXPECT_EQ(state.opponentMode, OpponentShareMode::withApp);
    cubit->close();
}

TEST_F(SessionShareSheetCubitTest, AResultAfterCloseIsDropped)
{
    auto cubit = make();
    m_outbox->holdEnqueue();
    cubit->select(SessionShareAudience::Viewer);
    cubit->close();
    m_outbox->releaseEnqueue();
    QCoreApplication::processEvents();
    // The cubit object still exists here, so this checks that close() stops the update, not that
    // destruction does. The slot stays in the phase it had when closed.
    EXPECT_EQ(cubit->state().viewer.phase, ShareSlotPhase::creating);
}

} // namespace
