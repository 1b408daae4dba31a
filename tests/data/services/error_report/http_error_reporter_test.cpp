/*
 * Exercises HttpErrorReporter against a fake endpoint and a real folder that keeps unsent reports
 * between runs. Files planted before make() play the part of an earlier run, since a new reporter
 * starts by sending what it finds there. Tests wait until a number of posts has arrived, then
 * compare the folder with what was sent; retries wait on manual timers and happen only when a test
 * advances them. DSN parsing is checked separately, without the fixture.
 */
#include "data/services/error_report/http_error_reporter.h"

#include "core/async/timer_source.h"
#include "core/error_report/error_report_redaction.h"
#include "data/services/error_report/error_report_dsn.h"
#include "tests/fakes/fake_error_report_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <sys/stat.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class HttpErrorReporterTest : public testing::Test
{
protected:
    // Each call stands for a new start of the program over the same folder, endpoint and timers. A
    // failed creation is reported by the test and returns null, because the fatal assertions
    // cannot be used in a function that returns a value.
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
    // Requires the folder to exist, since the iterator throws otherwise. Subfolders and pipes are
    // not counted.
    std::size_t filesKept() const
    {
        std::size_t n = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder()))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
    /// Lets the posts in flight finish.
    void settle() { QTest::qWait(50); }
    /// A file named like a report that the run before this one kept.
    std::string keep(int order, const std::string &content) const
    {
        // A planted file usually comes before any reporter, so the folder may not exist yet.
        std::filesystem::create_directories(folder());
        const auto path = folder() + "/" + keptName(order);
        writeFile(path, content);
        return path;
    }
    // Padding to 20 digits makes the order of names equal the order of numbers: without it 10
    // would sort before 9. The result has 39 characters and fits the buffer.
    static std::string keptName(int order)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%020d-000001.report.json", order);
        return name;
    }
    static void writeFile(const std::string &path, const std::string &content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    /// A report as a run writes it, not redacted.
    static std::string reportText(const std::string &message)
    {
        // Time and id are fixed, so two calls with the same message give the same bytes. Tests use
        // this to show that a file was left unchanged.
        ErrorEvent event;
        event.message = message;
        event.timestamp = std::chrono::system_clock::time_point(std::chrono::seconds{1709287200});
        return errorReportBody(event, "0123456789abcdef0123456789abcdef", "production")
            .toStdString();
    }
    /// Whether any post carried `text`, taken or not.
    bool posted(const std::string &text)
    {
        const auto &requests = m_endpoint.peer().requests();
        return std::any_of(requests.begin(), requests.end(), [&](const auto &request) {
            return request.body.toStdString().find(text) != std::string::npos;
        });
    }

    QTemporaryDir m_dir;
    FakeErrorReportServer m_endpoint;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
};

} // namespace

// An accepted DSN is split into origin, key and path. Plain http passes for the loopback address
// but not for a remote host.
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
        // The refused texts that carry a key all use "abc", so this proves that the failure
        // message, which may end up in a log, does not repeat it.
        EXPECT_EQ(parsed.failure().toString().find("abc"), std::string::npos);
    }
}

