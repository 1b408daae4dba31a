/*
 * Exercises firstValue, which turns a stream into a task with one Result: the first value, or a
 * failure if an error or the end comes before it. When the outcome is there from the start,
 * runTask drives the task to its end. When it must come later, a small driver coroutine awaits the
 * task and stores the result in a shared optional that runUntil watches. A FirstValueWaits owner
 * can be passed as well, and destroying or stopping it ends the wait as Cancelled.
 */
#include "core/stream/first_value.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

namespace {

TEST(FirstValue, TakesAReplayedValueAndLetsGoOfTheStream)
{
    BehaviorSubject<int> subject(7);
    const auto value = runTask(firstValue(subject.stream()));
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), 7);
    EXPECT_FALSE(subject.hasListener());
}

TEST(FirstValue, WaitsForALaterValueAndIgnoresTheRest)
{
    StreamController<int> controller;
    auto task = firstValue(controller.stream());
    // The task runs up to its first suspension when awaited; drive it and add afterwards.
    auto outcome = std::make_shared<std::optional<Result<int>>>();
    // The lambda captures nothing on purpose: its closure object dies at the end of this statement
    // while the coroutine is still suspended. Parameters live in the coroutine frame, so the task
    // and the shared optional stay valid.
    auto driver = [](QCoro::Task<Result<int>> t,
                     std::shared_ptr<std::optional<Result<int>>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(t));
    }(std::move(task), outcome);
    ASSERT_TRUE(controller.hasListener());
    controller.add(1);
    controller.add(2);
    ASSERT_TRUE(zavro::test::runUntil([&] { return outcome->has_value(); }));
    EXPECT_EQ(outcome->value().value(), 1);
    EXPECT_FALSE(controller.hasListener());
}

TEST(FirstValue, AnErrorOrAnEndBeforeAValueIsAFailure)
{
    StreamController<int> failing;
    auto failed = firstValue(failing.stream());
    auto outcome = std::make_shared<std::optional<Result<int>>>();
    auto driver = [](QCoro::Task<Result<int>> t,
                     std::shared_ptr<std::optional<Result<int>>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(t));
    }(std::move(failed), outcome);
    failing.addError(std::make_exception_ptr(FailureException(Failure::notFound("gone"))));
    ASSERT_TRUE(zavro::test::runUntil([&] { return outcome->has_value(); }));
    ASSERT_FALSE(outcome->value().ok());
    EXPECT_EQ(outcome->value().failure().kind(), FailureKind::NotFound);

    StreamController<int> ended;
    // Closed before anyone listens, so the task meets an end without a value and must settle as
    // Cancelled instead of waiting on.
    ended.close();
    const auto none = runTask(firstValue(ended.stream()));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().kind(), FailureKind::Cancelled);
}

} // namespace

namespace {

TEST(FirstValue, AWaitItsOwnerGivesUpEndsCancelledAndLetsGoOfTheStream)
{
    // Given up while waiting, and at the start once its owner stopped.
    StreamController<int> silent;
    // Held by pointer so that the owner can be destroyed at a chosen moment, while the wait is
    // still pending.
    auto waits = std::make_unique<FirstValueWaits>();
    auto outcome = std::make_shared<std::optional<Result<int>>>();
    auto driver = [](QCoro::Task<Result<int>> t,
                     std::shared_ptr<std::optional<Result<int>>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(t));
    }(firstValue(silent.stream(), *waits), outcome);
    ASSERT_TRUE(silent.hasListener());
    // The listener is gone as soon as the owner is, but the awaiting driver may need the event
    // loop to resume, hence runUntil before the outcome is read.
    waits.reset();
    EXPECT_FALSE(silent.hasListener());
    ASSERT_TRUE(zavro::test::runUntil([&] { return outcome->has_value(); }));
    ASSERT_FALSE(outcome->value().ok());
    EXPECT_EQ(outcome->value().failure().kind(), FailureKind::Cancelled);

    FirstValueWaits stopped;
    stopped.stop();
    StreamController<int> later;
    const auto none = runTask(firstValue(later.stream(), stopped));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.failure().kind(), FailureKind::Cancelled);
    EXPECT_FALSE(later.hasListener());

    // A wait that settled is no longer the owner's to give up.
    FirstValueWaits owner;
    BehaviorSubject<int> subject(3);
    const auto three = runTask(firstValue(subject.stream(), owner));
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(three.value(), 3);
    // The owner is still alive here, so its book can be locked; a settled wait must have left no
    // entry in giveUps.
    EXPECT_TRUE(owner.book().lock()->giveUps.empty());
}

} // namespace
