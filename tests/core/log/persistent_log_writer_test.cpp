/*
 * Drives PersistentLogWriter end to end: records go in through log, wait in its queue, pass to a
 * worker thread and reach LogFileStore, and the tests read the files back. The fixture replaces
 * the clock with a variable and turns the timers off, so time moves when a test changes m_now and
 * calls tick or checkDeadlines. A gate in front of the store can hold the worker. Because writing
 * happens on another thread, a test must flush, wait with runUntil or destroy the writer before it
 * looks at the files.
 */
#include "core/log/persistent_log_writer.h"

#include "core/error_report/recording_error_reporter.h"
#include "core/log/log_file_store.h"
#include "core/log/log_hub.h"
#include "core/log/log_sanitizer.h"
#include "core/log/persistent_log_observer.h"
#include "core/log/secret_redactor.h"
#include "core/log/zavro_logger.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

using namespace zavro;
using namespace std::chrono;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// 2024-03-10T12:00:00Z
const system_clock::time_point noon{milliseconds(1710072000000)};

// runTask needs a default-constructible result; a Result holds a value or a failure.
template <typename T>
QCoro::Task<std::optional<Result<T>>> writerOptionalResult(QCoro::Task<Result<T>> task)
{
    co_return co_await std::move(task);
}

// Dereferencing is valid because the wrapper task fills the optional whenever it returns. A
// failure is a filled optional too, so the caller still has to check ok().
template <typename T> Result<T> awaitResult(QCoro::Task<Result<T>> task)
{
    return *test::runTask(writerOptionalResult(std::move(task)));
}

// Lets a test hold the worker inside a request, as a hanging disk would.
struct WriterGate
{
    // Set by the test and read by the worker at the start of each request, hence atomic.
    std::atomic<bool> closed = false;
    // Set by the worker just before it blocks. Tests wait for it, so that they know the request
    // has left the queue before they move the clock.
    std::atomic<bool> holding = false;
    // Can be fulfilled once: a second set_value would throw. Must be declared before opened, which
    // is initialised from it.
    std::promise<void> release;
    // Shared, so that more than one worker can wait on the same gate.
    std::shared_future<void> opened = release.get_future().share();
};

class PersistentLogWriterTest : public testing::Test
{
protected:
    // Starts a writer whose handler is the real store behind the gate. An ASSERT that fails here
    // keeps the test body from running with a null m_writer.
    void SetUp() override
    {
        PersistentLogWriter::Options options;
        // Reads m_now at each call, so a test moves time by assigning to it.
        options.clock = [this] { return m_now; };
        options.timers = false;
        // Each call of the factory builds a new store for the same directory and run, which is how
        // a replacement worker comes to its own part. The gate is captured as a shared pointer, so
        // a worker thread that was given up can still use it.
        options.handlerFactory = [gate = m_gate](const std::string &directory,
                                                 const std::string &run) {
            auto store = LogWorker::storeHandler(std::make_shared<LogFileStore>(directory, run));
            return [gate, store](const Json &request) {
                if (gate->closed) {
                    gate->holding = true;
                    gate->opened.wait();
                }
                // A held request is not discarded: once the gate opens it goes on to the store,
                // even if the writer has stopped waiting for it.
                return store(request);
            };
        };
        auto started = awaitResult(PersistentLogWriter::start(
            support(), [this](const std::string &text) { m_reported.push_back(text); },
            std::move(options)));
        ASSERT_TRUE(started.ok());
        m_writer = std::move(started).value();
    }
    // Opens a gate the test left closed, as a worker blocked there could never finish. Tests that
    // open it themselves set closed to false first, so the exchange keeps set_value from being
    // called twice.
    void TearDown() override
    {
        if (m_gate->closed.exchange(false))
            m_gate->release.set_value();
        m_writer.reset();
    }

