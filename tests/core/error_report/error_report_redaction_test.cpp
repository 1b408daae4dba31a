#include "core/error_report/error_report_redaction.h"
#include "core/error_report/recording_error_reporter.h"
#include "core/log/secret_redactor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

std::shared_ptr<const Json> data(Json value)
{
    return std::make_shared<const Json>(std::move(value));
}

/// What the reporter delivers for `event`, sent the way a captured message is.
ErrorEvent delivered(ErrorEvent event)
{
    RecordingErrorReporter reporter;
    reporter.setBeforeSend([&](ErrorEvent) { return std::optional(event); });
    reporter.captureMessage("placeholder");
    return reporter.events().at(0);
}

} // namespace

TEST(ErrorReportRedaction, BreadcrumbsKeepTheirTextAroundAMaskedValue)
{
    RecordingErrorReporter reporter;
    reporter.setBeforeBreadcrumb(&ErrorReportRedaction::beforeBreadcrumb);
    reporter.addBreadcrumb({"sign-in with password=Pw9secretA failed", std::nullopt,
                            data({{"user", "ann"}, {"api_key", "Ak9secretB"}})});
    reporter.captureMessage("boom");
    const auto &crumb = reporter.events().at(0).breadcrumbs.at(0);
    EXPECT_EQ(crumb.message, "sign-in with password=[REDACTED] failed");
    EXPECT_EQ(*crumb.data, Json({{"user", "ann"}, {"api_key", "[REDACTED]"}}));
}

TEST(ErrorReportRedaction, TagsRequestAndExtraLeaveWithoutTheirSecrets)
{
    ErrorEvent event;
    event.message = "upload failed";
    event.tags = {{"guest-key", "Gk9secretC"}, {"channel", "token=Tk9secretD"}, {"os", "linux"}};
    Json deep = "bottom";
    for (int i = 0; i < 10; ++i)
        deep = Json{{"level", deep}};
    event.extra = data(deep);
    event.contexts = data({{"app", {{"password", "Pw9secretE"}, {"build", 7}}}, {"count", 3}});
    ErrorRequest request;
    request.url = "https://cdn.local/v.m3u8?sig=Sg9secretF&signature=Sg9secretG&"
                  "X-Amz-Signature=Am9secretH&X-Amz-Credential=Am9secretI&Expires=1700000000&n=1";
    request.cookies = "sid=Ck9secretJ";
    request.headers = data({{"Authorization", "Bearer Br9secret.K"}, {"X-Retry", 2}});
    request.fragment = "t=10";
    event.request = request;

    const auto sent = delivered(event);
    EXPECT_EQ(sent.tags,
              (std::map<std::string, std::string>{
                  {"channel", "token=[REDACTED]"}, {"guest-key", "[REDACTED]"}, {"os", "linux"}}));
    EXPECT_EQ(sent.request->url,
              "https://cdn.local/v.m3u8?sig=[REDACTED]&signature=[REDACTED]&"
              "X-Amz-Signature=[REDACTED]&X-Amz-Credential=[REDACTED]&Expires=[REDACTED]&n=1");
    EXPECT_EQ(sent.request->cookies, "[REDACTED]");
    EXPECT_EQ(*sent.request->headers,
              Json({{"Authorization", "Bearer [REDACTED]"}, {"X-Retry", "2"}}));
    EXPECT_EQ(sent.request->fragment, "t=10");
    EXPECT_EQ(sent.contexts->at("app").at("password"), "[REDACTED]");
    EXPECT_EQ(sent.contexts->at("count"), 3);

    // What lies deeper than eight levels below the top is cut.
    const Json *level = sent.extra.get();
    for (int i = 0; i <= SecretRedactor::maxRedactDepth; ++i)
        level = &level->at("level");
    EXPECT_EQ(*level, "[DEPTH_LIMIT]");
}

TEST(ErrorReportRedaction, ARequestWithoutCookiesKeepsNone)
{
    ErrorEvent event;
    event.request = ErrorRequest{};
    event.request->cookies = "";
    EXPECT_EQ(delivered(event).request->cookies, std::nullopt);
}
