/*
 * Checks for an app update by fetching a release manifest, with a stored copy as the fallback, and
 * turns it into a status for the running build. `checkForUpdates` starts a background check or
 * joins the latest one, then waits on that check's shared outcome. The check fetches, validates
 * and stores the manifest; if one of these steps fails it reads the stored copy, and without a
 * usable copy it reports that there is no manifest. The status goes out on the stream first and
 * then completes the outcome. Options, client, store and latest outcome live in one shared context
 * that the running coroutines hold on to.
 */
#include "data/services/app_update/app_update_service_impl.h"

#include "data/services/remote/http_client.h"

#include "core/async/shared_outcome.h"
#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "core/platform/key_value_store.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using StatusOutcome = SharedOutcome<AppUpdateStatus>;

} // namespace

// Held through a shared pointer that a running check copies into its own coroutine, so these
// members stay alive while the check is suspended.
struct AppUpdateServiceImpl::Context
{
    AppUpdateServiceOptions options;
    std::shared_ptr<HttpClient> client;
    AppUpdateManifestStore store;
    StreamController<AppUpdateStatus> statuses;
    // The outcome of the check started last, finished or still running; null until the first
    // check.
    std::shared_ptr<StatusOutcome> last;
    ZavroLogger logger{"AppUpdateService"};
};

namespace {

/// The fresh manifest, or none after logging why not.
QCoro::Task<std::optional<DesktopReleaseManifest>>
fetchManifest(std::shared_ptr<AppUpdateServiceImpl::Context> context)
{
    const auto unavailable = [&](const std::string &why) {
        context->logger.warning("Desktop release manifest unavailable, falling back to cache",
                                ErrorInfo{"AppUpdateFailure", why});
    };
    HttpRequest request;
    request.url = context->options.manifestUrl;
    auto sending = context->client->send(std::move(request));
    auto outcome = co_await std::move(sending);
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        unavailable(error->toString());
        co_return std::nullopt;
    }
    const auto &body = std::get<HttpResponse>(outcome).body;
    // The view points into the response body without copying it, so `outcome` has to stay alive
    // until the parse is done.
    auto parsed = BoundedJson::parse(
        std::string_view{body.constData(), static_cast<std::size_t>(body.size())});
    if (!parsed) {
        unavailable(parsed.failure().toString());
        co_return std::nullopt;
    }
    // Validation has to come before the write: it keeps a bad manifest out of the cache, and the
    // write then moves the parsed JSON away.
    auto manifest = DesktopReleaseManifest::parse(*parsed);
    if (!manifest) {
        unavailable(manifest.failure().toString());
        co_return std::nullopt;
    }
    auto writing = context->store.write(std::move(parsed).value());
    const auto written = co_await std::move(writing);
    // A fetched manifest counts only once it is stored. If the write fails the result is none, and
    // the check goes on with what the cache holds.
    if (!written) {
        unavailable(written.failure().toString());
        co_return std::nullopt;
    }
    co_return std::move(manifest).value();
}

// A missing entry is normal before the first successful fetch and gives none without a log line.
// An entry that exists but cannot be used is logged as a warning, and both cases look the same to
// the caller.
std::optional<DesktopReleaseManifest> cachedManifest(const AppUpdateServiceImpl::Context &context)
{
    const auto text = context.store.read();
    if (!text)
        return std::nullopt;
    const auto unreadable = [&](const std::string &why) {
        context.logger.warning("Cached desktop release manifest unreadable — reporting no update",
                               ErrorInfo{"AppUpdateFailure", why});
        return std::nullopt;
    };
    auto parsed = BoundedJson::parse(*text);
    if (!parsed)
        return unreadable(parsed.failure().toString());
    if (!parsed->is_object())
        return unreadable("cache payload is not an object");
    const auto it = parsed->find("manifest");
    // An absent key is handed on as a JSON null, so the manifest's own validation decides and its
    // failure text reaches the log.
    auto manifest = DesktopReleaseManifest::parse(it == parsed->end() ? Json() : *it);
    if (!manifest)
        return unreadable(manifest.failure().toString());
    return std::move(manifest).value();
}

