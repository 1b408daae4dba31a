#include "data/services/error_report/http_error_reporter.h"

#include "core/async/timer_source.h"
#include "core/error_report/unsent_error_reporter.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zavro {

namespace {

// Warnings at most: an error logged here would become a report of its own.
const ZavroLogger &httpErrorReporterLog()
{
    static const ZavroLogger logger("HttpErrorReporter");
    return logger;
}

constexpr auto reportSuffix = ".report.json";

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
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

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
        c["category"] =
            crumb.category ? nlohmann::ordered_json(*crumb.category) : nlohmann::ordered_json();
        c["message"] = crumb.message;
        if (crumb.data)
            c["data"] = *crumb.data;
        crumbs.push_back(std::move(c));
    }
    body["breadcrumbs"] = std::move(crumbs);
    body["tags"] = nlohmann::ordered_json::object();
    for (const auto &[key, value] : event.tags)
        body["tags"][key] = value;
    if (event.contexts)
        body["contexts"] = *event.contexts;
    if (event.extra)
        body["extra"] = *event.extra;
    if (event.request) {
        const auto &r = *event.request;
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
    const auto text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

Result<std::shared_ptr<HttpErrorReporter>> HttpErrorReporter::create(Options options)
{
    if (options.backlogDirectory.empty() ||
        !QDir().mkpath(QString::fromStdString(options.backlogDirectory)))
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
    if (!options.timers)
        options.timers = qtTimerSource();
    std::shared_ptr<HttpErrorReporter> reporter(
        new HttpErrorReporter(std::move(options), std::move(client).value()));
    reporter->loadBacklog();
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
    m_tasks.close();
    // Whoever waits hears that nothing more arrives in this run.
    auto waiters = std::move(m_waiters);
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
        if (entry.is_regular_file(error) &&
            name.size() > std::char_traits<char>::length(reportSuffix) &&
            name.ends_with(reportSuffix))
            names.push_back(name);
    }
    // The names begin with the capture time: their order is the order of capture.
    std::sort(names.begin(), names.end());
    while (names.size() > maxBacklog) {
        std::filesystem::remove(std::filesystem::path(m_options.backlogDirectory) / names.front(),
                                error);
        names.erase(names.begin());
    }
    m_backlog.assign(names.begin(), names.end());
}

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
    m_lastCaptured = name;
    m_lastOutcome.reset();
    if (body.size() > maxKeptBytes) {
        m_unkept = std::pair{name, body};
    } else {
        QSaveFile file(QDir(QString::fromStdString(m_options.backlogDirectory))
                           .filePath(QString::fromStdString(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
            // Not kept: it is still posted once, from memory.
            m_unkept = std::pair{name, body};
        } else {
            m_backlog.push_back(name);
            while (m_backlog.size() > maxBacklog) {
                const std::string oldest = m_backlog.front();
                settle(oldest, false);
            }
        }
    }
    sendBacklog();
}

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

void HttpErrorReporter::settle(const std::string &name, bool delivered)
{
    const auto kept = std::find(m_backlog.begin(), m_backlog.end(), name);
    if (kept != m_backlog.end()) {
        m_backlog.erase(kept);
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(m_options.backlogDirectory) / name, error);
    }
    if (m_unkept && m_unkept->first == name)
        m_unkept.reset();
    if (m_lastCaptured == name)
        m_lastOutcome = delivered;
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
    if (m_draining || (m_backlog.empty() && !m_unkept))
        return;
    m_retryTimer->stop();
    m_draining = true;
    m_tasks.start(drain());
}

QCoro::Task<> HttpErrorReporter::drain()
{
    const auto alive = m_alive;
    const QDir folder(QString::fromStdString(m_options.backlogDirectory));
    while (!m_backlog.empty() || m_unkept) {
        std::string name;
        QByteArray body;
        if (m_unkept) {
            name = m_unkept->first;
            body = m_unkept->second;
        } else {
            name = m_backlog.front();
            QFile file(folder.filePath(QString::fromStdString(name)));
            if (!file.open(QIODevice::ReadOnly) || file.size() > maxKeptBytes) {
                settle(name, false);
                continue;
            }
            body = file.readAll();
        }
        HttpRequest request;
        request.method = HttpMethod::Post;
        request.url = m_options.dsn.eventsPath();
        request.headers = {{"content-type", "application/json"},
                           {"x-zavro-report-key", m_options.dsn.publicKey}};
        request.body = body;
        auto sending = m_http->send(std::move(request));
        const auto outcome = co_await std::move(sending);
        if (!*alive)
            co_return;
        if (std::holds_alternative<HttpResponse>(outcome)) {
            m_retryDelay = firstRetry;
            settle(name, true);
            continue;
        }
        const auto &error = std::get<HttpError>(outcome);
        if (error.response && refusedForGood(error.response->status)) {
            httpErrorReporterLog().warning("The report endpoint refused a report; it is dropped",
                                           ErrorInfo("HttpError", error.toString()));
            settle(name, false);
            continue;
        }
        if (m_unkept && m_unkept->first == name) {
            // Too large for the backlog: it had its one try.
            settle(name, false);
            continue;
        }
        // Nothing more goes out until the endpoint answers again.
        m_retryTimer->start(m_retryDelay);
        m_retryDelay = std::min<std::chrono::milliseconds>(m_retryDelay * 2, lastRetry);
        break;
    }
    m_draining = false;
}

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
    }
    // Without a service nothing may wait on the disk for one.
    if (!backlogDirectory.empty()) {
        std::error_code error;
        std::filesystem::remove_all(backlogDirectory, error);
    }
    return std::make_shared<UnsentErrorReporter>();
}

} // namespace zavro