    std::string support() const { return m_dir.path().toStdString() + "/support"; }
    void flush() { test::runTask(m_writer->flush()); }
    std::vector<std::string> partNames() const
    {
        std::vector<std::string> names;
        // logs() appears with the first write, and iterating over a missing directory would throw.
        if (fs::exists(support() + "/logs"))
            for (const auto &entry : fs::directory_iterator(support() + "/logs"))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Parses each line, so an incomplete or invalid one makes the test fail. Files are read in
    // name order, which need not be the order of logging, so seq decides the final order.
    std::vector<Json> records() const
    {
        std::vector<Json> out;
        for (const auto &name : partNames()) {
            std::ifstream in(support() + "/logs/" + name);
            for (std::string line; std::getline(in, line);)
                out.push_back(Json::parse(line));
        }
        std::sort(out.begin(), out.end(),
                  [](const Json &a, const Json &b) { return a["seq"] < b["seq"]; });
        return out;
    }
    static std::vector<std::string> keys(const Json &record)
    {
        std::vector<std::string> out;
        for (const auto &[key, value] : record.items())
            out.push_back(key);
        return out;
    }

    // m_writer is declared last and so destroyed first, while m_now and m_reported, which its
    // callbacks reach through this, still exist.
    QTemporaryDir m_dir;
    system_clock::time_point m_now = noon;
    std::shared_ptr<WriterGate> m_gate = std::make_shared<WriterGate>();
    std::vector<std::string> m_reported;
    std::unique_ptr<PersistentLogWriter> m_writer;
};

} // namespace

TEST_F(PersistentLogWriterTest, WritesOneSanitizedJsonLinePerRecordWithItsKeysInOrder)
{
    const Json context = {{"attempt", 2}, {"apiKey", "k"}};
    m_writer->log("info", "SyncManager", "pushed token=abc", &context);
    // 1500 microseconds make the second timestamp end in .001500: whole milliseconds are written
    // with three decimals, finer times with six.
    m_now += microseconds(1500);
    m_writer->log("error", "Bootstrap", "failed", nullptr, "StateError: boom", "#0 main");
    m_writer->log("verbose", "Player", "frame");
    flush();

    // Two records, not three: verbose is never stored. Optional fields that were not given are
    // left out instead of being written as null.
    const auto written = records();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(keys(written[0]), (std::vector<std::string>{"time", "seq", "run", "level",
                                                          "component", "message", "context"}));
    EXPECT_EQ(keys(written[1]),
              (std::vector<std::string>{"time", "seq", "run", "level", "component", "message",
                                        "exception", "stack"}));
    EXPECT_EQ(written[0]["time"], "2024-03-10T12:00:00.000Z");
    EXPECT_EQ(written[1]["time"], "2024-03-10T12:00:00.001500Z");
    EXPECT_EQ(written[0]["seq"], 1);
    EXPECT_EQ(written[1]["seq"], 2);
    EXPECT_EQ(written[0]["run"], m_writer->run());
    EXPECT_EQ(m_writer->run().size(), 36u);
    EXPECT_EQ(written[0]["message"], "pushed token=[REDACTED]");
    EXPECT_EQ(written[0]["context"], Json({{"attempt", 2}, {"apiKey", "[REDACTED]"}}));
    EXPECT_EQ(partNames(),
              std::vector<std::string>{"zavro-2024-03-10-" + m_writer->run() + "-1.log"});
}

TEST_F(PersistentLogWriterTest, WritesARepeatedRecordOnceAndThenItsCount)
{
    // The first of the 1000 is written at once and the other 999 are just counted.
    for (int i = 0; i < 1000; ++i)
        m_writer->log("warning", "Player", "stalled");
    const Json first = {{"n", 1}};
    const Json second = {{"n", 2}};
    m_writer->log("debug", "Player", "ctx", &first);
    m_writer->log("debug", "Player", "ctx", &second); // another context: no duplicate
    m_now += seconds(29);
    // At 29 seconds the queued debug records are written, but the summary is not due. That gives
    // three records: the warning and the two with different contexts.
    m_writer->tick();
    ASSERT_TRUE(test::runUntil([&] { return records().size() == 3; }));

    // The thirtieth second completes the window. The summary takes level and component from the
    // repeated record, and its count leaves out the one already written: 1000 - 1 = 999.
    m_now += seconds(1);
    m_writer->tick();
    ASSERT_TRUE(test::runUntil([&] { return records().size() == 4; }));
    const auto summary = records()[3];
    EXPECT_EQ(summary["message"], "Repeated log entries suppressed");
    EXPECT_EQ(summary["level"], "warning");
    EXPECT_EQ(summary["component"], "Player");
    EXPECT_EQ(summary["context"], Json({{"count", 999}}));
    flush();
    EXPECT_EQ(records().size(), 4u); // the context slots had no repetitions to report
}

