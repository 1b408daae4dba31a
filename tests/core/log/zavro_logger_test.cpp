/*
 * Checks how a ZavroLogger call spreads out to the observer, the hook, the history and the record
 * stream of LogHub. The hub is a process-wide singleton, so the fixture installs its own listeners
 * and empties the history before a test body runs, and takes the listeners out again afterwards.
 * The last test logs from four worker threads and pumps the Qt event loop, because records from
 * workers are expected to arrive on the main thread.
 */
#include "core/log/zavro_logger.h"

#include "core/log/log_hub.h"
#include "core/result/failure.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

using namespace zavro;

namespace {

struct LoggerLogObserver : LogObserver
{
    std::vector<LogRecord> records;
    void onRecord(const LogRecord &record) override { records.push_back(record); }
};

class ZavroLoggerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        LogHub::instance().setObserver(m_observer);
        // The history belongs to the singleton and outlives a test. Without this call, records of
        // an earlier test would break the size check of 1 further down.
        LogHub::instance().clearHistory();
        setLogHook([this](const std::string &component, LogLevel level, const std::string &message,
                          const std::optional<ErrorInfo> &exception,
                          const std::optional<std::string> &) {
            // The exception is reduced to a flag here, since the hook tests ask just whether one
            // was passed along.
            m_hooked.push_back({component, level, message, exception.has_value()});
        });
    }
    void TearDown() override
    {
        LogHub::instance().setObserver(nullptr);
        // The hook installed in SetUp captures this fixture, so it has to go before the fixture is
        // destroyed.
        setLogHook({});
    }
    struct Hooked
    {
        std::string component;
        LogLevel level;
        std::string message;
        bool hasException;
    };
    std::shared_ptr<LoggerLogObserver> m_observer = std::make_shared<LoggerLogObserver>();
    std::vector<Hooked> m_hooked;
};

} // namespace

TEST_F(ZavroLoggerTest, FailureLevelFollowsExpected)
{
    ZavroLogger log("SyncManager");
    // The second argument says whether the failure was expected: true gives Warning here, and
    // false on the next line gives Error.
    log.failure("push lost", true, Failure::network());
    log.failure("bad state", false, Failure::unknown());
    // A fatal assertion, because the lines below index into the vector and would read past its end
    // if a record were absent.
    ASSERT_EQ(m_observer->records.size(), 2u);
    EXPECT_EQ(m_observer->records[0].level, LogLevel::Warning);
    EXPECT_EQ(m_observer->records[1].level, LogLevel::Error);
    EXPECT_EQ(m_observer->records[0].exception->typeName, "NetworkFailure");
    ASSERT_EQ(m_hooked.size(), 2u);
    EXPECT_TRUE(m_hooked[1].hasException);
    EXPECT_EQ(m_hooked[1].component, "SyncManager");
}

TEST_F(ZavroLoggerTest, ObserverHookAndHistorySeeTheSameRecordKeyedByTheLogger)
{
    ZavroLogger log("Bootstrap");
    log.info("hello");
    ASSERT_EQ(m_observer->records.size(), 1u);
    EXPECT_EQ(m_observer->records[0].key, "Bootstrap");
    EXPECT_EQ(m_observer->records[0].title, "Bootstrap");
    ASSERT_EQ(LogHub::instance().history().size(), 1u);
    EXPECT_EQ(LogHub::instance().history()[0].message, "hello");
    ASSERT_EQ(m_hooked.size(), 1u);
}

TEST_F(ZavroLoggerTest, InitTwiceKeepsOneHub)
{
    // Taken before the two calls, so a hub replaced by either of them would show up as a different
    // address.
    LogHub *before = &LogHub::instance();
    initLogging();
    initLogging();
    EXPECT_EQ(before, &LogHub::instance());
}

TEST_F(ZavroLoggerTest, RecordsFromOtherThreadsReachTheObserverStreamAndHookOnTheMainThread)
{
    // Loggers on worker threads (the database thread's upgrades) while the main thread logs and
    // reads the history: the hub's state and its listeners are touched by the main thread only.
    LogHub::instance().setConsoleEnabled(false);
    // A constexpr local can be read in the worker lambda without being captured. Four threads with
    // 300 records each make 1200 expected records.
    constexpr int threads = 4;
    constexpr int perThread = 300;
    const auto mainThread = std::this_thread::get_id();
    int streamed = 0;
    int streamedElsewhere = 0;
    auto subscription = LogHub::instance().records().listen([&](const LogRecord &record) {
        // The main thread logs under the key Main into the same stream. Skipping those keeps the
        // count at exactly the worker records.
        if (record.key != "Worker")
            return;
        ++streamed;
        if (std::this_thread::get_id() != mainThread)
            ++streamedElsewhere;
    });
    // Atomic because the count would be raised from a worker thread in the very case this test is
    // meant to detect.
    std::atomic<int> observedElsewhere = 0;
    struct ThreadCheckingObserver : LogObserver
    {
        std::thread::id main;
        std::atomic<int> *elsewhere;
        void onRecord(const LogRecord &) override
        {
            if (std::this_thread::get_id() != main)
                ++*elsewhere;
        }
    };
    auto observer = std::make_shared<ThreadCheckingObserver>();
    observer->main = mainThread;
    observer->elsewhere = &observedElsewhere;
    // Takes the place of the observer from SetUp, so m_observer sees none of the records below.
    LogHub::instance().setObserver(observer);
    std::atomic<int> hookedElsewhere = 0;
    setLogHook([&](const std::string &, LogLevel, const std::string &,
                   const std::optional<ErrorInfo> &, const std::optional<std::string> &) {
        if (std::this_thread::get_id() != mainThread)
            ++hookedElsewhere;
    });

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([] {
            const ZavroLogger log{"Worker"};
            for (int i = 0; i < perThread; ++i)
                log.info("step " + std::to_string(i));
        });
    const ZavroLogger mainLog{"Main"};
    for (int i = 0; i < perThread; ++i) {
        mainLog.info("main " + std::to_string(i));
        // Reads the history while the workers are still logging, and checks that it stays within
        // its limit although 1500 records are logged in total.
        EXPECT_LE(LogHub::instance().history().size(), LogHub::defaultHistorySize);
        // Gives records handed over from the workers a chance to be delivered between the main
        // thread's own log calls.
        QCoreApplication::processEvents();
    }
    // After the joins no further record can be logged, so what is still outstanding is delivery
    // alone.
    for (auto &worker : workers)
        worker.join();
    // The deadline turns a lost record into a failed count after ten seconds instead of an endless
    // loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{10};
    while (streamed < threads * perThread && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents();
    // The listener refers to local counters, so it is cancelled before they go out of scope.
    subscription.cancel();
    LogHub::instance().setConsoleEnabled(true);

    EXPECT_EQ(streamed, threads * perThread) << "no record is lost on the way";
    EXPECT_EQ(streamedElsewhere, 0);
    EXPECT_EQ(observedElsewhere.load(), 0);
    EXPECT_EQ(hookedElsewhere.load(), 0);
}
