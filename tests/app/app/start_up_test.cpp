#include "tests/app/app/started_app_test.h"

#include "app/app/app.h"
#include "app/app/splash_gate.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/channels/method_channel.h"
#include "core/async/timer_source.h"
#include "core/config/source_globals.h"
#include "core/locator/service_locator.h"
#include "data/services/media_server/media_server_impl.h"
#include "domain/features/sync/sync_manager.h"
#include "tests/fakes/fake_sync_manager.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <filesystem>
#include <fstream>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The App's real start-up and root view over a profile on disk, offscreen.
class StartUpTest : public StartedAppTest
{
protected:
    void SetUp() override
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        const auto port = freeLoopbackPort();
        ASSERT_NE(port, 0);
        m_locator.registerSingleton(
            std::make_shared<MediaServerPortRange>(MediaServerPortRange{port, 1}));
    }

    void TearDown() override
    {
        // Whatever the test left held ends before the services go.
        m_sync->releaseInitialize();
        releaseWorkers();
        closeApp();
        m_engine.reset();
        m_locator.reset();
        QThreadPool::globalInstance()->setMaxThreadCount(m_workers);
    }

    /// The shared worker pool has one thread, and it is busy until `releaseWorkers`: work handed
    /// to the pool waits.
    void occupyWorkers()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([gate = m_gate, done = m_done] {
            gate->acquire();
            done->release();
        });
        m_occupied = true;
    }
    void releaseWorkers()
    {
        if (!std::exchange(m_occupied, false))
            return;
        m_gate->release();
        m_done->acquire();
    }

    void showApp() { startApp(QStringLiteral("start_up_test"), 900, 600, m_timers); }

    std::shared_ptr<FakeSyncManager> m_sync = std::make_shared<FakeSyncManager>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    std::shared_ptr<QSemaphore> m_done = std::make_shared<QSemaphore>(0);
    bool m_occupied = false;
    const int m_workers = QThreadPool::globalInstance()->maxThreadCount();
};

} // namespace

TEST_F(StartUpTest, StartUpEndsBeforeTheDownloadCleanUpAndTheFirstPageComesUpWhileSyncInitialises)
{
    // The clean-up of interrupted downloads waits for a worker, and the sync engine's
    // initialisation answers only when the test lets it.
    occupyWorkers();
    m_sync->holdInitialize();
    std::filesystem::path leftover;
    initialise(m_locator, [&](const std::string &stage) {
        if (stage == "Initializing video player") {
            // A download the last run was writing when it ended.
            const auto folder = m_locator.get<SourceGlobals>()->mediaDownloadDir() / "video_1";
            std::filesystem::create_directories(folder);
            leftover = folder / "segment_3.ts.tmp";
            std::ofstream(leftover) << "half a segment";
        } else if (stage == "Initializing app services") {
            // The engine start-up begins is one that never finishes on its own.
            m_locator.unregister<SyncManager>();
            m_locator.registerSingleton<SyncManager>(m_sync);
        }
    });
    ASSERT_FALSE(HasFatalFailure()) << "start-up waited";
    EXPECT_EQ(m_sync->initializations, 1) << "start-up did not begin the sync engine";
    EXPECT_FALSE(m_sync->initialized);
    ASSERT_FALSE(leftover.empty());
    EXPECT_TRUE(std::filesystem::exists(leftover));

    // The clean-up carries on by itself once a worker is free. (The workers are let go before
    // the window opens: the raster painter shares them.)
    releaseWorkers();
    EXPECT_TRUE(runUntil([&] { return !std::filesystem::exists(leftover); }, 10s))
        << "the interrupted download's file stays";

    // The root view runs and the splash gives way to the first page while sync is still
    // initialising.
    ASSERT_NO_FATAL_FAILURE(showApp());
    m_timers->advance(SplashGate::settleTimeout);
    ASSERT_TRUE(runUntil([&] { return m_app->splash()->overlayGone(); }, 10s));
    EXPECT_EQ(m_app->router()->location(), "/home");
    EXPECT_TRUE(isShown(*m_window, QStringLiteral("home.app_bar")));
    EXPECT_FALSE(m_sync->initialized);
    m_sync->releaseInitialize();
    EXPECT_TRUE(runUntil([&] { return m_sync->initialized; }, 5s));
}
