#include "core/error_report/error_report_redaction.h"
#include "core/error_report/recording_error_reporter.h"
#include "core/log/secret_redactor.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QtGlobal>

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

namespace {

/// Sets the home directory for the lifetime of the object.
class HomeDirectory
{
public:
    explicit HomeDirectory(const char *path) : m_saved(qgetenv("HOME")) { qputenv("HOME", path); }
    ~HomeDirectory() { qputenv("HOME", m_saved); }

private:
    QByteArray m_saved;
};

} // namespace

TEST(ErrorReportRedaction, AReportNamesNeitherTheHomeDirectoryNorAnEMailAddress)
{
    const HomeDirectory home("/home/annberg");
    ErrorEvent event;
    event.breadcrumbs = {{"signed in as ann.berg@example.org from /home/annberg/.zavro",
                          std::nullopt, data({{"to", "support@zavro-cloud.example"}})}};
    event.message = "cannot open /home/annberg/Videos/match.mp4 for ann.berg@example.org";
    event.exception = ErrorInfo("IoError", "/home/annberg: denied");
    event.stackTrace = "#0 load() /home/annberg/src/zavro/load.cpp:12";
    event.tags = {{"user", "ann.berg@example.org"}};
    event.extra = data({{"files", {"/home/annberg/a.mp4"}}});
    ErrorRequest request;
    request.url = "https://cloud.local/users/ann.berg@example.org/avatar?size=2";
    request.headers = data({{"From", "ann.berg@example.org"}});
    event.request = request;
    const auto sent = delivered(event);

    EXPECT_EQ(sent.message, "cannot open ~/Videos/match.mp4 for [REDACTED_EMAIL]");
    EXPECT_EQ(sent.exception->text, "~: denied");
    EXPECT_EQ(sent.stackTrace, "#0 load() ~/src/zavro/load.cpp:12");
    EXPECT_EQ(sent.tags.at("user"), "[REDACTED_EMAIL]");
    EXPECT_EQ(*sent.extra, Json({{"files", {"~/a.mp4"}}}));
    EXPECT_EQ(sent.request->url, "https://cloud.local/users/[REDACTED_EMAIL]/avatar?size=2");
    EXPECT_EQ(*sent.request->headers, Json({{"From", "[REDACTED_EMAIL]"}}));
    ASSERT_EQ(sent.breadcrumbs.size(), 1u);
    EXPECT_EQ(sent.breadcrumbs[0].message, "signed in as [REDACTED_EMAIL] from ~/.zavro");
    EXPECT_EQ(*sent.breadcrumbs[0].data, Json({{"to", "[REDACTED_EMAIL]"}}));

    // The texts of a report go through the persistent log's sanitizer: queries leave URLs.
    EXPECT_EQ(ErrorReportRedaction::text("GET https://cdn.local/v.m3u8?n=1 password=Pw9"),
              "GET https://cdn.local/v.m3u8 password=[REDACTED]");
    // Paths that only begin or end like the home are other paths; an "@" alone is no address.
    for (const char *kept :
         {"/mnt/home/annberg/x", "/home/annbergs/x", "ann@ or @home", "Frame@2 at 0x1f"}) {
        EXPECT_EQ(ErrorReportRedaction::text(kept), kept);
    }
    // A second pass changes nothing.
    const auto once = ErrorReportRedaction::text(*event.message);
    EXPECT_EQ(ErrorReportRedaction::text(once), once);
}

TEST(ErrorReportRedaction, AHomeOfTheRootFolderIsLeftAsItIs)
{
    const HomeDirectory home("/");
    EXPECT_EQ(ErrorReportRedaction::text("/var/log/x and /tmp"), "/var/log/x and /tmp");
}
