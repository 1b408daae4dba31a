/*
 * Drives a ContainerMenuController with a fake progress stream and a fake download factory. The
 * fixture prepares a ready state and a menu, then builds the controller on top of both. One test
 * pushes records into the stream and reads them back from the rail row; the other presses the
 * download button and follows the state holder from creation to close. The state and the menu must
 * outlive the controller, which reaches them by reference and by pointer.
 */
#include "app/features/scene_container/view/menu/container_menu_controller.h"
#include "app/shared/side_bars/side_bar_menu_controller.h"
#include "app/shared/views/downloads/session_download_dialog_model.h"
#include "app/shared/views/lists/keyed_rows_model.h"
#include "domain/features/downloads/watch_download_progress_use_case.h"
#include "tests/fakes/fake_session_download_container.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

class FakeDownloadProgress final : public WatchDownloadProgressUseCase
{
public:
    // Every call returns the stream of the same subject, so a record added by the test reaches
    // whoever watches, whatever the session id.
    Stream<Result<SessionDownloadProgress>> call(std::string sessionId) override
    {
        watched.push_back(std::move(sessionId));
        return records.stream();
    }
    BehaviorSubject<Result<SessionDownloadProgress>> records;
    std::vector<std::string> watched;
};

// The workspace's menus over a ready session that can download, with the download services the
// test steers.
class ContainerMenuDownloadTest : public testing::Test
{
protected:
    ContainerMenuDownloadTest()
    {
        SceneContainerReady ready(m_ref);
        ready.capabilities = ContainerCapabilities::forSession();
        ready.capabilities.canDownload = true;
        m_state = ready;
        m_menu = std::make_unique<SideBarMenuController>(containerMainMenu(ready.capabilities));
        ContainerMenuServices services;
        services.downloadProgress = m_progress;
        services.downloads = m_factory;
        ContainerMenuInputs inputs(m_ref);
        // The explicit return type hands out m_state itself; with a deduced type the lambda would
        // return a copy.
        inputs.state = [this]() -> const SceneContainerState & { return m_state; };
        inputs.menu = m_menu.get();
        m_controller =
            std::make_unique<ContainerMenuController>(std::move(inputs), std::move(services));
    }
    ~ContainerMenuDownloadTest() override
    {
        m_controller->close();
        // deleteLater needs an event loop, and none is running here. The pending deletions are
        // carried out now, while the fixture's members still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asks the controller for the rail again on each call, so a row fetched earlier does not
    // change with a new record. An unknown id gives an empty map.
    QVariantMap railRow(const char *id) const
    {
        for (const auto &row : m_controller->railEntries())
            if (row.toMap().value("id").toString() == id)
                return row.toMap();
        return {};
    }

    SceneContainerRef m_ref{SessionContainerRef{"team", "s1"}};
    SceneContainerState m_state{SceneContainerLoading{}};
    std::shared_ptr<FakeDownloadProgress> m_progress = std::make_shared<FakeDownloadProgress>();
    std::shared_ptr<FakeSessionDownloadContainerFactory> m_factory =
        std::make_shared<FakeSessionDownloadContainerFactory>();
    // Declared before the controller, so it is destroyed after it.
    std::unique_ptr<SideBarMenuController> m_menu;
    std::unique_ptr<ContainerMenuController> m_controller;
};

TEST_F(ContainerMenuDownloadTest, TheRailBarFollowsTheSessionsProgressStream)
{
    // Watching starts with construction, before any press or refresh, and happens once.
    EXPECT_EQ(m_progress->watched, std::vector<std::string>{"s1"});
    auto row = railRow("download");
    ASSERT_FALSE(row.isEmpty());
    EXPECT_TRUE(row.value("bar").toBool());
    EXPECT_EQ(row.value("barColor").value<QColor>(), QColor(0x9E, 0x9E, 0x9E));

    SessionDownloadProgress progress;
    progress.status = DownloadStatus::Downloading;
    // 60 of 80 minutes give the fill of 0.75 expected below.
    progress.media = {{"m", 80min, 60min, 10}};
    m_progress->records.add(Result<SessionDownloadProgress>(progress));
    row = railRow("download");
    EXPECT_EQ(row.value("barColor").value<QColor>(), QColor(0xFF, 0xC1, 0x07));
    EXPECT_DOUBLE_EQ(row.value("barFill").toDouble(), 0.75);

    // After an error nothing is known: grey and empty again.
    m_progress->records.add(Result<SessionDownloadProgress>(Failure::network("gone")));
    row = railRow("download");
    EXPECT_EQ(row.value("barColor").value<QColor>(), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_DOUBLE_EQ(row.value("barFill").toDouble(), 0.0);
}

TEST_F(ContainerMenuDownloadTest, TheDownloadPanelHoldsAStateHolderOnlyWhileItIsOpen)
{
    EXPECT_EQ(m_controller->download(), nullptr);
    m_controller->press("download");
    ASSERT_NE(m_controller->download(), nullptr);
    EXPECT_EQ(m_factory->downloads->created,
              (std::vector<std::pair<std::string, std::string>>{{"team", "s1"}}));
    // Another refresh keeps the same one.
    auto *first = m_controller->download();
    // The panel is still open, so the refresh must neither replace the holder nor lose its state.
    m_controller->refresh();
    EXPECT_EQ(m_controller->download(), first);

    m_controller->press("download");
    EXPECT_EQ(m_controller->download(), nullptr);
    // Closing the panel also closes the holder's download container, exactly once.
    EXPECT_EQ(m_factory->downloads->closes, 1);
    // Opening again makes a new one.
    m_controller->press("download");
    EXPECT_EQ(m_factory->downloads->created.size(), 2u);
}

} // namespace
