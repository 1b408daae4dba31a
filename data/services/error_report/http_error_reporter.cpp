/*
 * Posts captured error reports to the reporting endpoint and holds them until each is delivered or
 * given up, on disk where possible so that they outlast an outage or a restart. A captured event
 * becomes a JSON body that joins the backlog folder or a list in memory, and a single coroutine
 * posts the waiting bodies one after another. Settling a report takes it off its list and tells
 * whoever waits for it. Kept files count as foreign input: they are checked field by field,
 * redacted again and rebuilt before they are sent. The function at the end chooses between this
 * reporter and an UnsentErrorReporter.
 */
#include "data/services/error_report/http_error_reporter.h"

#include "core/async/timer_source.h"
#include "core/error_report/error_report_redaction.h"
#include "core/error_report/unsent_error_reporter.h"
#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "core/result/try_field.h"
#include "core/time/iso_time.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavro {

namespace {

// Warnings at most: an error logged here would become a report of its own.
const ZavroLogger &httpErrorReporterLog()
{
    static const ZavroLogger logger("HttpErrorReporter");
    return logger;
}

// Marks the files in the backlog folder that belong to the reporter; loadBacklog passes over any
// other name, so such files are neither sent nor removed by it.
constexpr auto reportSuffix = ".report.json";

// Writes UTC with milliseconds and a closing "Z", the zone keptTime insists on when the text is
// read back. Finer digits are cut: 1500.9 ms after the epoch gives "1970-01-01T00:00:01.500Z".
std::string isoTime(std::chrono::system_clock::time_point time)
{
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

nlohmann::ordered_json jsonOr(const std::shared_ptr<const nlohmann::ordered_json> &value)
{
    return value ? *value : nlohmann::ordered_json();
}

/// The endpoint took it or will never take it: the report need not wait any longer.
bool refusedForGood(int status)
{
    // 408 and 429 are the client errors that may pass with time, so they are retried like a 5xx. A
    // 413 is final, while a 429 or a 503 is not.
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

// Looks at the entry itself and does not follow a link. A missing entry or a failed lookup yields
// another file type, so the answer is then false and callers leave the path alone.
bool isRegularEntry(const std::filesystem::path &path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() ==
           std::filesystem::file_type::regular;
}

/// Closes a descriptor when it goes out of scope.
struct OpenedKeptFile
{
    int fd = -1;
    ~OpenedKeptFile()
    {
        // A failed open leaves -1 here, and there is nothing to close; 0 is a valid descriptor.
        if (fd >= 0)
            ::close(fd);
    }
};

/// At most `size` bytes of `fd`, read to its end.
Result<QByteArray> readKeptBytes(int fd, qsizetype size)
{
    // The buffer starts uninitialized, so the truncate at the end is what keeps unread memory out
    // of the result. With a size of 100 and a file that ends after 60 bytes, 60 bytes are
    // returned.
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const auto got = ::read(fd, bytes.data() + done, std::size_t(size - done));
        // A signal interrupted the read before it delivered anything; nothing is lost by asking
        // again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure::notAvailable("error report backlog", "a kept report cannot be read");
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}

// Finds the level by comparing with the names the writer uses, so both directions share one
// spelling. A level missing from this list reads as unknown, and a kept report carrying it is then
// dropped.
std::optional<ReportLevel> reportLevelNamed(const std::string &name)
{
    for (const auto level : {ReportLevel::Debug, ReportLevel::Info, ReportLevel::Warning,
                             ReportLevel::Error, ReportLevel::Fatal}) {
        if (name == reportLevelName(level))
            return level;
    }
    return std::nullopt;
}

std::optional<BreadcrumbType> breadcrumbTypeNamed(const std::string &name)
{
    for (const auto type : {BreadcrumbType::Log, BreadcrumbType::Error}) {
        if (name == breadcrumbTypeName(type))
            return type;
    }
    return std::nullopt;
}

// The reason continues the sentence, so callers pass a predicate such as "is no object".
Failure notAKeptReport(const std::string &why)
{
    return Failure::decoding("a kept error report " + why);
}

/// `object[key]` as a text; none when absent, a failure when it is there as anything else.
Result<std::optional<std::string>> keptOptionalText(const nlohmann::ordered_json &object,
                                                    const char *key)
{
    const auto it = object.find(key);
    // Only an absent key counts as none. A JSON null is present and no string, so it fails below,
    // unlike in keptData.
    if (it == object.end())
        return std::optional<std::string>();
    if (!it->is_string())
        return notAKeptReport(std::string("has a \"") + key + "\" that is no text");
    return std::optional(it->get<std::string>());
}

Result<std::string> keptRequiredText(const nlohmann::ordered_json &object, const char *key)
{
    auto text = keptOptionalText(object, key);
    if (!text)
        return text.failure();
    // Only absence fails; an empty text is accepted.
    if (!text->has_value())
        return notAKeptReport(std::string("has no \"") + key + "\"");
    return std::move(text).value().value();
}

// Absent and null both become a null pointer, which errorReportBody leaves out again. The value is
// copied, so the event does not depend on the parsed document staying alive.
std::shared_ptr<const nlohmann::ordered_json> keptData(const nlohmann::ordered_json &object,
                                                       const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return std::make_shared<const nlohmann::ordered_json>(*it);
}

Result<std::chrono::system_clock::time_point> keptTime(const nlohmann::ordered_json &object)
{
    auto text = keptRequiredText(object, "time");
    if (!text)
        return text.failure();
    const auto time = parseIsoTime(*text);
    // A time without a zone does not name one moment, so it is refused rather than read as local
    // or UTC time.
    if (!time || !time->hasZone)
        return notAKeptReport("has a time that is none");
    return time->time;
}

Result<ReportLevel> keptLevel(const nlohmann::ordered_json &object)
{
    auto name = keptRequiredText(object, "level");
    if (!name)
        return name.failure();
    const auto level = reportLevelNamed(*name);
    if (!level)
        return notAKeptReport("has an unknown level");
    return *level;
}

// Reads one entry of "breadcrumbs" as errorReportBody writes it. The first bad field fails the
// breadcrumb, and with it the whole report.
Result<Breadcrumb> keptBreadcrumb(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return notAKeptReport("has a breadcrumb that is no object");
    Breadcrumb crumb;
    ZAVRO_TRY_FIELD(crumb.timestamp, keptTime(json));
    ZAVRO_TRY_FIELD(crumb.level, keptLevel(json));
    ZAVRO_TRY_FIELD(crumb.message, keptRequiredText(json, "message"));
    std::string type;
    ZAVRO_TRY_FIELD(type, keptRequiredText(json, "type"));
    const auto typed = breadcrumbTypeNamed(type);
    if (!typed)
        return notAKeptReport("has a breadcrumb of an unknown type");
    crumb.type = *typed;
    const auto category = json.find("category");
    // The writer puts a null here for a breadcrumb without a category, so null has to pass as
    // none.
    if (category != json.end() && !category->is_null()) {
        if (!category->is_string())
            return notAKeptReport("has a breadcrumb category that is no text");
        crumb.category = category->get<std::string>();
    }
    crumb.data = keptData(json, "data");
    return crumb;
}

// Each field is optional, so an empty object is a valid request. The keys are those
// errorReportBody writes, "query" for queryString among them; renaming one on one side only would
// silently lose that field from kept reports.
Result<ErrorRequest> keptRequest(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return notAKeptReport("has a request that is no object");
    ErrorRequest request;
    ZAVRO_TRY_FIELD(request.url, keptOptionalText(json, "url"));
    ZAVRO_TRY_FIELD(request.queryString, keptOptionalText(json, "query"));
    ZAVRO_TRY_FIELD(request.cookies, keptOptionalText(json, "cookies"));
    ZAVRO_TRY_FIELD(request.fragment, keptOptionalText(json, "fragment"));
    request.data = keptData(json, "data");
    request.headers = keptData(json, "headers");
    request.env = keptData(json, "env");
    return request;
}

/// A kept report: the body `errorReportBody` wrote, read back within the size a report may be
/// kept at and redacted again. A file that is no such body (left by something else, cut, or
/// made to look like one) is a Decoding failure.
Result<QByteArray> redactedKeptReport(const QByteArray &text)
{
    // The parser gets the same limit deliver applies before it writes a file, so a body that was
    // kept is not refused for its size.
    JsonLimits limits;
    limits.maxBytes = std::size_t(HttpErrorReporter::maxKeptBytes);
    const auto parsed = BoundedJson::parseAs(
        "kept error report", std::string_view(text.constData(), text.size()), limits);
    if (!parsed)
        return parsed.failure();
    const auto &json = *parsed;
    if (!json.is_object())
        return notAKeptReport("is no object");
    std::string id;
    ZAVRO_TRY_FIELD(id, keptRequiredText(json, "id"));
    // The id is what errorReportBody was given: 32 hexadecimal digits.
    if (id.size() != 32 || !std::all_of(id.begin(), id.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return notAKeptReport("has a malformed id");
    std::string environment;
    ZAVRO_TRY_FIELD(environment, keptRequiredText(json, "environment"));
    ErrorEvent event;
    ZAVRO_TRY_FIELD(event.timestamp, keptTime(json));
    ZAVRO_TRY_FIELD(event.level, keptLevel(json));
    ZAVRO_TRY_FIELD(event.message, keptOptionalText(json, "message"));
    ZAVRO_TRY_FIELD(event.stackTrace, keptOptionalText(json, "stack"));
    // The exception may be absent, but one that is there needs both its type and its text.
    if (const auto exception = json.find("exception"); exception != json.end()) {
        if (!exception->is_object())
            return notAKeptReport("has an exception that is no object");
        std::string type;
        std::string exceptionText;
        ZAVRO_TRY_FIELD(type, keptRequiredText(*exception, "type"));
        ZAVRO_TRY_FIELD(exceptionText, keptRequiredText(*exception, "text"));
        event.exception = ErrorInfo(std::move(type), std::move(exceptionText));
    }
    // Breadcrumbs and tags are required even when empty, because the writer puts an array and an
    // object there for every event.
    const auto crumbs = json.find("breadcrumbs");
    if (crumbs == json.end() || !crumbs->is_array())
        return notAKeptReport("has no breadcrumbs");
    for (const auto &crumb : *crumbs) {
        auto read = keptBreadcrumb(crumb);
        if (!read)
            return read.failure();
        event.breadcrumbs.push_back(std::move(read).value());
    }
    const auto tags = json.find("tags");
    if (tags == json.end() || !tags->is_object())
        return notAKeptReport("has no tags");
    for (const auto &[key, value] : tags->items()) {
        if (!value.is_string())
            return notAKeptReport("has a tag that is no text");
        event.tags[key] = value.get<std::string>();
    }
    event.contexts = keptData(json, "contexts");
    event.extra = keptData(json, "extra");
    if (const auto request = json.find("request"); request != json.end()) {
        // Unlike the data fields, a request that is null is refused: the writer leaves the key out
        // when there is no request.
        auto read = keptRequest(*request);
        if (!read)
            return read.failure();
        event.request = std::move(read).value();
    }
    // An earlier build may have redacted less: what leaves now is redacted as this one redacts.
    return errorReportBody(ErrorReportRedaction::redactEvent(std::move(event)), id,
                           ErrorReportRedaction::text(environment));
}

} // namespace

// Builds the body that is both posted and kept on disk. redactedKeptReport reads the same keys
// back and calls this again, so a field added here must be read there too, or it is lost from
// reports that go out from the backlog.
QByteArray errorReportBody(const ErrorEvent &event, const std::string &eventId,
                           const std::string &environment)
{
    nlohmann::ordered_json body;
    body["id"] = eventId;
    body["time"] = isoTime(event.timestamp);
    body["level"] = reportLevelName(event.level);
    body["environment"] = environment;
    if (event.message)
        body["message"] = *event.message;
    if (event.exception)
        body["exception"] = {{"type", event.exception->typeName}, {"text", event.exception->text}};
    if (event.stackTrace)
        body["stack"] = *event.stackTrace;
    auto crumbs = nlohmann::ordered_json::array();
    for (const auto &crumb : event.breadcrumbs) {
        nlohmann::ordered_json c;
        c["time"] = isoTime(crumb.timestamp);
        c["level"] = reportLevelName(crumb.level);
        c["type"] = breadcrumbTypeName(crumb.type);
        // The key is written even without a category, then as null; the other optional fields are
        // left out instead.
        c["category"] =
            crumb.category ? nlohmann::ordered_json(*crumb.category) : nlohmann::ordered_json();
        c["message"] = crumb.message;
        if (crumb.data)
            c["data"] = *crumb.data;
        crumbs.push_back(std::move(c));
    }
    body["breadcrumbs"] = std::move(crumbs);
    // Starting from an object makes an event without tags write {}. A default value would be
    // written as null, which redactedKeptReport refuses.
    body["tags"] = nlohmann::ordered_json::object();
    for (const auto &[key, value] : event.tags)
        body["tags"][key] = value;
    if (event.contexts)
        body["contexts"] = *event.contexts;
    if (event.extra)
        body["extra"] = *event.extra;
    if (event.request) {
        const auto &r = *event.request;
        // An explicit object for the same reason: a request with no field set has to read back as
        // {}, not as null.
        nlohmann::ordered_json request = nlohmann::ordered_json::object();
        if (r.url)
            request["url"] = *r.url;
        if (r.queryString)
            request["query"] = *r.queryString;
        if (r.cookies)
            request["cookies"] = *r.cookies;
        if (r.data)
            request["data"] = *r.data;
        if (r.headers)
            request["headers"] = *r.headers;
        if (r.env)
            request["env"] = jsonOr(r.env);
        if (r.fragment)
            request["fragment"] = *r.fragment;
        body["request"] = std::move(request);
    }
    // Captured texts may hold invalid UTF-8, on which dump throws by default; here such bytes
    // become the replacement character. The indent of -1 keeps the body on one line.
    const auto text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

// Prepares the folder and the HTTP client, then starts on what earlier runs left. It fails when
// the folder cannot be made or the client cannot be created. A linked folder is no failure: the
// reporter then works from memory alone.
Result<std::shared_ptr<HttpErrorReporter>> HttpErrorReporter::create(Options options)
{
    if (options.backlogDirectory.empty())
        return Failure::notAvailable("error report backlog", "the backlog folder cannot be made");
    // A folder that links elsewhere holds what is not ours: nothing there is sent or removed.
    std::error_code error;
    // A folder that does not exist yet is no link, so it goes on to mkpath, which also succeeds
    // for one that is already there.
    const bool linked = std::filesystem::symlink_status(options.backlogDirectory, error).type() ==
                        std::filesystem::file_type::symlink;
    if (!linked && !QDir().mkpath(QString::fromStdString(options.backlogDirectory)))
        return Failure::notAvailable("error report backlog", "the backlog folder cannot be made");
    HttpClientOptions http;
    http.baseUrl = options.dsn.origin;
    http.timeouts.connect = std::chrono::seconds{10};
    http.timeouts.receive = std::chrono::seconds{20};
    http.timeouts.total = std::chrono::seconds{30};
    http.maxBodyBytes = 64 * 1024;
    auto client = HttpClient::create(std::move(http), options.timers);
    if (!client)
        return client.failure();
    // The constructor creates the retry timer from this source, so it must be set before the
    // options are moved in.
    if (!options.timers)
        options.timers = qtTimerSource();
    std::shared_ptr<HttpErrorReporter> reporter(
        new HttpErrorReporter(std::move(options), std::move(client).value()));
    if (linked) {
        httpErrorReporterLog().warning(
            "The error report backlog folder is a symbolic link; reports are not kept this run");
        reporter->m_keeps = false;
    } else {
        // Must come before sendBacklog, which returns at once while both lists are empty.
        reporter->loadBacklog();
    }
    reporter->sendBacklog();
    return reporter;
}

HttpErrorReporter::HttpErrorReporter(Options options, std::shared_ptr<HttpClient> http)
    : m_options(std::move(options)), m_http(std::move(http))
{
    m_retryTimer = m_options.timers->createTimer([this] { sendBacklog(); });
}

HttpErrorReporter::~HttpErrorReporter()
{
    *m_alive = false;
    // The flag is already down here, so a drain that resumes after its wait returns before it
    // touches a member.
    m_tasks.close();
    // Whoever waits hears that nothing more arrives in this run.
    auto waiters = std::move(m_waiters);
    // The list was moved out first, so a callback does not run while m_waiters itself is being
    // walked.
    for (auto &waiter : waiters)
        waiter.done(false);
}

void HttpErrorReporter::loadBacklog()
{
    std::error_code error;
    std::vector<std::string> names;
    for (const auto &entry :
         std::filesystem::directory_iterator(m_options.backlogDirectory, error)) {
        const auto name = entry.path().filename().string();
        // The entry itself, not what a link names: a link is never read or removed.
        if (entry.symlink_status(error).type() == std::filesystem::file_type::regular &&
            name.size() > std::char_traits<char>::length(reportSuffix) &&
            name.ends_with(reportSuffix))
            names.push_back(name);
    }
    // The names begin with the capture time: their order is the order of capture.
    std::sort(names.begin(), names.end());
    // Over the limit the oldest go first. A name leaves the list even if its file could not be
    // removed, so the loop ends either way.
    while (names.size() > maxBacklog) {
        const auto path = std::filesystem::path(m_options.backlogDirectory) / names.front();
        if (isRegularEntry(path))
            std::filesystem::remove(path, error);
        names.erase(names.begin());
    }
    m_backlog.assign(names.begin(), names.end());
}

// Zero padding makes the order of the texts the order of the numbers: at 1700000000000 ms the
// first name is "00000001700000000000-000001.report.json". The counter separates reports captured
// within one millisecond; it wraps after 999999, which keeps it at six digits.
std::string HttpErrorReporter::nextName()
{
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%020lld-%06llu",
                  static_cast<long long>(QDateTime::currentMSecsSinceEpoch()),
                  static_cast<unsigned long long>(++m_sequence % 1000000));
    return std::string(prefix) + reportSuffix;
}

void HttpErrorReporter::deliver(const ErrorEvent &event)
{
    const auto name = nextName();
    const auto id = QUuid::createUuid().toString(QUuid::Id128).toStdString();
    const auto body = errorReportBody(event, id, m_options.environment);
    // From here on whenDelivered is about this report. Both fields are set before anything below
    // can settle it, and clearing the outcome keeps the previous report's result from being given
    // for this one.
    m_lastCaptured = name;
    m_lastOutcome.reset();
    // A body over the limit is not written, since readKept would refuse it later; it gets its
    // single try from memory.
    if (!m_keeps || body.size() > maxKeptBytes) {
        holdInMemory(name, body);
    } else {
        QSaveFile file(QDir(QString::fromStdString(m_options.backlogDirectory))
                           .filePath(QString::fromStdString(name)));
        // QSaveFile writes to a temporary file and puts it under its name only on commit, so a
        // crash or a full disk leaves no half report for loadBacklog to find.
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
            // Not kept: it is still posted once, from memory.
            holdInMemory(name, body);
        } else {
            m_backlog.push_back(name);
            while (m_backlog.size() > maxBacklog) {
                // A copy, because settle erases the list entry and goes on using the name; a
                // reference into the list would dangle.
                const std::string oldest = m_backlog.front();
                settle(oldest, false);
            }
        }
    }
    sendBacklog();
}

// Keeps a report for this run only, under the same limit as the backlog. On overflow the oldest is
// settled as undelivered, so its waiters are told.
void HttpErrorReporter::holdInMemory(const std::string &name, const QByteArray &body)
{
    m_unkept.emplace_back(name, body);
    while (m_unkept.size() > maxBacklog) {
        const std::string oldest = m_unkept.front().first;
        settle(oldest, false);
    }
}

// Answers for the latest capture: at once with true when nothing was captured, at once with the
// outcome when it is known, and otherwise when settle or the destructor gets to it. The callback
// may therefore run before this returns.
void HttpErrorReporter::whenDelivered(std::function<void(bool)> done)
{
    if (!m_lastCaptured) {
        done(true);
        return;
    }
    if (m_lastOutcome) {
        done(*m_lastOutcome);
        return;
    }
    m_waiters.push_back({*m_lastCaptured, std::move(done)});
}

// The one place where a report ends, delivered or not. A name that is in neither list does no
// harm, which matters when an overflow drops a report whose post is still under way: the second
// call finds nothing to erase.
void HttpErrorReporter::settle(const std::string &name, bool delivered)
{
    const auto kept = std::find(m_backlog.begin(), m_backlog.end(), name);
    if (kept != m_backlog.end()) {
        m_backlog.erase(kept);
        // Only a regular file in the folder is ours to remove; a link put in its place is left.
        const auto path = std::filesystem::path(m_options.backlogDirectory) / name;
        std::error_code error;
        if (isRegularEntry(path))
            std::filesystem::remove(path, error);
    }
    std::erase_if(m_unkept, [&](const auto &unkept) { return unkept.first == name; });
    // Older reports leave the outcome alone, as whenDelivered asks only about the latest one.
    if (m_lastCaptured == name)
        m_lastOutcome = delivered;
    // Due waiters are moved out before any is called: a callback may call whenDelivered or
    // deliver, which would change m_waiters during the walk.
    std::vector<Waiter> due;
    for (auto it = m_waiters.begin(); it != m_waiters.end();) {
        if (it->name == name) {
            due.push_back(std::move(*it));
            it = m_waiters.erase(it);
        } else {
            ++it;
        }
    }
    for (auto &waiter : due)
        waiter.done(delivered);
}

void HttpErrorReporter::sendBacklog()
{
    // One drain at a time, or the same front report could be posted twice. A call made meanwhile
    // loses nothing, because the running loop looks at both lists again after each report.
    if (m_draining || (m_backlog.empty() && m_unkept.empty()))
        return;
    // A new capture does not sit out the retry delay: the pending timer is dropped and the
    // endpoint is tried now.
    m_retryTimer->stop();
    m_draining = true;
    m_tasks.start(drain());
}

// Runs until both lists are empty or a kept report has to wait for a retry. Name and body are
// local copies, because deliver may change either list while a post is awaited.
QCoro::Task<> HttpErrorReporter::drain()
{
    const auto alive = m_alive;
    while (!m_backlog.empty() || !m_unkept.empty()) {
        std::string name;
        QByteArray body;
        // Memory goes first, as these reports do not outlive the process. Each is settled after
        // one try whatever the outcome, so they cannot block the backlog.
        const bool fromMemory = !m_unkept.empty();
        if (fromMemory) {
            name = m_unkept.front().first;
            body = m_unkept.front().second;
        } else {
            name = m_backlog.front();
            auto kept = readKept(name);
            if (!kept) {
                // Only the kind: a parser's message may quote what the file holds, and warnings
                // leave with the next report as its trail.
                httpErrorReporterLog().warning("A kept error report is dropped: " +
                                               std::string(kept.failure().kindName()));
                // Settling also removes the unreadable file if it is a regular one, so it does not
                // come up again in the next run.
                settle(name, false);
                continue;
            }
            body = std::move(kept).value();
        }
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = m_options.dsn.eventsPath();
        request.headers = {{"content-type", "application/json"},
                           {"x-zavro-report-key", m_options.dsn.publicKey}};
        request.body = body;
        auto sending = m_http->send(std::move(request));
        const auto outcome = co_await std::move(sending);
        // The reporter may be gone by now. The flag is read through the local shared pointer, so
        // the check itself needs no member.
        if (!*alive)
            co_return;
        if (std::holds_alternative<HttpResponse>(outcome)) {
            // An answer shows the endpoint is reachable, so the next outage starts again from the
            // shortest delay.
            m_retryDelay = firstRetry;
            settle(name, true);
            continue;
        }
        const auto &error = std::get<HttpError>(outcome);
        // An error without a response, such as a lost connection, says nothing about the report
        // itself, so a kept one stays in the backlog for a retry.
        if (error.response && refusedForGood(error.response->status)) {
            httpErrorReporterLog().warning("The report endpoint refused a report; it is dropped",
                                           ErrorInfo("HttpError", error.toString()));
            settle(name, false);
            continue;
        }
        if (fromMemory) {
            // Not in the backlog: it had its one try.
            settle(name, false);
            continue;
        }
        // Nothing more goes out until the endpoint answers again.
        m_retryTimer->start(m_retryDelay);
        // The delay doubles with each failure in a row up to lastRetry: a first delay of d gives
        // waits of d, 2d, 4d and so on.
        m_retryDelay = std::min<std::chrono::milliseconds>(m_retryDelay * 2, lastRetry);
        break;
    }
    // Needed after the break as well: with the flag still set, the retry timer's sendBacklog would
    // return without sending.
    m_draining = false;
}

Result<QByteArray> HttpErrorReporter::readKept(const std::string &name) const
{
    const auto path = std::filesystem::path(m_options.backlogDirectory) / name;
    // Not through a link, and without waiting on a pipe put in the report's place.
    OpenedKeptFile file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0)
        return Failure::notAvailable("error report backlog", "a kept report cannot be opened");
    struct stat info = {};
    // Checked on the open descriptor, so the file that was examined is the one that is read, even
    // if the name is given to another file meanwhile.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        return notAKeptReport("is no regular file");
    // Refused before the buffer is allocated, so an oversized file costs no memory.
    if (info.st_size > maxKeptBytes)
        return notAKeptReport("is larger than a kept report may be");
    // The size seen above is also the most that is read; a file that grows meanwhile is cut there.
    auto text = readKeptBytes(file.fd, qsizetype(info.st_size));
    if (!text)
        return text.failure();
    return redactedKeptReport(*text);
}

// Returns a reporter in every case, so callers need no null check. A DSN that does not parse and a
// reporter that cannot be created are told on stderr and leave the backlog folder's reports where
// they are.
std::shared_ptr<ErrorReporter> errorReporterForDsn(const std::string &dsn,
                                                   const std::string &backlogDirectory,
                                                   const std::string &environment)
{
    if (!dsn.empty()) {
        auto parsed = ErrorReportDsn::parse(dsn);
        if (!parsed) {
            std::fprintf(stderr, "[ErrorReporting] %s\n", parsed.failure().toString().c_str());
        } else {
            HttpErrorReporter::Options options;
            options.dsn = std::move(parsed).value();
            options.backlogDirectory = backlogDirectory;
            options.environment = environment;
            auto reporter = HttpErrorReporter::create(std::move(options));
            if (reporter)
                return std::move(reporter).value();
            std::fprintf(stderr, "[ErrorReporting] %s\n", reporter.failure().toString().c_str());
        }
        // A service is configured but cannot be used this run: what earlier runs kept for it
        // waits for a run that can send it.
        return std::make_shared<UnsentErrorReporter>();
    }
    // Without a service nothing may wait on the disk for one. A folder that links elsewhere is
    // not ours to empty.
    std::error_code error;
    // An empty path means there is no folder to clear. The error code overloads keep a failed
    // removal from throwing, and a folder that does not exist is no error.
    if (!backlogDirectory.empty() &&
        std::filesystem::symlink_status(backlogDirectory, error).type() !=
            std::filesystem::file_type::symlink)
        std::filesystem::remove_all(backlogDirectory, error);
    return std::make_shared<UnsentErrorReporter>();
}

} // namespace zavro