TEST_F(HttpErrorReporterTest, AReportLeavesTheBacklogWhenTakenOrRefusedForGoodAndWaitsOtherwise)
{
    struct Case
    {
        int status;
        bool leaves;
        // Empty means that the callback has not been called yet: a report that waits is neither
        // delivered nor lost.
        std::optional<bool> delivered;
    };
    for (const auto &c : {Case{200, true, true}, Case{400, true, false}, Case{413, true, false},
                          Case{503, false, std::nullopt}, Case{429, false, std::nullopt},
                          Case{408, false, std::nullopt}}) {
        SCOPED_TRACE(c.status);
        // The cases share one folder, so it is emptied first and the file count belongs to the
        // current case alone.
        std::filesystem::remove_all(folder());
        m_endpoint.answerWith({c.status});
        auto reporter = make();
        // The endpoint goes on counting over all cases, so posts are compared with the number at
        // the start of this one.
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
        // Stopping one second short shows that nothing is sent early; the next second reaches the
        // pause exactly and triggers the second post.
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
        // Five more than the limit are captured, so "failure 0" to "failure 4" are pushed out.
        // After the restart the first report is therefore "failure 5" and the last one maxBacklog
        // + 4.
        for (std::size_t i = 0; i < HttpErrorReporter::maxBacklog + 5; ++i)
            reporter->captureMessage("failure " + std::to_string(i), ReportLevel::Error);
        settle();
        EXPECT_EQ(filesKept(), HttpErrorReporter::maxBacklog);
        EXPECT_EQ(reporter->backlog().size(), HttpErrorReporter::maxBacklog);
    }
    m_endpoint.answerWith({200});
    // The first reporter went out of scope, so the files are all that carries the reports over. No
    // timer is advanced: a new start sends without waiting for a retry pause.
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
    // Set after the breadcrumb and before the exception, so the hook is in place when the report
    // that carries both is made.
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
    // Searches the whole report and not single fields, so a secret that moved into another field
    // would be found as well.
    const auto text = report.dump();
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("deadbeefcafe"), std::string::npos);
    EXPECT_EQ(report.value("id", "").size(), 32u);
}

