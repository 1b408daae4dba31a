/*
 * Covers Result as a value that holds either a success or a Failure: combining two, reading the
 * wrong side, transforming with when, and printing. Where a failure passes through an operation,
 * the tests compare it by identity, so a rebuilt failure with the same text would not do.
 */
#include "core/result/result.h"

#include <gtest/gtest.h>

#include <string>

using namespace zavro;

TEST(Result, CombineKeepsArgumentOrderAndTakesTheFirstFailure)
{
    const Result<int> one = 1;
    const Result<std::string> two = std::string("two");
    const Failure first = Failure::notFound("first");
    const Failure second = Failure::network("second");

    const auto both = combine(one, two);
    ASSERT_TRUE(both.hasValue());
    EXPECT_EQ(both.value(), std::make_pair(1, std::string("two")));

    // With both sides failed, the left one wins; a single failure is returned whichever side it is
    // on.
    EXPECT_TRUE(combine(Result<int>(first), Result<int>(second)).failure().isSameAs(first));
    EXPECT_TRUE(combine(one, Result<int>(second)).failure().isSameAs(second));
    EXPECT_TRUE(combine(Result<int>(first), two).failure().isSameAs(first));
}

TEST(Result, ASuccessWithoutAValueStillHasAValue)
{
    const Result<std::optional<int>> empty = std::optional<int>{};
    EXPECT_TRUE(empty.hasValue());
    // Two optionals are nested here. The outer one says that the result is a success, the inner
    // one is the success value, which happens to be empty.
    ASSERT_TRUE(empty.valueOrNull().has_value());
    EXPECT_FALSE(empty.valueOrNull()->has_value());
    const Result<int> error = Failure::cancelled();
    EXPECT_FALSE(error.valueOrNull().has_value());
}

TEST(Result, WrongSideAccessThrowsWithItsMessage)
{
    const Result<int> error = Failure::unknown();
    const Result<int> success = 3;
    try {
        (void)error.value();
        // FAIL ends the test by returning and doesn't throw logic_error, so the catch below can't
        // hide it.
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Cannot get value from error result");
    }
    try {
        (void)success.failure();
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Cannot get failure from value result");
    }
    // Result<void> has no value to hand out, yet value() still throws on a failure.
    EXPECT_THROW(Result<void>(Failure::unknown()).value(), std::logic_error);
    EXPECT_THROW((void)Result<void>().failure(), std::logic_error);
}

TEST(Result, WhenOnAnErrorNeverRunsTheTransformAndKeepsTheSameFailure)
{
    const Failure failure = Failure::server(500, "Internal Server Error");
    const Result<int> error = failure;
    bool called = false;
    // The result type changes from int to string, so the failure has to be carried over into a new
    // Result while remaining the same failure.
    const Result<std::string> mapped = error.when([&](int) -> Result<std::string> {
        called = true;
        return std::string("x");
    });
    EXPECT_FALSE(called);
    EXPECT_TRUE(mapped.failure().isSameAs(failure));

    const Result<std::string> ok =
        Result<int>(4).when([](int v) -> Result<std::string> { return std::to_string(v); });
    EXPECT_EQ(ok.value(), "4");
}

TEST(Result, TextFormNamesTheVariant)
{
    EXPECT_EQ(resultText(Result<int>(7), [](int v) { return std::to_string(v); }), "Success(7)");
    // The failure prints in its own text form inside Error(), so the value formatter plays no
    // part.
    EXPECT_EQ(
        resultText(Result<int>(Failure::cancelled()), [](int v) { return std::to_string(v); }),
        "Error(Cancelled(message: null, supportData: null))");
}