TEST_F(PersistentLogWriterTest, SplitsRecordsAroundMidnightIntoTwoDays)
{
    m_now = system_clock::time_point(milliseconds(1710115199900)); // 23:59:59.900
    m_writer->log("debug", "A", "before");
    // 23:59:59.900 plus 200 ms is 00:00:00.100 on the next day. Both records are still queued at
    // the flush, so the split follows the time of each record and not the time of writing.
    m_now += milliseconds(200);
    m_writer->log("debug", "A", "after");
    flush();
    EXPECT_EQ(partNames(),
              (std::vector<std::string>{"zavro-2024-03-10-" + m_writer->run() + "-1.log",
                                        "zavro-2024-03-11-" + m_writer->run() + "-2.log"}));
}

TEST_F(PersistentLogWriterTest, CutsAnOverlongRecordInsteadOfDroppingIt)
{
    // The store refuses an entry of this size, so the writer has to shorten it first. The count of
    // dropped entries shows that nothing was lost on the way.
    m_writer->log("info", "A", std::string(40000, 'm'));
    flush();
    const auto written = records();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0]["truncated"], true);
    EXPECT_EQ(written[0]["message"], std::string(4000, 'm') + "…[truncated]");
    EXPECT_EQ(m_writer->droppedEntries(), 0);
}

TEST_F(PersistentLogWriterTest, LosesABatchWhileTheLockIsHeldElsewhereAndBacksOff)
{
    fs::create_directories(support());
    // Stands in for another process: flock also conflicts between two separate opens within one
    // process.
    const int other =
        ::open((support() + "/.zavro-logs.lock").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

    m_writer->log("warning", "A", "one"); // urgent: drains at once
    // The batch that met the lock is given up, not queued again, so "one" counts as dropped.
    ASSERT_TRUE(test::runUntil([&] { return m_writer->droppedEntries() == 1; }));
    const std::string lockError = "Log file operation failed (" + std::to_string(EWOULDBLOCK) + ")";
    EXPECT_EQ(m_writer->writeError(), lockError);
    EXPECT_EQ(m_reported, std::vector<std::string>{lockError});

    m_writer->log("warning", "A", "two"); // within the back-off: waits in the queue
    // One second short of the 30-second back-off. An attempt now would meet the lock again and
    // lose "two" as well.
    m_now += seconds(29);
    m_writer->tick();
    EXPECT_EQ(m_writer->droppedEntries(), 1);

    ::close(other);
    // The lock has to be released before this second completes the back-off, so that the retry
    // succeeds.
    m_now += seconds(1);
    m_writer->tick();
    flush();
    const auto written = records();
    ASSERT_EQ(written.size(), 3u);
    // "two" comes first, then the writer's own notes on what was lost and which error it recovered
    // from. "one" is not among them.
    EXPECT_EQ(written[0]["message"], "two");
    EXPECT_EQ(written[1]["message"], "Log entries dropped");
    EXPECT_EQ(written[1]["context"], Json({{"count", 1}}));
    EXPECT_EQ(written[2]["message"], "Log writer recovered");
    EXPECT_EQ(written[2]["context"], Json({{"after", lockError}}));
    // Recovery goes into the log but not to the report callback, and it clears writeError.
    EXPECT_EQ(m_reported.size(), 1u);
    EXPECT_FALSE(m_writer->writeError().has_value());
}

TEST_F(PersistentLogWriterTest, ReplacesAHungWorkerAndWritesOnIntoANewPart)
{
    // Gives the first worker a part of its own before it hangs, so that the replacement has a name
    // to skip.
    m_writer->log("debug", "A", "first");
    flush();
    m_gate->closed = true;
    m_writer->log("warning", "A", "stuck");
    ASSERT_TRUE(test::runUntil([&] { return m_gate->holding.load(); }));
    // Five seconds bring a report but no restart. Another 55 reach the 60-second deadline, at
    // which the worker is replaced and its batch counted as dropped.
    m_now += seconds(5);
    m_writer->checkDeadlines();
    EXPECT_EQ(m_reported,
              std::vector<std::string>{"Log writer stalled: append took longer than 5000 ms"});
    m_now += seconds(55);
    m_writer->checkDeadlines();
    EXPECT_EQ(m_writer->workerRestarts(), 1);
    EXPECT_EQ(m_reported.back(), "Log writer restarted: append did not finish within 60000 ms");
    EXPECT_EQ(m_writer->droppedEntries(), 1);

    // The abandoned thread finishes its write when the disk comes back; its reply goes unheard.
    m_gate->closed = false;
    m_gate->release.set_value();
    // The late write is awaited before the next record, so that the abandoned store and the new
    // one do not write side by side.
    ASSERT_TRUE(test::runUntil([&] { return records().size() == 2; }));
    m_writer->log("info", "A", "resumed");
    flush();
    const auto names = partNames();
    ASSERT_EQ(names.size(), 2u);
    std::vector<std::string> messages;
    for (const auto &record : records())
        messages.push_back(record["message"]);
    // Sorted by seq. "stuck" is in the file and yet counted as dropped, because its reply came
    // after the writer had given up on it. The stall message is also logged as a record, while the
    // restart message goes to the callback alone.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "first", "stuck", "Log writer stalled: append took longer than 5000 ms",
                            "resumed", "Log entries dropped", "Log writer recovered"}));
    const auto status = awaitResult(m_writer->status());
    ASSERT_TRUE(status.ok());
    EXPECT_EQ((**status)["workerRestarts"], 1);
    EXPECT_EQ((**status)["files"].size(), 2u);
}

