#include "data/services/upload/entity_upload_progress_poller.h"

#include "core/async/uncaught_error.h"
#include "domain/features/downloads/upload_progress_bus.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include <stdexcept>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

const UploadProgress uploading{UploadPhase::Uploading, 0.5, 1, 2};

/// The account's cloud, whose upload progress answers the test releases one by one.
class GatedCloud
{
public:
    QCoro::Task<Result<UploadProgressMap>> fetch(std::vector<std::string> ids)
    {
        asked.push_back(ids);
        const auto number = asked.size() - 1;
        // Bounded by the test's deadline in runUntil.
        while (released <= number)
            co_await QCoro::sleepFor(1ms);
        ++finished;
        if (throwing)
            throw std::runtime_error("socket closed");
        if (failing)
            co_return Failure::network("offline");
        co_return answer;
    }

    std::vector<std::vector<std::string>> asked;
    std::size_t released = 0;
    std::size_t finished = 0;
    UploadProgressMap answer;
    bool failing = false;
    bool throwing = false;
};

class EntityUploadProgressPollerTest : public testing::Test
{
protected:
    EntityUploadProgressPoller &poller()
    {
        if (!m_poller) {
            m_server->uploadProgress = [this](std::vector<std::string> ids) {
                return m_cloud.fetch(std::move(ids));
            };
            m_poller = std::make_unique<EntityUploadProgressPoller>(
                EntityUploadProgressPoller::Dependencies{
                    .server = m_server, .bus = m_bus, .timers = m_timers});
        }
        return *m_poller;
    }
    /// A fetch still waiting polls the cloud it belongs to: every one ends before the cloud goes.
    void TearDown() override
    {
        m_poller.reset();
        answerAll();
    }

    /// Lets every fetch asked so far answer, and waits until the poller took the answers.
    void answerAll()
    {
        m_cloud.released = m_cloud.asked.size();
        ASSERT_TRUE(runUntil([this] { return m_cloud.finished >= m_cloud.released; }));
    }

    GatedCloud m_cloud;
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    std::shared_ptr<UploadProgressBus> m_bus = std::make_shared<UploadProgressBus>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<EntityUploadProgressPoller> m_poller;
};

} // namespace

TEST_F(EntityUploadProgressPollerTest, SeedsEveryPolledSessionAndClearsTheOnesTheCloudIsSilentOn)
{
    m_bus->seedSessions({{"b", uploading}});
    m_bus->update("v1", "b", uploading);
    m_cloud.answer = {{"a", uploading}, {"elsewhere", uploading}};
    poller().updateSessionIds({"b", "a"});
    ASSERT_EQ(m_cloud.asked, (std::vector<std::vector<std::string>>{{"a", "b"}}));
    answerAll();

    EXPECT_EQ(m_bus->current().progressByKey.at("__seed:a"), uploading);
    EXPECT_FALSE(m_bus->current().progressByKey.count("__seed:b"));
    EXPECT_FALSE(m_bus->current().progressByKey.count("__seed:elsewhere"));
    EXPECT_EQ(m_bus->current().keysBySession.at("b"), std::set<std::string>{"v1"});

    // The same ids in another order fetch nothing.
    poller().updateSessionIds({"a", "b"});
    EXPECT_EQ(m_cloud.asked.size(), 1u);
}

TEST_F(EntityUploadProgressPollerTest, CallsDuringAFetchCollapseIntoOneRerun)
{
    poller().updateSessionIds({"a"});
    m_timers->advance(30s);
    poller().updateSessionIds({"a", "b"});
    m_timers->advance(30s);
    ASSERT_EQ(m_cloud.asked.size(), 1u);
    answerAll();
    // One rerun, with the ids current when it runs.
    ASSERT_EQ(m_cloud.asked.size(), 2u);
    EXPECT_EQ(m_cloud.asked.back(), (std::vector<std::string>{"a", "b"}));
    answerAll();
    EXPECT_EQ(m_cloud.asked.size(), 2u);
    // The timer goes on polling.
    m_timers->advance(30s);
    EXPECT_EQ(m_cloud.asked.size(), 3u);
}

TEST_F(EntityUploadProgressPollerTest, AFailedFetchLeavesTheBusAndTheNextTickTriesAgain)
{
    int reported = 0;
    setUncaughtErrorHandler([&reported](std::exception_ptr) { ++reported; });
    for (const bool throwing : {false, true}) {
        SCOPED_TRACE(throwing);
        m_poller.reset();
        m_cloud = GatedCloud{};
        m_bus->seedSessions({{"a", uploading}});
        const auto before = m_bus->current();
        m_cloud.failing = !throwing;
        m_cloud.throwing = throwing;
        poller().updateSessionIds({"a"});
        poller().updateSessionIds({"a", "b"});
        answerAll();
        // The rerun still starts after a throw.
        ASSERT_EQ(m_cloud.asked.size(), 2u);
        answerAll();
        EXPECT_EQ(m_bus->current(), before);
        m_cloud.failing = m_cloud.throwing = false;
        m_timers->advance(30s);
        EXPECT_EQ(m_cloud.asked.size(), 3u);
        answerAll();
        EXPECT_FALSE(m_bus->current().progressByKey.count("__seed:a"));
        // A thrown fetch ends its refresh and reaches the handling of uncaught errors.
        EXPECT_EQ(reported, throwing ? 2 : 0);
    }
    setUncaughtErrorHandler({});
}

TEST_F(EntityUploadProgressPollerTest, NothingHappensAfterStop)
{
    m_cloud.answer = {{"a", uploading}};
    poller().updateSessionIds({"a"});
    poller().stop();
    answerAll();
    // The late answer is dropped; neither the timer nor new ids poll again.
    EXPECT_FALSE(m_bus->current().keysBySession.count("a"));
    m_timers->advance(60s);
    poller().updateSessionIds({"b"});
    EXPECT_EQ(m_cloud.asked.size(), 1u);
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}
