/*
 * Checks how an HttpError is turned into a Failure and how narrower readings of the same error, as
 * an outage or as backpressure, decide whether they apply. The errors are built in memory by
 * errorWith and handed straight to the functions under test, so the tests share no state and can
 * run in any order. Most tests walk a table of cases, and a SCOPED_TRACE in the table loops names
 * the row that failed.
 */
#include "data/services/remote/transport_failure.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zavro {
namespace {

using namespace std::chrono_literals;

// A response is attached only when a status is given, which models the difference between a server
// that answered and a connection that never got that far. Headers passed without a status are
// therefore dropped. The last URL segment is a fixed run of letters that the first test searches
// for in failure messages, so the two strings must change together.
HttpError errorWith(TransportErrorKind kind, std::optional<int> status,
                    TransportCause cause = TransportCause::none, HttpHeaders headers = {})
{
    HttpError error;
    error.kind = kind;
    error.cause = cause;
    error.request.url = "https://api.example.test/api/v1/session-shares/abcdefghijklmnopqrstuvwx";
    if (status) {
        HttpResponse response;
        response.status = *status;
        response.statusText = "Reason";
        response.headers = std::move(headers);
        error.response = response;
    }
    return error;
}

TEST(TransportFailure, MapsEachKindAndStatusToItsFailure)
{
    struct Case
    {
        TransportErrorKind kind;
        std::optional<int> status;
        TransportCause cause;
        FailureKind expected;
    };
    // For the unknown kind the cause decides: socket and httpProtocol become Network, other stays
    // Unknown. Among answered errors the four statuses 401, 403, 404 and 429 have a kind of their
    // own here, while 500 and even the redirect 302 end as Server.
    const Case cases[] = {
        {TransportErrorKind::connectionTimeout, {}, TransportCause::none, FailureKind::Network},
        {TransportErrorKind::sendTimeout, {}, TransportCause::none, FailureKind::Network},
        {TransportErrorKind::receiveTimeout, {}, TransportCause::none, FailureKind::Network},
        {TransportErrorKind::connectionError, {}, TransportCause::none, FailureKind::Network},
        {TransportErrorKind::cancel, {}, TransportCause::none, FailureKind::Cancelled},
        {TransportErrorKind::unknown, {}, TransportCause::socket, FailureKind::Network},
        {TransportErrorKind::unknown, {}, TransportCause::httpProtocol, FailureKind::Network},
        {TransportErrorKind::unknown, {}, TransportCause::other, FailureKind::Unknown},
        {TransportErrorKind::badCertificate, {}, TransportCause::none, FailureKind::Unknown},
        {TransportErrorKind::badResponse, 401, TransportCause::none, FailureKind::Unauthorized},
        {TransportErrorKind::badResponse, 403, TransportCause::none, FailureKind::PermissionDenied},
        {TransportErrorKind::badResponse, 404, TransportCause::none, FailureKind::NotFound},
        {TransportErrorKind::badResponse, 429, TransportCause::none, FailureKind::RateLimited},
        {TransportErrorKind::badResponse, 500, TransportCause::none, FailureKind::Server},
        {TransportErrorKind::badResponse, 302, TransportCause::none, FailureKind::Server},
    };
    for (const auto &c : cases) {
        // Rows without a status print 0, so the kind name is what tells them apart.
        SCOPED_TRACE(std::string{transportErrorKindName(c.kind)} + " " +
                     std::to_string(c.status.value_or(0)));
        const auto failure = failureFromTransportError(errorWith(c.kind, c.status, c.cause));
        EXPECT_EQ(failure.kind(), c.expected);
        // The message is optional and is dereferenced next, so an absent one has to stop the test
        // here.
        ASSERT_TRUE(failure.message());
        // A share token can sit in the request URL, so a message must not quote that URL in full.
        EXPECT_EQ(failure.message()->find("abcdefghijklmnopqrstuvwx"), std::string::npos);
    }
}

TEST(TransportFailure, CarriesTheStatusTextAndTheRetryDelay)
{
    const auto server = failureFromTransportError(errorWith(TransportErrorKind::badResponse, 502));
    ASSERT_NE(server.detailsAs<ServerDetails>(), nullptr);
    EXPECT_EQ(server.detailsAs<ServerDetails>()->statusCode, 502);
    EXPECT_EQ(server.detailsAs<ServerDetails>()->statusMessage, "Reason");

    // The header name is lower case here and "Retry-After" in the backpressure test, so the lookup
    // has to ignore case.
    const auto limited = failureFromTransportError(errorWith(
        TransportErrorKind::badResponse, 429, TransportCause::none, {{"retry-after", "7"}}));
    ASSERT_NE(limited.detailsAs<RateLimitedDetails>(), nullptr);
    EXPECT_EQ(limited.detailsAs<RateLimitedDetails>()->retryAfter, 7s);
}

TEST(TransportFailure, AnOutageIsAConnectionErrorOrAStatusFrom500To599)
{
    struct Case
    {
        TransportErrorKind kind;
        std::optional<int> status;
        TransportCause cause;
        bool outage;
    };
    // The rows sit on both edges of the range: 499 and 600 fall outside, 500 and 599 inside. A
    // socket cause counts under the unknown kind but not under receiveTimeout, so the cause alone
    // doesn't make an outage.
    const Case cases[] = {
        {TransportErrorKind::badResponse, 499, TransportCause::none, false},
        {TransportErrorKind::badResponse, 500, TransportCause::none, true},
        {TransportErrorKind::badResponse, 599, TransportCause::none, true},
        {TransportErrorKind::badResponse, 600, TransportCause::none, false},
        {TransportErrorKind::connectionError, {}, TransportCause::socket, true},
        {TransportErrorKind::unknown, {}, TransportCause::socket, true},
        {TransportErrorKind::unknown, {}, TransportCause::other, false},
        {TransportErrorKind::receiveTimeout, {}, TransportCause::socket, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.status.value_or(0)) + transportErrorKindName(c.kind));
        const auto outage = outageFromTransportError(errorWith(c.kind, c.status, c.cause));
        EXPECT_EQ(outage.has_value(), c.outage);
        // Outages without a status skip these checks, since there is no code to compare with the
        // message, such as "HTTP 500".
        if (outage && c.status) {
            EXPECT_EQ(outage->kind(), FailureKind::SourceUnavailable);
            EXPECT_EQ(outage->message(), "HTTP " + std::to_string(*c.status));
            EXPECT_EQ(outage->detailsAs<SourceUnavailableDetails>()->statusCode, c.status);
        }
    }
}