TEST_F(HttpErrorReporterTest, EntriesThatAreNotRegularFilesAreNeitherSentNorTouched)
{
    // Outside the folder, a file that a link named like a report points at: shaped like a report,
    // so that only the link itself keeps it from leaving.
    const auto outside = (m_dir.path() + "/accounts.json").toStdString();
    const std::string secret = reportText("db password is Pw9outsideA");
    writeFile(outside, secret);
    // Creates the folder and a file with a proper report name, which is then replaced by the link.
    const auto link = keep(1, "");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(outside, link);
    const auto pipe = folder() + "/" + keptName(2);
    // Opening a pipe for reading normally blocks until something writes to it, so a reporter that
    // opened this entry would hang and the last report would never arrive.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto directory = folder() + "/" + keptName(3);
    std::filesystem::create_directory(directory);
    keep(9, reportText("the last one"));

    auto reporter = make();
    // The entries go in name order: once the last one left, the others had their turn.
    ASSERT_TRUE(runUntil([&] { return m_endpoint.posts() == 1; }, 5s));
    EXPECT_TRUE(runUntil([&] { return reporter->backlog().empty(); }, 5s));
    settle();
    // Checked again after a pause, so that a late second post would still be noticed.
    EXPECT_EQ(m_endpoint.posts(), 1);
    EXPECT_EQ(m_endpoint.reports().front().value("message", ""), "the last one");
    EXPECT_FALSE(posted("Pw9outsideA"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readFile(outside), secret);
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE(std::filesystem::is_directory(directory));
}

TEST_F(HttpErrorReporterTest, AKeptEntryThatIsNoReportIsRemovedAndNeverSent)
{
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(4711);
    std::string noise(4096, '\0');
    for (auto &byte : noise)
        byte = char(random() & 0xff);
    // Starts from a valid report and changes one thing, so each case is refused for that one
    // reason. The marker in the message lets posted() find it if it is sent after all.
    const auto report = [](const std::function<void(nlohmann::ordered_json &)> &change) {
        auto json = nlohmann::ordered_json::parse(reportText("Bk9marker"));
        change(json);
        return json.dump();
    };
    struct Case
    {
        const char *name;
        std::string content;
    };
    // A braced list with one text becomes a JSON array, which gives the message and the
    // breadcrumbs the wrong type. In the last case the filler alone has maxKeptBytes characters,
    // so the whole report is certain to exceed the limit.
    const Case cases[] = {
        {"random bytes", noise},
        {"empty", ""},
        {"cut short", reportText("Bk9marker").substr(0, 40)},
        {"invalid UTF-8", "{\"id\":\"\xff\xfe\",\"message\":\"Bk9marker\"}"},
        {"a list", R"(["Bk9marker"])"},
        {"no id", report([](auto &json) { json.erase("id"); })},
        {"an id that is no event id", report([](auto &json) { json["id"] = "../../x"; })},
        {"an unknown level", report([](auto &json) { json["level"] = "panic"; })},
        {"a time that is none", report([](auto &json) { json["time"] = "yesterday"; })},
        {"a message that is no text", report([](auto &json) { json["message"] = {"Bk9marker"}; })},
        {"a breadcrumb that is no object",
         report([](auto &json) { json["breadcrumbs"] = {"Bk9marker"}; })},
        {"larger than a kept report",
         reportText("Bk9marker " + std::string(std::size_t(HttpErrorReporter::maxKeptBytes), 'x'))},
    };
    int order = 1;
    for (const auto &c : cases)
        keep(order++, c.content);
    // Sorts behind the planted cases, so its arrival shows that they have been dealt with.
    keep(99, reportText("the last one"));

    auto reporter = make();
    ASSERT_TRUE(runUntil([&] { return m_endpoint.posts() == 1; }, 5s));
    EXPECT_TRUE(runUntil([&] { return filesKept() == 0; }, 5s));
    settle();
    // The count matters beside the marker, because the random and the empty file contain no marker
    // that could be searched for.
    EXPECT_EQ(m_endpoint.posts(), 1);
    EXPECT_EQ(m_endpoint.reports().front().value("message", ""), "the last one");
    EXPECT_FALSE(posted("Bk9marker"));
    // Order numbers start at 1 and the array at 0, hence the shift; `order` is already one past
    // the last case.
    for (int i = 1; i < order; ++i) {
        SCOPED_TRACE(cases[i - 1].name);
        EXPECT_FALSE(std::filesystem::exists(folder() + "/" + keptName(i)));
    }
}

TEST_F(HttpErrorReporterTest, AFolderThatIsALinkIsNeitherSentNorEmptiedAndKeepsNothing)
{
    const auto elsewhere = (m_dir.path() + "/elsewhere").toStdString();
    std::filesystem::create_directories(elsewhere);
    const auto theirs = elsewhere + "/" + keptName(1);
    writeFile(theirs, reportText("Lk9marker"));
    writeFile(elsewhere + "/notes.txt", "Lk9notes");
    // Here the backlog folder itself is the link. It leads to a place with a file that would pass
    // as a kept report and another that would not.
    std::filesystem::create_symlink(elsewhere, folder());

    // Not kept, a report has its one try from memory: refused for now, it is not delivered.
    m_endpoint.answerWith({503, 200});
    auto reporter = make();
    reporter->captureMessage("first of this run", ReportLevel::Error);
    std::optional<bool> first;
    reporter->whenDelivered([&](bool d) { first = d; });
    ASSERT_TRUE(runUntil([&] { return first.has_value(); }, 5s));
    // With a kept report a 503 would leave the callback waiting for a retry. Here the answer comes
    // at once, without any timer being advanced.
    EXPECT_EQ(first, false);
    reporter->captureMessage("second of this run", ReportLevel::Error);
    std::optional<bool> second;
    reporter->whenDelivered([&](bool d) { second = d; });
    ASSERT_TRUE(runUntil([&] { return second.has_value(); }, 5s));
    EXPECT_EQ(second, true);

    settle();
    // Both captures were posted, but only the accepted one appears among the reports.
    EXPECT_EQ(m_endpoint.posts(), 2);
    ASSERT_EQ(m_endpoint.reports().size(), 1u);
    EXPECT_EQ(m_endpoint.reports().front().value("message", ""), "second of this run");
    EXPECT_FALSE(posted("Lk9"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(elsewhere))
        ++entries;
    // The two files planted there are still the only entries: nothing was removed and no new
    // report was written through the link.
    EXPECT_EQ(entries, 2u);
    EXPECT_EQ(readFile(theirs), reportText("Lk9marker"));
    EXPECT_TRUE(reporter->backlog().empty());
}

TEST_F(HttpErrorReporterTest, ADsnThatCannotBeUsedThisRunKeepsTheBacklogAndNoneRemovesIt)
{
    keep(1, reportText("from an earlier run"));
    // One address is well formed but refused, the other cannot be read at all; both must treat the
    // folder alike.
    for (const char *unusable : {"http://abc@reports.example.org/17", "not a url"}) {
        SCOPED_TRACE(unusable);
        const auto reporter = errorReporterForDsn(unusable, folder(), "production");
        // Nothing can be sent in such a run, and the new report is not added to the backlog
        // either: one file remains, with its old content.
        reporter->captureMessage("lost with this run", ReportLevel::Error);
        EXPECT_EQ(filesKept(), 1u);
        EXPECT_EQ(readFile(folder() + "/" + keptName(1)), reportText("from an earlier run"));
    }
    // Without any DSN there is nowhere the kept reports could go later, so the folder is removed
    // along with them.
    errorReporterForDsn("", folder(), "production");
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

TEST_F(HttpErrorReporterTest, AReportAnOlderRunKeptLeavesRedactedAsThisBuildRedacts)
{
    // Written as a build that redacted less would have written it.
    ErrorEvent event;
    // Each place that can hold text gets its own marker: message, exception, breadcrumb message,
    // breadcrumb data and tag. A field that is skipped can then be told by the marker that turns
    // up.
    event.level = ReportLevel::Fatal;
    event.message = "sign-in of ann.berg@example.org failed, passphrase: correct horse staple";
    event.exception = ErrorInfo("DbError", "Server=db;Uid=sa;Pwd=Pw9olderA;");
    event.timestamp =
        std::chrono::system_clock::time_point(std::chrono::milliseconds{1709287200123});
    Breadcrumb crumb;
    crumb.message = R"(sent {"signingKey":"Sg9olderB"})";
    crumb.timestamp = event.timestamp;
    crumb.data = std::make_shared<const nlohmann::ordered_json>(
        nlohmann::ordered_json{{"Pwd", "Pw9olderC"}});
    event.breadcrumbs = {crumb};
    event.tags = {{"x-zavro-report-key", "Rk9olderD"}};
    const std::string id = "00112233445566778899aabbccddeeff";
    // Written straight to the folder without passing a reporter, so no redaction has taken place
    // when the new run reads it.
    const auto path = keep(1, errorReportBody(event, id, "production").toStdString());

    auto reporter = make();
    ASSERT_TRUE(runUntil([&] { return m_endpoint.reports().size() == 1; }, 5s));
    const auto &report = m_endpoint.reports().front();
    // Searches the raw bodies of the posts, so neither the parsed report nor a single field can
    // hide a leftover.
    for (const char *secret :
         {"ann.berg", "horse", "Pw9olderA", "Sg9olderB", "Pw9olderC", "Rk9olderD"})
        EXPECT_FALSE(posted(secret)) << secret;
    EXPECT_EQ(report.value("message", ""),
              "sign-in of [REDACTED_EMAIL] failed, passphrase: [REDACTED]");
    EXPECT_EQ(report["exception"].value("text", ""), "Server=db;Uid=sa;Pwd=[REDACTED]");
    // What is no secret leaves as it was kept.
    EXPECT_EQ(report.value("id", ""), id);
    EXPECT_EQ(report.value("time", ""), "2024-03-01T10:00:00.123Z");
    EXPECT_EQ(report.value("level", ""), "fatal");
    EXPECT_EQ(report.value("environment", ""), "production");
    ASSERT_EQ(report["breadcrumbs"].size(), 1u);
    EXPECT_EQ(report["breadcrumbs"][0].value("time", ""), "2024-03-01T10:00:00.123Z");
    // The file goes once the report was taken, so the unredacted text does not stay on disk.
    EXPECT_TRUE(runUntil([&] { return !std::filesystem::exists(path); }, 5s));
}
