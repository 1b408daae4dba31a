/*
 * Pins down how a Failure is printed, named, compared and given its details, and how exceptions
 * are sorted into expected and unexpected ones. FailureException links the two worlds: it carries
 * a Failure through a throw, and both isExpectedFailure and failureFromException look inside it.
 */
#include "core/result/failure.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;

TEST(Failure, TextFormShowsKindMessageAndSupportData)
{
    EXPECT_EQ(Failure::notFound().toString(), "NotFoundFailure(message: null, supportData: null)");
    // An ordered_json keeps the order of insertion, so status is printed before body. A plain
    // nlohmann json would sort the keys and put body first.
    const auto failure = Failure::make(FailureKind::Unknown, "boom", {},
                                       nlohmann::ordered_json{{"status", 500}, {"body", "oops"}});
    EXPECT_EQ(failure.toString(),
              "UnknownFailure(message: boom, supportData: {status: 500, body: oops})");
}

TEST(Failure, EveryKindHasItsOwnName)
{
    std::set<std::string> names;
    // Relies on the kinds being numbered from 0 without gaps and on DatabaseUnavailable being the
    // last. A kind added after it would not be visited until this bound is moved.
    for (int k = 0; k <= static_cast<int>(FailureKind::DatabaseUnavailable); ++k)
        names.insert(failureKindName(static_cast<FailureKind>(k)));
    // The set merges equal names, so two kinds sharing a name make it smaller than the number of
    // kinds.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(FailureKind::DatabaseUnavailable) + 1);
}

TEST(Failure, IdentityNotValueDecidesSameness)
{
    const auto a = Failure::network("down");
    const auto b = Failure::network("down");
    const auto copy = a;
    // Same kind and same text, but made by two calls, so they are different failures; a copy keeps
    // the identity of its source.
    EXPECT_FALSE(a.isSameAs(b));
    EXPECT_TRUE(a.isSameAs(copy));
}

TEST(Failure, KindsCarryTheirFields)
{
    const auto parked = Failure::parkedAccountChanges("Coach", 12);
    ASSERT_NE(parked.detailsAs<ParkedAccountChangesDetails>(), nullptr);
    EXPECT_EQ(parked.detailsAs<ParkedAccountChangesDetails>()->unsyncedChanges, 12);
    const auto live =
        Failure::liveStreamUnavailable(LiveStreamUnavailableReason::UpstreamGone, 502);
    // The message is built from the reason, while the status 502 is found in the details alone.
    EXPECT_EQ(live.message(), "Live stream probe failed: upstreamGone");
    EXPECT_EQ(live.detailsAs<LiveStreamUnavailableDetails>()->lastStatus, 502);
    EXPECT_EQ(Failure::server(503, "").detailsAs<ServerDetails>()->statusCode, 503);
}

TEST(IsExpectedFailure, TellsFieldNoiseFromFaults)
{
    // The cast picks the overload, because a bare nullptr would also convert to
    // std::exception_ptr.
    EXPECT_FALSE(isExpectedFailure(static_cast<const Failure *>(nullptr)));
    EXPECT_FALSE(isExpectedFailure(std::exception_ptr{}));
    EXPECT_TRUE(isExpectedFailure(Failure::network()));
    EXPECT_FALSE(isExpectedFailure(Failure::unknown()));
    EXPECT_TRUE(isExpectedFailure(std::make_exception_ptr(TimeoutException("deadline"))));
    EXPECT_TRUE(isExpectedFailure(std::make_exception_ptr(SocketException("reset"))));
    EXPECT_FALSE(isExpectedFailure(std::make_exception_ptr(std::runtime_error("bug"))));
    // The answer comes from the failure carried inside: a cancelled one is expected.
    EXPECT_TRUE(isExpectedFailure(std::make_exception_ptr(FailureException(Failure::cancelled()))));
}

TEST(IsCancelledConnectionAttempt, OnlyMatchesTheCancelledSocketText)
{
    EXPECT_TRUE(isCancelledConnectionAttempt(
        SocketException("Connection attempt cancelled, host: 10.0.0.1")));
    EXPECT_FALSE(isCancelledConnectionAttempt(SocketException("Connection refused")));
    // The text alone isn't enough; the exception must also be a SocketException.
    EXPECT_FALSE(isCancelledConnectionAttempt(std::runtime_error("Connection attempt cancelled")));
}

TEST(FailureFromException, KeepsAThrownFailureAndWrapsTheRest)
{
    const auto failure = Failure::notFound("x");
    EXPECT_TRUE(
        failureFromException(std::make_exception_ptr(FailureException(failure))).isSameAs(failure));
    // A foreign exception becomes Unknown, with its what() text as the message.
    const auto wrapped = failureFromException(std::make_exception_ptr(std::runtime_error("bad")));
    EXPECT_EQ(wrapped.kind(), FailureKind::Unknown);
    EXPECT_EQ(wrapped.message(), "bad");
}