AppUpdateStatus evaluate(const DesktopReleaseManifest &manifest,
                         const AppUpdateServiceOptions &options)
{
    // A manifest without a macOS release gives a default status, which differs from `noManifest`:
    // the manifest was read, it just offers nothing here.
    if (!manifest.macos)
        return {};
    AppUpdateStatus status;
    // Availability looks at build number and version, while the required flag depends on the
    // version alone. The two are set independently of each other.
    status.available = manifest.macos->isNewerThan(options.runningBuild, options.runningVersion);
    status.required = manifest.macos->requiresUpdateFrom(options.runningVersion);
    status.release = manifest.macos;
    return status;
}

QCoro::Task<> runCheck(std::shared_ptr<AppUpdateServiceImpl::Context> context,
                       std::shared_ptr<StatusOutcome> outcome)
{
    auto fetching = fetchManifest(context);
    auto manifest = co_await std::move(fetching);
    if (!manifest)
        manifest = cachedManifest(*context);
    AppUpdateStatus status;
    if (!manifest)
        status.noManifest = true;
    else
        status = evaluate(*manifest, context->options);
    // Stream listeners get the status before the callers waiting on the outcome are released. Both
    // steps run on each path, including the one without a manifest; a check that skipped
    // `complete` would leave its callers waiting.
    context->statuses.add(status);
    outcome->complete(status);
}

} // namespace

AppUpdateManifestStore::AppUpdateManifestStore(std::shared_ptr<KeyValueStore> store, Clock clock)
    : m_store(std::move(store)), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::chrono::system_clock::now(); };
}

std::optional<std::string> AppUpdateManifestStore::read() const
{
    return m_store->getString(key);
}

QCoro::Task<Result<void>> AppUpdateManifestStore::write(Json manifest)
{
    Json entry = Json::object();
    entry["manifest"] = std::move(manifest);
    entry["fetched_at"] = formatIsoTimeUtc(m_clock());
    // The local copy keeps the store alive in the coroutine while the write is pending.
    auto store = m_store;
    auto writing = store->setString(key, BoundedJson::dump(entry));
    co_return co_await std::move(writing);
}

AppUpdateServiceImpl::AppUpdateServiceImpl(AppUpdateServiceOptions options,
                                           std::shared_ptr<KeyValueStore> store,
                                           std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions clientOptions;
    clientOptions.timeouts.connect = connectTimeout;
    clientOptions.timeouts.receive = receiveTimeout;
    // 1 << 20 is 1,048,576 bytes, so the manifest answer may take up to 1 MiB.
    clientOptions.maxBodyBytes = std::int64_t{1} << 20;
    auto client = HttpClient::create(std::move(clientOptions), std::move(timers));
    m_context = std::shared_ptr<Context>(new Context{std::move(options),
                                                     std::move(client).value(),
                                                     AppUpdateManifestStore(std::move(store)),
                                                     {},
                                                     {},
                                                     ZavroLogger{"AppUpdateService"}});
}

AppUpdateServiceImpl::~AppUpdateServiceImpl() = default;

// Without `force`, the first check's result is reused for as long as the service lives: a second
// call joins a running check or gets the finished status back with no new request. With `force` a
// new check starts even while one is running, and callers of the older check keep waiting on their
// own outcome.
QCoro::Task<AppUpdateStatus> AppUpdateServiceImpl::checkForUpdates(bool force)
{
    auto context = m_context;
    if (force || !context->last) {
        // Replaced before the check starts, so calls that come in while it runs find this outcome
        // and join it.
        context->last = std::make_shared<StatusOutcome>();
        m_tasks.start(runCheck(context, context->last));
    }
    auto waiting = StatusOutcome::wait(context->last);
    co_return co_await std::move(waiting);
}

Stream<AppUpdateStatus> AppUpdateServiceImpl::statuses() const
{
    return m_context->statuses.stream();
}

} // namespace zavro
