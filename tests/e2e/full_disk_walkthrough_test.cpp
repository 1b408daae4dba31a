#include "tests/e2e/demo_walkthrough_fixture.h"

#include "core/log/log_hub.h"
#include "tests/support/small_disk.h"

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The profile on a small disk of its own, so the App's first sync can really fill it.
class FullDiskWalkthroughTest : public DemoWalkthroughTest
{
protected:
    void SetUp() override
    {
        std::string why;
        m_disk = SmallDisk::mount(512 * 1024 * 1024, why, profile());
        if (!m_disk)
            GTEST_SKIP() << why;
        DemoWalkthroughTest::SetUp();
    }

    void TearDown() override
    {
        DemoWalkthroughTest::TearDown();
        m_disk.reset();
    }

    /// Whether the App logged that its database met the full disk since the test began.
    static bool loggedAFullDisk()
    {
        for (const auto &record : LogHub::instance().history())
            if (record.message.find("The device storage is full.") != std::string::npos)
                return true;
        return false;
    }

    std::unique_ptr<SmallDisk> m_disk;
};

} // namespace

// The disk fills while the first sync of a new device writes the club: the sync fails as a full
// disk and nothing more. Once space returns, the same process syncs the rest, tags a scene that
// reaches the cloud, and reads its pages, the storage page included, without a failure.
TEST_F(FullDiskWalkthroughTest, AFirstSyncThatFillsTheDiskGoesOnOnceSpaceReturns)
{
    ASSERT_NO_FATAL_FAILURE(settle());
    LogHub::instance().clearHistory();
    ASSERT_NO_FATAL_FAILURE(m_disk->leaveFree(96 * 1024));

    ASSERT_NO_FATAL_FAILURE(submitSignIn(DemoWorld::trainer()));
    ASSERT_TRUE(runUntil([&] { return loggedAFullDisk(); }, slowStep))
        << "the first sync never met the full disk";
    EXPECT_FALSE(isStored(DemoIds::collection)) << "the first sync ended on a full disk";

    m_disk->release();
    ASSERT_TRUE(runUntil(
        [&] { return isStored(DemoIds::twoCameraSession) && isStored(DemoIds::collection); },
        slowStep))
        << "the sync did not go on once space returned";
    ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), slowStep))
        << m_app->router()->location().toStdString();
    answerTheLiveDownloadQuestion();
    EXPECT_TRUE(runUntilShown(
        QStringLiteral("entity.grid.session_card.") + DemoIds::twoCameraSession, slowStep));

    // A scene tagged on the live board is stored and reaches the cloud.
    auto *page = loadedSession(DemoIds::firstTeam, DemoIds::liveSession);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    const auto before = sceneIds(page);
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.live_tagging_button"), 10s);
    ASSERT_TRUE(runUntil([&] { return page->liveTagging() != nullptr; }, 10s));
    auto *board = page->liveTagging();
    ASSERT_NO_FATAL_FAILURE(showBoardTags(*board, false));
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.tag.") + DemoIds::counterTag, 5s);
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.duration_button.10"), 5s);
    const auto created = awaitNewScene(page, before);
    ASSERT_FALSE(created.empty()) << "no scene was made";
    EXPECT_TRUE(runUntil([&] { return uploadedValue(created, "durationMs") == 10000; }, slowStep))
        << uploadedValue(created, "durationMs").dump();
    tapWhenShown(*m_window, QStringLiteral("session.live_tagging.close_button"), 5s);

    // The storage page reads the store without a failure.
    m_app->router()->go(QString::fromStdString(StorageRoute{}.location()));
    EXPECT_TRUE(runUntilShown(QStringLiteral("storage.loaded"), slowStep));
    EXPECT_FALSE(shows(QStringLiteral("storage.failure")));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(
        QStringLiteral("journey_full_disk_storage_after_space_returned")));
}
