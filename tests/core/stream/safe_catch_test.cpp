/*
 * Covers safeCatch for plain calls and safeCatchAsync for calls that return a task. Both turn an
 * exception into a harmless result, an empty optional or the given fallback, and log one warning
 * under the given context. A Gate holds a coroutine at its first await so that a failure can be
 * placed after the task was handed out, and LogCapture counts the records.
 */
#include "core/stream/safe_catch.h"

#include "tests/core/async/gate.h"
#include "tests/core/stream/log_capture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace zavro;
using zavro::test::Gate;
using zavro::test::LogCapture;

TEST(SafeCatch, ReturnsTheResultOrNothingWithAWarning)
{
    LogCapture logs;
    const ZavroLogger log("VoiceTransport");

    EXPECT_EQ(safeCatch([] { return 4; }, log, "voice event payload decode"),
              std::optional<int>(4));
    EXPECT_TRUE(logs.records().empty());

    // The return type is spelled out because a body that only throws would deduce void, leaving no
    // int for the optional.
    const auto failed = safeCatch([]() -> int { throw std::out_of_range("no such field"); }, log,
                                  "voice event payload decode");
    EXPECT_FALSE(failed.has_value());
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Warning);
    EXPECT_EQ(logs.records()[0].message, "voice event payload decode");
    EXPECT_EQ(logs.records()[0].exception->text, "no such field");
}

namespace {

// The gate is taken by reference, so it must outlive the task; the throw comes only after the gate
// opens.
QCoro::Task<int> failAfter(Gate &gate)
{
    co_await gate;
    throw std::runtime_error("keychain locked");
}

QCoro::Task<int> answerAfter(Gate &gate)
{
    co_await gate;
    co_return 42;
}

} // namespace

TEST(SafeCatchAsync, ATaskThatFailsLaterGivesTheFallbackAndOneWarning)
{
    LogCapture logs;
    Gate gate;
    auto task = safeCatchAsync([&gate] { return failAfter(gate); }, "store last box", -1,
                               ZavroLogger("BoxDiscovery"));
    // Shows that the task is still suspended, so the failure below arises while it is awaited and
    // not during the call.
    EXPECT_FALSE(task.isReady());
    gate.open();

    EXPECT_EQ(zavro::test::runTask(std::move(task)), -1);
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Warning);
    EXPECT_EQ(logs.records()[0].message, "store last box");
}

TEST(SafeCatchAsync, ASynchronousThrowIsCaughtAndASuccessPassesThrough)
{
    LogCapture logs;
    const ZavroLogger log("Voice");
    // Without a co_await or co_return this lambda is an ordinary function, so it throws before any
    // task exists to carry the error.
    auto thrown = safeCatchAsync(
        []() -> QCoro::Task<std::vector<int>> { throw std::logic_error("no device"); },
        "list devices", {}, log);
    EXPECT_TRUE(zavro::test::runTask(std::move(thrown)).empty());
    EXPECT_EQ(logs.records().size(), 1u);

    Gate gate;
    auto answered = safeCatchAsync([&gate] { return answerAfter(gate); }, "answer", 0, log);
    gate.open();
    EXPECT_EQ(zavro::test::runTask(std::move(answered)), 42);
    // The count is still the one from the throwing call, so the success logged nothing.
    EXPECT_EQ(logs.records().size(), 1u);
}
