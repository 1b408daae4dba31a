/*
 * Checks that tasks started in a TaskSet report their exceptions to the process-wide
 * uncaught-error handler, or to the log when none is set. Gates hold tasks suspended, so a test
 * can close or destroy the set first and let the tasks end afterwards.
 */
#include "core/async/task_set.h"

#include "core/async/uncaught_error.h"
#include "core/result/failure.h"
#include "tests/core/async/gate.h"
#include "tests/core/stream/log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using zavro::test::Gate;
using zavro::test::LogCapture;

namespace {

// Collects what reaches the uncaught-error handler while it lives.
class TaskSetUncaughtErrors
{
public:
    // The handler is global and captures this object, so the destructor has to remove it before
    // texts goes away.
    TaskSetUncaughtErrors()
    {
        setUncaughtErrorHandler(
            [this](std::exception_ptr error) { texts.push_back(describeError(error).text); });
    }
    ~TaskSetUncaughtErrors() { setUncaughtErrorHandler({}); }
    std::vector<std::string> texts;
};

// The text is taken by value because the frame outlives the call; the gate is a reference and must
// outlive the wait.
QCoro::Task<> throwAfter(Gate &gate, std::string text)
{
    co_await gate;
    throw std::runtime_error(text);
}

QCoro::Task<> throwAtOnce()
{
    throw FailureException(Failure::network("offline"));
    // Never reached, but the co_return makes this a coroutine, so the exception lands in the task
    // and not in the caller.
    co_return;
}

QCoro::Task<int> countAfter(Gate &gate, std::shared_ptr<int> counter)
{
    co_await gate;
    co_return ++*counter;
}

} // namespace

TEST(TaskSet, RoutesEveryExceptionToTheUncaughtErrorHandler)
{
    TaskSetUncaughtErrors errors;
    Gate gate;
    TaskSet tasks;
    tasks.start(throwAtOnce());
    tasks.start(throwAfter(gate, "late"));
    EXPECT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(tasks.runningCount(), 1u);

    gate.open();

    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts[1], "late");
    EXPECT_EQ(tasks.runningCount(), 0u);
}

TEST(TaskSet, ATaskEndingAfterItsSetIsGoneStillReportsAndTouchesNothing)
{
    TaskSetUncaughtErrors errors;
    Gate gate;
    auto counter = std::make_shared<int>(0);
    {
        TaskSet tasks;
        tasks.start(countAfter(gate, counter));
        tasks.start(throwAfter(gate, "after close"));
        // Closing forgets the tasks without ending them: the count drops to 0 while both still
        // wait on the gate.
        tasks.close();
        EXPECT_EQ(tasks.runningCount(), 0u);
    }
    gate.open();
    EXPECT_EQ(*counter, 1);
    EXPECT_EQ(errors.texts, (std::vector<std::string>{"after close"}));
}

TEST(TaskSet, WithoutAHandlerAnErrorIsLoggedThroughTheHub)
{
    LogCapture logs;
    TaskSet tasks;
    tasks.start(throwAtOnce());
    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Error);
    EXPECT_TRUE(logs.records()[0].isErrorRecord);
    EXPECT_EQ(logs.records()[0].exception->typeName, "NetworkFailure");
}

TEST(UncaughtError, AHandlerThatThrowsDoesNotEscape)
{
    LogCapture logs;
    setUncaughtErrorHandler([](std::exception_ptr) { throw std::logic_error("handler broke"); });
    reportUncaughtError(std::make_exception_ptr(std::runtime_error("original")));
    setUncaughtErrorHandler({});
    // The original error is logged first, then the one the handler threw.
    ASSERT_EQ(logs.records().size(), 2u);
    EXPECT_EQ(logs.records()[0].exception->text, "original");
    EXPECT_EQ(logs.records()[1].exception->text, "handler broke");
}