TEST(TransportFailure, BackpressureIsOnly429And503)
{
    // 503 becomes RateLimited here although it also lies in the outage range above, so one error
    // can satisfy both readings.
    for (const int status : {429, 503}) {
        const auto failure = backpressureFromTransportError(errorWith(
            TransportErrorKind::badResponse, status, TransportCause::none, {{"Retry-After", "3"}}));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind(), FailureKind::RateLimited);
        EXPECT_EQ(failure->detailsAs<RateLimitedDetails>()->retryAfter, 3s);
    }
    // Other server errors give no backpressure, so a 5xx status by itself is not enough.
    for (const int status : {500, 502, 404})
        EXPECT_FALSE(
            backpressureFromTransportError(errorWith(TransportErrorKind::badResponse, status)));
    EXPECT_FALSE(
        backpressureFromTransportError(errorWith(TransportErrorKind::connectionError, {})));
}

TEST(TransportFailure, ParsesRetryAfterAsSecondsOrAnHttpDate)
{
    // 1994-11-06 08:49:37 UTC.
    const auto now = std::chrono::sys_days{std::chrono::year{1994} / 11 / 6} + 8h + 49min + 37s;
    struct Case
    {
        std::optional<std::string> text;
        std::optional<std::chrono::milliseconds> expected;
    };
    // Dates count from now, 08:49:37: 08:50:07 gives 30 s, 08:50:37 gives 60 s and 08:51:37 gives
    // 120 s, one row for each of the three date forms. A date ten seconds in the past gives zero
    // rather than nothing. Text that is negative, empty, only partly numeric or names a day that
    // doesn't exist, such as 31 November, gives nothing.
    const Case cases[] = {
        {"120", 120s},
        {" 0 ", 0s},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
        {"Sun, 06 Nov 1994 08:50:07 GMT", 30s},
        {"Sunday, 06-Nov-94 08:50:37 GMT", 60s},
        {"Sun Nov  6 08:51:37 1994", 120s},
        {"Sun, 06 Nov 1994 08:49:27 GMT", 0s},
        {"Sun, 31 Nov 1994 08:49:27 GMT", std::nullopt},
        {"soon", std::nullopt},
        {"12abc", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>"));
        // The view borrows the row's string, which outlives the call; a row without text stays an
        // absent header, distinct from an empty one.
        std::optional<std::string_view> text;
        if (c.text)
            text = *c.text;
        EXPECT_EQ(parseRetryAfter(text, now), c.expected);
    }
}

TEST(TransportFailure, ExpectedFailuresAreTheFieldsNormalOnes)
{
    EXPECT_TRUE(isExpectedTransportFailure(errorWith(TransportErrorKind::receiveTimeout, {})));
    // Compared with what Failure itself says about a 500, so this line still holds if that policy
    // changes.
    EXPECT_EQ(isExpectedTransportFailure(errorWith(TransportErrorKind::badResponse, 500)),
              Failure::server(500, "x").isExpected());
}

} // namespace
} // namespace zavro
