#include "data/services/error_report/http_error_reporter.h"

#include "core/async/timer_source.h"
#include "core/error_report/error_report_redaction.h"
#include "data/services/error_report/error_report_dsn.h"
#include "tests/fakes/fake_error_report_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class HttpErrorReporterTest : public testing::Test
{
protected:
    std::shared_ptr<HttpErrorReporter> make()
    {
        HttpErrorReporter::Options options;
        options.dsn = ErrorReportDsn::parse(m_endpoint.dsn()).value();
        options.backlogDirectory = folder();
        options.timers = m_timers;
        auto made = HttpErrorReporter::create(std::move(options));
        EXPECT_TRUE(made);
        return made ? std::move(made).value() : nullptr;
    }
    std::string folder() const { return (m_dir.path() + "/error_report_backlog").toStdString(); }
    std::size_t filesKept() const
    {
        std::size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder()))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
    /// Lets the posts in flight finish.
    void settle() { QTest::qWait(50); }

    QTemporaryDir m_dir;
    FakeErrorReportServer m_endpoint;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
};

} // namespace

TEST(ErrorReportDsn, TakesAnHttpsDsnAndRefusesWhatWouldSendElsewhereOrInTheClear)
{
    const auto dsn = ErrorReportDsn::parse("https://abc123@reports.example.org/17");
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->origin, "https://reports.example.org");
    EXPECT_EQ(dsn->publicKey, "abc123");
    EXPECT_EQ(dsn->eventsPath(), "/api/17/events");
    EXPECT_EQ(ErrorReportDsn::parse("http://k@127.0.0.1:9000/3")->origin, "http://127.0.0.1:9000");
    for (const char *bad :
         {"", "not a url", "https://reports.example.org/17", "http://abc@reports.example.org/17",
          "https://abc@reports.example.org/", "https://abc@reports.example.org/x1",
          "https://abc@reports.example.org/17?x=1", "ftp://abc@reports.example.org/17"}) {
        SCOPED_TRACE(bad);
        const auto parsed = ErrorReportDsn::parse(bad);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.failure().toString().find("abc"), std::string::npos);
    }
}

TEST_F(HttpErrorReporterTest, AReportLeavesTheBacklogWhenTakenOrRefusedForGoodAndWaitsOtherwise)
{
    struct Case
    {
        int status;
        bool leaves;
        std::optional<bool> delivered;
    };
    for (const auto &c : {Case{200, true, true}, Case{400, true, false}, Case{413, true, false},
                          Case{503, false, std::nullopt}, Case{429, false, std::nullopt},
                          Case{408, false, std::nullopt}}) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove_all(folder());
        m_endpoint.answerWith({c.status});
        auto reporter = make();
        const int before = m_endpoint.posts();
        reporter->captureMessage("disk failed", ReportLevel::Error);
        std::optional<bool> delivered;
        reporter->whenDelivered([&](bool d) { delivered = d; });
        ASSERT_TRUE(runUntil([&] { return m_endpoint.posts() == before + 1; }, 5s));
        settle();
        EXPECT_EQ(filesKept(), c.leaves ? 0u : 1u);
        EXPECT_EQ(delivered, c.delivered);
        if (c.leaves)
            continue;
        // Tried again after the pause, not before; the endpoint is back by then.
        m_endpoint.answerWith({200});
        m_timers->advance(HttpErrorReporter::firstRetry - 1s);
        settle();
        EXPECT_EQ(m_endpoint.posts(), before + 1);
        m_timers->advance(1s);
        ASSERT_TRUE(runUntil([&] { return delivered.has_value(); }, 5s));
        EXPECT_EQ(delivered, true);
        EXPECT_EQ(filesKept(), 0u);
    }
}

TEST_F(HttpErrorReporterTest, TheBacklogKeepsTheNewestReportsAndTheNextStartSendsThemInOrder)
{
    m_endpoint.answerWith({503});
    {
        auto reporter = make();
        for (std::size_t i = 0; i < HttpErrorReporter::maxBacklog + 5; ++i)
            reporter->captureMessage("failure " + std::to_string(i), ReportLevel::Error);
        settle();
        EXPECT_EQ(filesKept(), HttpErrorReporter::maxBacklog);
        EXPECT_EQ(reporter->backlog().size(), HttpErrorReporter::maxBacklog);
    }
    m_endpoint.answerWith({200});
    auto restarted = make();
    ASSERT_TRUE(runUntil(
        [&] { return m_endpoint.reports().size() == HttpErrorReporter::maxBacklog; }, 10s));
    EXPECT_EQ(m_endpoint.reports().front().value("message", ""), "failure 5");
    EXPECT_EQ(m_endpoint.reports().back().value("message", ""),
              "failure " + std::to_string(HttpErrorReporter::maxBacklog + 4));
    EXPECT_TRUE(runUntil([&] { return filesKept() == 0; }, 5s));
}

TEST_F(HttpErrorReporterTest, AReportCarriesItsExceptionStackAndTrailRedacted)
{
    auto reporter = make();
    Breadcrumb crumb;
    crumb.message = "GET https://cdn.example/v.m3u8?signature=deadbeefcafe";
    crumb.category = "http";
    reporter->addBreadcrumb(crumb);
    reporter->setBeforeSend(&ErrorReportRedaction::beforeSend);
    reporter->captureException(ErrorInfo("SocketException", "refused password=hunter2"),
                               "#0 upload()", ReportLevel::Fatal);
    ASSERT_TRUE(runUntil([&] { return !m_endpoint.reports().empty(); }, 5s));
    const auto &report = m_endpoint.reports().front();
    EXPECT_EQ(report.value("level", ""), "fatal");
    EXPECT_EQ(report["exception"].value("type", ""), "SocketException");
    EXPECT_EQ(report.value("stack", ""), "#0 upload()");
    ASSERT_EQ(report["breadcrumbs"].size(), 1u);
    EXPECT_EQ(report["breadcrumbs"][0].value("category", ""), "http");
    const auto text = report.dump();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("deadbeefcafe"), std::string::npos);
    EXPECT_EQ(report.value("id", "").size(), 32u);
}
