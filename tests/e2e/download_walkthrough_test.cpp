#include "tests/e2e/demo_walkthrough_fixture.h"

#include "app/features/settings/storage_budget_cubit.h"

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// A training of the U17 with one camera, not yet on this device.
constexpr const char *training = "session_demo_u17_t4";
constexpr const char *trainingVideo = "video_session_demo_u17_t4";

/// The coach keeps a session on this device from its workspace's download menu, finds it among
/// the local recordings and in the storage budget, and watches it with the cloud out of reach.
class DownloadWalkthroughTest : public DemoWalkthroughTest
{
protected:
    std::size_t segmentsHeldOf(const std::string &video)
    {
        const std::filesystem::path folder =
            std::filesystem::path(m_locator.get<SourceGlobals>()->mediaDownloadDir()) / video;
        std::size_t segments = 0;
        std::error_code failed;
        if (!std::filesystem::exists(folder, failed))
            return 0;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder, failed))
            segments += entry.is_regular_file() && entry.path().extension() == ".ts";
        return segments;
    }
};

} // namespace

TEST_F(DownloadWalkthroughTest, TheCoachDownloadsATrainingSeesItInStorageAndWatchesItOffline)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    ASSERT_EQ(segmentsHeldOf(trainingVideo), 0u);
    auto *page = loadedSession(DemoIds::firstTeam, training);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep));
    runTask(page->player()->pause());

    // The download menu's switch keeps the session here; the copy comes segment by segment from
    // the object storage.
    tapWhenShown(*m_window, QStringLiteral("scene_container.menu.download_button"), 10s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("scene_container.download.enable_switch"), 10s));
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_download_01_menu")));
    tapWhenShown(*m_window, QStringLiteral("scene_container.download.enable_switch"), 5s);
    std::optional<SessionDownloadProgress> last;
    auto watching = m_locator.get<WatchDownloadProgressUseCase>()->call(training).listen(
        [&](const Result<SessionDownloadProgress> &progress) {
            if (progress.ok())
                last = progress.value();
        });
    ASSERT_TRUE(
        runUntil([&] { return last && last->status == DownloadStatus::Completed; }, 2 * slowStep))
        << "status " << (last ? static_cast<int>(last->status) : -1);
    const auto segments = m_world.segmentsOf(trainingVideo);
    ASSERT_FALSE(segments.empty());
    for (const auto &segment : segments)
        EXPECT_GE(
            m_world.storage().requestCount("/hls/" + std::string(trainingVideo) + "/" + segment), 1)
            << segment;
    EXPECT_GE(segmentsHeldOf(trainingVideo), segments.size());
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(screenshotInBothLanguages(QStringLiteral("journey_download_02_done")));

    // The local recordings list it with a delete action.
    m_app->router()->go(QString::fromStdString(StorageRoute{}.location()));
    const auto tile = QStringLiteral("storage.session_tile.delete_button.") + training;
    EXPECT_TRUE(runUntilShown(tile, 10s)) << "the storage page does not list the training";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_download_03_storage")));

    // The storage budget counts the downloads.
    m_app->router()->go(QString::fromStdString(SettingsDataRoute{}.location()));
    ASSERT_TRUE(runUntilShown(QStringLiteral("settings.storage_budget.usage"), 10s));
    auto *data = findItem(*m_window, QStringLiteral("settings.data"));
    ASSERT_NE(data, nullptr);
    auto *budget = qobject_cast<StorageBudgetCubit *>(data->property("budget").value<QObject *>());
    ASSERT_NE(budget, nullptr);
    EXPECT_TRUE(runUntil(
        [&] {
            return budget->loaded() && !budget->downloadsText().isEmpty() &&
                   !budget->downloadsText().startsWith(QStringLiteral("0 "));
        },
        10s))
        << budget->downloadsText().toStdString();
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_download_04_budget")));

    // With the cloud out of reach the training plays from its copy, asking the storage for
    // nothing.
    m_world.setCloudReachable(false);
    const auto before = m_world.storage().totalRequests();
    page = loadedSession(DemoIds::firstTeam, training);
    ASSERT_NE(page, nullptr) << m_app->router()->location().toStdString();
    EXPECT_TRUE(runUntil([&] { return videoPlays(page); }, slowStep))
        << zavroVideoPlayerStatusName(page->player()->value().status);
    EXPECT_EQ(m_world.storage().totalRequests(), before) << "played from the object storage";
    screenshot(QStringLiteral("journey_download_05_offline"));
}