TEST_F(PersistentLogWriterTest, RunsOneExportAtATime)
{
    m_writer->log("info", "A", "x");
    const std::string target = m_dir.path().toStdString() + "/zavro-diagnose-2024-03-10.zip";
    auto metadata = std::make_shared<const Json>(Json{{"version", "1.0"}, {"note", "password=p"}});
    // A QCoro task starts running when it is called, so this export is already under way when the
    // second is asked for. The second is refused at once instead of waiting, and the first still
    // completes.
    auto first = m_writer->exportTo(target, metadata);
    const auto second = test::runTask(m_writer->exportTo(target, metadata));
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(*second.failure().message(), "An export is already running");
    EXPECT_TRUE(test::runTask(std::move(first)).ok());
    EXPECT_GT(fs::file_size(target), 0u);
}

TEST_F(PersistentLogWriterTest, DropsRecordsDuringACleanupAndStartsANewPartAfterIt)
{
    m_writer->log("info", "A", "before");
    // Also makes sure the lock file exists, since the probe below opens it without O_CREAT.
    flush();
    bool lockedDuringAction = false;
    const auto result = test::runTask(m_writer->duringCleanup([&]() -> QCoro::Task<Result<void>> {
        // Even a warning, which is otherwise sent at once, is discarded while the cleanup runs.
        m_writer->log("warning", "A", "during");
        const int probe = ::open((support() + "/.zavro-logs.lock").c_str(), O_WRONLY | O_APPEND);
        // The probe has its own open file description, so its failure to lock proves that the
        // writer holds the lock during the action.
        lockedDuringAction = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        co_return Result<void>{};
    }));
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(lockedDuringAction);
    m_writer->log("info", "A", "after");
    flush();
    // The action deleted nothing, so the old part is still there. The writer opens a new one
    // anyway, as a cleanup may have removed the file it was using.
    EXPECT_EQ(partNames().size(), 2u);
    std::vector<std::string> messages;
    for (const auto &record : records())
        messages.push_back(record["message"]);
    EXPECT_EQ(messages, (std::vector<std::string>{"before", "after"}));
}

TEST_F(PersistentLogWriterTest, TheHubObserverFeedsTheWriterRedactedAndWithoutVerbose)
{
    // Both the instance and the observer are process-wide, so the test has to take them back
    // before the fixture destroys the writer.
    PersistentLogWriter::setInstance(m_writer.get());
    LogHub::instance().setObserver(std::make_shared<PersistentLogObserver>());
    ZavroLogger log("AccountSession");
    log.info("signed in with password=hunter2");
    log.verbose("chatter");
    log.error("lost", ErrorInfo("StateError", "Bearer abc"));
    // The observer goes first, so that no record can reach it once the instance is null.
    LogHub::instance().setObserver(nullptr);
    PersistentLogWriter::setInstance(nullptr);
    flush();
    const auto written = records();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0]["message"], "signed in with password=[REDACTED]");
    EXPECT_EQ(written[0]["component"], "AccountSession");
    EXPECT_EQ(written[1]["level"], "error");
    // Type and text of the error are joined into one field, and that field is redacted like the
    // message.
    EXPECT_EQ(written[1]["exception"], "StateError: Bearer [REDACTED]");
}

