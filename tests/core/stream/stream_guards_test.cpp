/*
 * Covers three ways to listen to a stream so that an error does not go unnoticed or end the
 * subscription. listenSafe hands errors to a callback as a Failure and logs them if it has a
 * logger; listenResult does the same for a stream of Results and also unpacks the failed ones;
 * logAndDrop builds an error handler that only logs. The tests send errors and values through a
 * controller, then compare what the callbacks got with what LogCapture recorded.
 */
#include "core/stream/stream_guards.h"

#include "tests/core/stream/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using zavro::test::LogCapture;

TEST(ListenSafe, TurnsAStreamErrorIntoAFailureAndLogsOnlyWhenALoggerIsGiven)
{
    const Failure thrown = Failure::network("socket closed");
    struct Case
    {
        const char *name;
        ListenSafeOptions options;
        bool throwFailure;
        std::optional<std::string> loggedMessage;
    };
    // A logger without a context falls back to the message "stream error", while a given context
    // becomes the message itself. Without a logger nothing is recorded, though the failure
    // callback still runs.
    const Case cases[] = {
        {"no logger", {}, false, std::nullopt},
        {"logger without context", {ZavroLogger("BoxRepo"), std::nullopt}, false, "stream error"},
        {"logger with context", {ZavroLogger("BoxRepo"), "box state"}, true, "box state"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        StreamController<int> source;
        std::vector<int> values;
        std::vector<Failure> failures;
        auto subscription = listenSafe<int>(
            source.stream(), [&](int v) { values.push_back(v); },
            [&](const Failure &f) { failures.push_back(f); }, c.options);

        // Two kinds of error take different paths: a FailureException gives back the very Failure
        // it carries, while another exception is turned into an Unknown failure with its text.
        if (c.throwFailure)
            source.addError(std::make_exception_ptr(FailureException(thrown)));
        else
            source.addError(std::make_exception_ptr(std::runtime_error("boom")));
        source.add(3); // the subscription survives the error

        ASSERT_EQ(failures.size(), 1u);
        if (c.throwFailure) {
            EXPECT_TRUE(failures[0].isSameAs(thrown));
        } else {
            EXPECT_EQ(failures[0].kind(), FailureKind::Unknown);
            EXPECT_EQ(failures[0].message(), std::optional<std::string>("boom"));
        }
        EXPECT_EQ(values, (std::vector<int>{3}));
        if (c.loggedMessage) {
            // The capture is created anew in each round, so exactly one record means one per error
            // and none left over from the previous case.
            ASSERT_EQ(logs.records().size(), 1u);
            EXPECT_EQ(logs.records()[0].level, LogLevel::Error);
            EXPECT_EQ(logs.records()[0].message, *c.loggedMessage);
            ASSERT_TRUE(logs.records()[0].exception.has_value());
        } else {
            EXPECT_TRUE(logs.records().empty());
        }
    }
}

TEST(ListenResult, AFailedResultIsAWarningAndAStreamErrorIsAnError)
{
    LogCapture logs;
    StreamController<Result<int>> source;
    std::vector<int> values;
    std::vector<Failure> failures;
    auto subscription = listenResult<int>(
        source.stream(), "teams", ZavroLogger("TeamsCubit"), [&](int v) { values.push_back(v); },
        [&](const Failure &f) { failures.push_back(f); });

    const Failure notFound = Failure::notFound("team gone");
    source.add(5);
    // A failed Result is an ordinary stream value, unlike addError on the next line, which uses
    // the error channel.
    source.add(notFound);
    source.addError(std::make_exception_ptr(std::runtime_error("decoder crashed")));

    EXPECT_EQ(values, (std::vector<int>{5}));
    // Both failures reach the same callback, in the order they were sent, so only the log level
    // tells an expected failed result from a broken stream.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_TRUE(failures[0].isSameAs(notFound));
    EXPECT_EQ(failures[1].kind(), FailureKind::Unknown);
    ASSERT_EQ(logs.records().size(), 2u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Warning);
    EXPECT_EQ(logs.records()[0].message, "teams");
    // The record names the type of the Failure, whereas the stream error below is checked by its
    // exception text.
    EXPECT_EQ(logs.records()[0].exception->typeName, "NotFoundFailure");
    EXPECT_EQ(logs.records()[1].level, LogLevel::Error);
    EXPECT_EQ(logs.records()[1].message, "teams");
    EXPECT_EQ(logs.records()[1].exception->text, "decoder crashed");
}

TEST(LogAndDrop, LogsAWarningWithTheErrorAndKeepsTheSubscription)
{
    LogCapture logs;
    StreamController<int> source;
    std::vector<int> values;
    // logAndDrop returns the error callback for a plain listen, so the value callback is
    // unaffected and no Failure is passed on to the caller.
    auto subscription = source.stream().listen([&](int v) { values.push_back(v); },
                                               logAndDrop(ZavroLogger("Voice"), "voice events"));
    source.addError(std::make_exception_ptr(FailureException(Failure::decoding("bad frame"))));
    source.add(1);

    ASSERT_EQ(logs.records().size(), 1u);
    EXPECT_EQ(logs.records()[0].level, LogLevel::Warning);
    EXPECT_EQ(logs.records()[0].message, "voice events");
    // The type comes from the Failure inside, not from the FailureException that wrapped it.
    EXPECT_EQ(logs.records()[0].exception->typeName, "DecodingFailure");
    EXPECT_EQ(values, (std::vector<int>{1}));
}
