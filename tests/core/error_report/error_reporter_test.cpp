#include "core/error_report/recording_error_reporter.h"

#include "core/error_report/error_report_redaction.h"
#include "core/log/secret_redactor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

using namespace zavro;

namespace {

Breadcrumb crumb(std::string message, ReportLevel level = ReportLevel::Info)
{
    Breadcrumb c;
    c.message = std::move(message);
    c.level = level;
    return c;
}

} // namespace

TEST(ErrorReporter, TheBreadcrumbHookMayKeepRewriteOrDrop)
{
    RecordingErrorReporter reporter;
    reporter.setBeforeBreadcrumb([](Breadcrumb c) -> std::optional<Breadcrumb> {
        if (c.message == "drop")
            return std::nullopt;
        if (c.message == "throw")
            throw std::runtime_error("hook broke");
        if (c.message == "rewrite")
            c.category = "rewritten";
        return c;
    });
    reporter.addBreadcrumb(crumb("keep"));
    reporter.addBreadcrumb(crumb("drop"));
    reporter.addBreadcrumb(crumb("throw"));
    reporter.addBreadcrumb(crumb("rewrite"));

    const auto trail = reporter.breadcrumbs();
    ASSERT_EQ(trail.size(), 2u);
    EXPECT_EQ(trail[0].message, "keep");
    EXPECT_NE(trail[0].timestamp, std::chrono::system_clock::time_point{});
    EXPECT_EQ(trail[1].category, std::optional<std::string>("rewritten"));
}

TEST(ErrorReporter, KeepsOnlyTheNewestBreadcrumbs)
{
    RecordingErrorReporter reporter;
    for (std::size_t i = 0; i < ErrorReporter::maxBreadcrumbs + 5; ++i)
        reporter.addBreadcrumb(crumb(std::to_string(i)));
    const auto trail = reporter.breadcrumbs();
    ASSERT_EQ(trail.size(), ErrorReporter::maxBreadcrumbs);
    EXPECT_EQ(trail.front().message, "5");
    EXPECT_EQ(trail.back().message, std::to_string(ErrorReporter::maxBreadcrumbs + 4));
}

TEST(ErrorReporter, ACapturedEventCarriesTheTrailUpToThen)
{
    RecordingErrorReporter reporter;
    reporter.addBreadcrumb(crumb("opened session"));
    reporter.captureException(std::make_exception_ptr(std::runtime_error("decoder crashed")),
                              "frame 1\nframe 2");
    reporter.addBreadcrumb(crumb("closed session"));
    reporter.captureMessage("sync stalled", ReportLevel::Warning);

    const auto &events = reporter.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].level, ReportLevel::Error);
    ASSERT_TRUE(events[0].exception.has_value());
    EXPECT_EQ(events[0].exception->text, "decoder crashed");
    EXPECT_EQ(events[0].stackTrace, std::optional<std::string>("frame 1\nframe 2"));
    ASSERT_EQ(events[0].breadcrumbs.size(), 1u);
    EXPECT_EQ(events[1].message, std::optional<std::string>("sync stalled"));
    EXPECT_FALSE(events[1].exception.has_value());
    EXPECT_EQ(events[1].breadcrumbs.size(), 2u);
}

TEST(ErrorReporter, TheSendHookMayRewriteOrDropAndAThrowingHookDrops)
{
    RecordingErrorReporter reporter;
    reporter.setBeforeSend([](ErrorEvent e) -> std::optional<ErrorEvent> {
        if (e.message == std::optional<std::string>("drop"))
            return std::nullopt;
        if (e.message == std::optional<std::string>("throw"))
            throw std::runtime_error("hook broke");
        e.breadcrumbs.clear();
        e.level = ReportLevel::Fatal;
        return e;
    });
    reporter.addBreadcrumb(crumb("trail"));
    reporter.captureMessage("drop");
    reporter.captureMessage("throw");
    reporter.captureMessage("rewrite");

    ASSERT_EQ(reporter.events().size(), 1u);
    EXPECT_EQ(reporter.events()[0].level, ReportLevel::Fatal);
    EXPECT_TRUE(reporter.events()[0].breadcrumbs.empty());
}

TEST(ErrorReporter, WhatIsDeliveredIsRedactedAlsoWhenAHookPutItThere)
{
    const std::string secretText = "GET https://cloud.example/share/abc123?token=s3cr3t "
                                   "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.e30.sig";
    RecordingErrorReporter reporter;
    reporter.setBeforeSend([secretText](ErrorEvent e) -> std::optional<ErrorEvent> {
        e.extra = std::make_shared<const nlohmann::ordered_json>(
            nlohmann::ordered_json{{"password", "hunter2"}, {"note", secretText}});
        return e;
    });
    Breadcrumb c = crumb(secretText);
    c.data =
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json{{"token", "t0k"}});
    reporter.addBreadcrumb(c);
    reporter.captureException(ErrorInfo("HttpException", secretText), secretText);

    ASSERT_EQ(reporter.events().size(), 1u);
    const auto &event = reporter.events()[0];
    const std::string clean = ErrorReportRedaction::text(secretText);
    EXPECT_EQ(event.exception->text, clean);
    EXPECT_EQ(event.stackTrace, std::optional<std::string>(clean));
    EXPECT_EQ(event.breadcrumbs[0].message, clean);
    EXPECT_EQ(*event.breadcrumbs[0].data,
              SecretRedactor::redact(nlohmann::ordered_json{{"token", "t0k"}}));
    EXPECT_EQ(*event.extra, SecretRedactor::redact(*event.extra));
}

TEST(ErrorReporter, LevelsAndTypesHaveTheirWireNames)
{
    EXPECT_STREQ(reportLevelName(ReportLevel::Debug), "debug");
    EXPECT_STREQ(reportLevelName(ReportLevel::Warning), "warning");
    EXPECT_STREQ(reportLevelName(ReportLevel::Fatal), "fatal");
    EXPECT_STREQ(breadcrumbTypeName(BreadcrumbType::Log), "log");
    EXPECT_STREQ(breadcrumbTypeName(BreadcrumbType::Error), "error");
}