TEST_F(PersistentLogWriterTest, CoordinatesACleanupOfAnotherDirectoryUnderItsLock)
{
    const std::string other = m_dir.path().toStdString() + "/other";
    bool ran = false;
    // A named variable, because the coroutine reaches its captures through the closure, which has
    // to outlive each run.
    auto action = [&]() -> QCoro::Task<Result<void>> {
        ran = true;
        co_return Result<void>{};
    };
    // With no directory there is nothing to lock: the action still runs, and the call must not
    // create the directory as a side effect.
    EXPECT_TRUE(test::runTask(PersistentLogWriter::coordinateCleanup(other, action)).ok());
    EXPECT_TRUE(ran);
    EXPECT_FALSE(fs::exists(other)); // no directory, no lock file

    fs::create_directories(other);
    const int holder =
        ::open((other + "/.zavro-logs.lock").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    ran = false;
    // Someone else holds the lock, so the call fails and the action must not have started. After
    // the close the same call goes through.
    EXPECT_FALSE(test::runTask(PersistentLogWriter::coordinateCleanup(other, action)).ok());
    EXPECT_FALSE(ran);
    ::close(holder);
    EXPECT_TRUE(test::runTask(PersistentLogWriter::coordinateCleanup(other, action)).ok());
    EXPECT_TRUE(ran);
}

TEST_F(PersistentLogWriterTest, AFullQueueMakesRoomForWarningsAndDropsTheRest)
{
    m_gate->closed = true; // the disk hangs: nothing leaves the queue
    const std::string chatter(30000, 'c');
    // About 1.2 MB in total, more than the queue takes. The number at the end makes each message
    // different; equal ones would be folded into a repeat count and never fill it.
    for (int i = 0; i < 40; ++i)
        m_writer->log("debug", "A", chatter + std::to_string(i));
    const auto droppedWhenFull = m_writer->droppedEntries();
    EXPECT_GT(droppedWhenFull, 0);
    m_writer->log("warning", "A", "urgent" + chatter);
    EXPECT_EQ(m_writer->droppedEntries(), droppedWhenFull + 1); // one debug entry made way
    m_writer->log("debug", "A", "late" + chatter);
    EXPECT_EQ(m_writer->droppedEntries(), droppedWhenFull + 2); // no room, and it is no warning

    // Opened before the flush, which would otherwise wait for a worker that cannot go on.
    m_gate->closed = false;
    m_gate->release.set_value();
    flush();
    bool urgentWritten = false;
    for (const auto &record : records())
        urgentWritten = urgentWritten || record["message"] == "urgent" + chatter;
    // Compares the full message: at about 30000 characters it is long, but below the size at which
    // a record is shortened.
    EXPECT_TRUE(urgentWritten);
}

TEST_F(PersistentLogWriterTest, RecordsStillQueuedWhenTheWriterGoesAreAllInTheFile)
{
    m_writer->log("info", "Startup", "one");
    m_writer->log("debug", "Startup", "two");
    for (int i = 0; i < 3; ++i)
        m_writer->log("info", "Startup", "again");
    EXPECT_TRUE(records().empty()); // nothing urgent, nothing drained yet
    // Destroying the writer has to do the work of a flush. It also writes the pending repeat
    // summary without waiting for its 30 seconds.
    m_writer.reset();

    std::vector<std::string> messages;
    for (const auto &record : records())
        messages.push_back(record["message"]);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"one", "two", "again", "Repeated log entries suppressed"}));
}

TEST_F(PersistentLogWriterTest, AWriterThatGoesWhileAWriteIsUnderWayLosesNeitherIt)
{
    m_gate->closed = true;
    m_writer->log("error", "Startup", "The database could not be opened"); // sent, and held
    // Makes sure the first record is already with the worker, so that the next one stays behind in
    // the queue and the destructor has to deal with both.
    ASSERT_TRUE(test::runUntil([&] { return m_gate->holding.load(); }));
    m_writer->log("info", "Startup", "Start-up failed");
    // Opens the gate before the writer is destroyed, so the held write can finish and the queued
    // record can follow.
    m_gate->closed = false;
    m_gate->release.set_value();
    m_writer.reset();

    std::vector<std::string> messages;
    for (const auto &record : records())
        messages.push_back(record["message"]);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"The database could not be opened", "Start-up failed"}));
}

