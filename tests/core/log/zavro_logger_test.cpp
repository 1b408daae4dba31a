#include "core/log/zavro_logger.h"

#include "core/log/log_hub.h"
#include "core/result/failure.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zavro;

namespace {

struct RecordingObserver : LogObserver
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
        LogHub::instance().clearHistory();
        setLogHook([this](const std::string &component, LogLevel level, const std::string &message,
                          const std::optional<ErrorInfo> &exception,
                          const std::optional<std::string> &) {
            m_hooked.push_back({component, level, message, exception.has_value()});
        });
    }
    void TearDown() override
    {
        LogHub::instance().setObserver(nullptr);
        setLogHook({});
    }
    struct Hooked
    {
        std::string component;
        LogLevel level;
        std::string message;
        bool hasException;
    };
    std::shared_ptr<RecordingObserver> m_observer = std::make_shared<RecordingObserver>();
    std::vector<Hooked> m_hooked;
};

} // namespace

TEST_F(ZavroLoggerTest, FailureLevelFollowsExpected)
{
    ZavroLogger log("SyncManager");
    log.failure("push lost", true, Failure::network());
    log.failure("bad state", false, Failure::unknown());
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
    LogHub *before = &LogHub::instance();
    initLogging();
    initLogging();
    EXPECT_EQ(before, &LogHub::instance());
}