TEST_F(PersistentLogWriterTest, ASymlinkedLockFileIsRefusedAndReported)
{
    const fs::path elsewhere = m_dir.path().toStdString() + "/elsewhere.lock";
    std::ofstream(elsewhere) << "keep";
    // remove just returns false when there is no such file, so this works whether or not the
    // writer has already created one.
    fs::remove(support() + "/.zavro-logs.lock");
    fs::create_symlink(elsewhere, support() + "/.zavro-logs.lock");

    const auto lock = LogFileStore::acquireLock(support());
    ASSERT_FALSE(lock.ok());
    EXPECT_EQ(*lock.failure().message(),
              "Log file operation failed (Log lock file must not be a symbolic link)");

    // The same refusal seen through the writer: flush returns although nothing could be written,
    // and the error is reported once and kept in writeError.
    m_writer->log("error", "Startup", "lost");
    flush();
    EXPECT_EQ(m_reported,
              std::vector<std::string>{
                  "Log file operation failed (Log lock file must not be a symbolic link)"});
    EXPECT_EQ(m_writer->writeError(), m_reported.front());
    std::ifstream in(elsewhere);
    // The file behind the link was neither truncated nor written to.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

TEST_F(PersistentLogWriterTest, InputsPastTheRedactionBoundLeaveNoTokenAnywhere)
{
    // Every secret carries the marker; filler words carry none.
    const auto repeated = [](const std::string &piece, std::size_t size) {
        std::string out;
        while (out.size() < size)
            out += piece;
        return out;
    };
    const std::string marker = "S3cr";
    struct Case
    {
        const char *name;
        std::string input;
    };
    // In the first case the marker stands at the very start, so cutting off the tail would not
    // remove it. In the last, 63990 filler characters and a blank put the token at index 63991; a
    // plain cut at 64000 would keep "eyJS3crF6", marker included, without the dots that make it
    // look like a token.
    const Case cases[] = {
        {"one 10 MB word", marker + repeated("Zq9xK2mP", 10'000'000)},
        {"many short words",
         repeated("alpha beta token=S3crA1 gamma Bearer S3crB2x delta ", 300'000)},
        {"multi-line text",
         repeated("line password=S3crC3\nAuthorization: Digest response=\"S3crD4\"\n", 300'000)},
        {"bearer header at the end", repeated("word ", 100'000) + "\nAuthorization: Bearer S3crE5"},
        // The bound falls nine characters into the token.
        {"cut inside a token", repeated("w ", 63'990) + " eyJS3crF6ciOiJIUzI1NiJ9.e30.c2ln"},
    };
    PersistentLogWriter::setInstance(m_writer.get());
    LogHub::instance().setObserver(std::make_shared<PersistentLogObserver>());
    // Keeps megabytes of test input off the console. The setting is process-wide and is restored
    // after the loop.
    LogHub::instance().setConsoleEnabled(false);
    RecordingErrorReporter reporter;
    const ZavroLogger log("RedactionBound");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the cases themselves: an input below the bound would pass without testing the
        // cut.
        ASSERT_GT(c.input.size(), std::size_t(SecretRedactor::maxTextLength));
        log.warning(c.input); // hub, history and, through the observer, the persistent log
        EXPECT_EQ(LogHub::instance().history().back().message.find(marker), std::string::npos);
        m_writer->log("warning", "Raw", c.input); // the persistent log's own pass
        reporter.captureMessage(c.input);
        EXPECT_EQ(reporter.events().back().message->find(marker), std::string::npos);
        EXPECT_EQ(LogSanitizer::context(Json{{"note", c.input}}).dump().find(marker),
                  std::string::npos);
    }
    LogHub::instance().setConsoleEnabled(true);
    LogHub::instance().setObserver(nullptr);
    PersistentLogWriter::setInstance(nullptr);
    flush();

    const auto written = records();
    // Two records per case, ten in all: one through the hub and one logged directly as Raw. The
    // different components keep them from being folded together as repeats.
    EXPECT_EQ(written.size(), 2 * std::size(cases));
    // Searches the whole serialised record, not just the message, and names the component on
    // failure to show which of the two paths let the marker through.
    for (const auto &record : written)
        EXPECT_EQ(record.dump().find(marker), std::string::npos) << record["component"];
}
