#include "data/services/download/segment_downloader.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/format/text_lines.h"
#include "core/format/utf8.h"
#include "core/log/secret_redactor.h"
#include "core/path/safe_path.h"
#include "core/result/file_failure.h"
#include "data/services/download/download_names.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_cache/media_cache_repository_impl.h"
#include "data/services/media_server/cloud_grant_registry.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/v2/v2_download_segment_result.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/transport_failure.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/auth_state_repository.h"

#include <nlohmann/json.hpp>

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace zavro {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char *canonicalPlaylist = MediaCachePathResolver::offlinePlaylistName;

bool isAbsoluteUrl(const QUrl &url)
{
    return url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty();
}

bool isHttpUrl(const QUrl &url)
{
    const auto scheme = url.scheme().toLower();
    return isAbsoluteUrl(url) && (scheme == "http" || scheme == "https");
}

/// A source's root URL may end in "/" already.
std::string joinUrl(const std::string &baseUrl, const std::string &name)
{
    return baseUrl.ends_with('/') ? baseUrl + name : baseUrl + "/" + name;
}

std::string segmentUrl(const std::string &baseUrl, const std::string &segment)
{
    if (isAbsoluteUrl(strictUrl(segment)))
        return segment;
    return joinUrl(baseUrl, segment);
}

std::optional<std::string> queryValue(const QUrl &url, const char *name)
{
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QString::fromLatin1(name)))
        return std::nullopt;
    return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded).toStdString();
}

std::optional<int> segmentDownloaderStatusOf(const HttpError &error)
{
    if (!error.response)
        return std::nullopt;
    return error.response->status;
}

bool isRejection(const HttpError &error)
{
    const auto status = segmentDownloaderStatusOf(error);
    return status && (*status == 401 || *status == 403);
}

/// Header names and values with CR, LF or NUL could split the request: such a header is dropped.
bool isSafeHeaderText(const std::string &text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

/// A playlist file name from a caller or a source: one plain name ending ".m3u8".
bool isSafePlaylistName(const std::string &name)
{
    return SafePath::isSafeSegment(name) && isValidUtf8(name) && name.size() > 5 &&
           name.ends_with(".m3u8") && name.find(".tmp-") == std::string::npos;
}

/// The media's folder of `formatType`, made when it is not there yet.
Result<fs::path> createdFormatFolder(const MediaCachePathResolver &paths,
                                     const std::string &formatType, const std::string &mediaId)
{
    auto dir = paths.resolveDir(formatType, mediaId);
    if (!dir)
        return dir.failure();
    std::error_code error;
    fs::create_directories(*dir, error);
    if (error)
        return fileSystemFailure("Cannot create the format folder", error);
    return dir;
}

/// Writes `content` to `name` + ".tmp" in `dir`, flushed, and renames it onto `name`.
Result<void> writeAtomically(const fs::path &dir, const std::string &name,
                             const std::string &content)
{
    auto target = SafePath::join(dir, {name});
    if (!target)
        return target.failure();
    const auto temporary = fs::path(target->string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return Failure::unknown("Cannot write " + name);
        }
    }
    std::error_code error;
    fs::rename(temporary, *target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return fileSystemFailure("Cannot replace " + name, error);
    }
    return {};
}

/// A broken invariant of ours goes on to the task's error report; any other exception (the file
/// system, memory, a collaborator) is a failure of the one download it happened in.
bool isProgrammingError(const std::exception &error)
{
    return dynamic_cast<const std::logic_error *>(&error) != nullptr;
}

std::int64_t microsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Deletes `dir` with its contents when it lies under `root`; links inside are removed, never
/// followed.
Result<void> removeTreeUnder(const fs::path &root, const fs::path &dir)
{
    if (root.empty() || !root.is_absolute())
        return Failure::validation({}, "the download folder is not an absolute path");
    std::error_code error;
    if (!fs::exists(fs::symlink_status(dir, error)))
        return {};
    if (dir != root && !SafePath::staysUnder(root, dir))
        return Failure::validation({}, "a media folder outside the download folder");
    fs::remove_all(dir, error);
    if (error)
        return fileSystemFailure("Cannot delete " + dir.filename().string(), error);
    return {};
}

/// A fetched playlist as it is stored, worked out on a worker thread.
struct PreparedPlaylist
{
    Result<PlaylistParseResult> parsed = Failure::unknown("not parsed");
    std::string localized;
    /// The kept copy is open and lists more segments than the fetched one.
    bool wouldShrink = false;
};

/// Touches only its arguments and the file system: safe on any thread.
PreparedPlaylist preparePlaylist(const std::string &body, const std::optional<fs::path> &kept)
{
    PreparedPlaylist prepared;
    prepared.parsed = DownloadPlaylistParser::parse(body);
    if (!prepared.parsed)
        return prepared;
    prepared.localized = SegmentDownloader::localizePlaylist(body);
    std::error_code error;
    if (kept && !prepared.parsed->hasEndTag && fs::is_regular_file(*kept, error)) {
        if (const auto text = MediaCachePathResolver::readStoredPlaylist(*kept)) {
            const auto existing = DownloadPlaylistParser::parse(*text);
            prepared.wouldShrink =
                existing && existing->segments.size() > prepared.parsed->segments.size();
        }
    }
    return prepared;
}

} // namespace

SegmentDownloader::SegmentDownloader(SegmentDownloaderOptions options)
    : m_options(std::move(options)), m_paths(m_options.downloadRoot),
      m_trim(m_options.downloadRoot, m_options.liveCacheBytes)
{
    if (!m_options.timers)
        m_options.timers = qtTimerSource();
    HttpClientOptions http;
    http.timeouts.connect = connectTimeout;
    http.timeouts.receive = receiveTimeout;
    // An absolute-URL client: no base, so no credential header ever leaves with a request.
    m_http = HttpClient::create(std::move(http), m_options.timers).value();
    if (!m_options.grants) {
        // Without the process's registry the downloader keeps its own, loading through the
        // configured loader: one cache, one 30 s bound and one join of concurrent loads either way.
        auto load = [this](std::string mediaId) { return loadGrant(std::move(mediaId)); };
        auto noPlayback = [](std::string) -> QCoro::Task<std::optional<std::string>> {
            co_return std::nullopt;
        };
        m_options.grants = std::make_shared<CloudGrantRegistry>(
            std::move(load), std::move(noPlayback), CloudGrantRegistry::Clock{}, m_options.timers);
    }
}

SegmentDownloader::~SegmentDownloader()
{
    *m_alive = false;
    m_tasks.close();
}

bool SegmentDownloader::isCloudUrl(const QUrl &url) const
{
    if (!m_options.cloudBaseUrl)
        return false;
    const auto cloud = strictUrl(*m_options.cloudBaseUrl);
    if (!cloud.isValid() || cloud.host().isEmpty() || !url.isValid())
        return false;
    // The whole origin, not just the host: a box or storage on the cloud's host at another port
    // is no cloud and never gets its grants renewed.
    return originOf(url) == originOf(cloud);
}

bool SegmentDownloader::isAllowedSegmentOrigin(const QUrl &url, const std::string &baseUrl,
                                               const std::string &mediaId) const
{
    if (!isHttpUrl(url))
        return false;
    const auto origin = originOf(url);
    if (origin == originOf(strictUrl(baseUrl)))
        return true;
    if (m_options.cloudBaseUrl && origin == originOf(strictUrl(*m_options.cloudBaseUrl)))
        return true;
    for (const auto &storage : m_options.storageOrigins)
        if (origin == originOf(strictUrl(storage)))
            return true;
    const auto capability = cachedCapability(mediaId);
    return capability && origin == originOf(strictUrl(*capability));
}

HttpHeaders SegmentDownloader::requestHeaders(const std::optional<SegmentRequestHeaders> &headers,
                                              const QUrl &url, const std::string &baseUrl) const
{
    HttpHeaders merged = m_options.identityHeaders;
    // A source's own headers (a box's session) belong to that source alone.
    if (headers && originOf(url) == originOf(strictUrl(baseUrl))) {
        for (const auto &[name, value] : *headers)
            if (!name.empty() && isSafeHeaderText(name) && isSafeHeaderText(value))
                setHeader(merged, name, value);
    }
    return merged;
}

std::optional<std::string> SegmentDownloader::manifestGrant(const std::string &capability)
{
    const auto url = strictUrl(capability);
    if (!url.isValid())
        return std::nullopt;
    const auto segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    for (auto i = segments.size() - 1; i > 0; --i)
        if (segments[i] == QStringLiteral("stream.m3u8"))
            return segments[i - 1].toStdString();
    return std::nullopt;
}

std::string SegmentDownloader::replaceDownloadGrant(const std::string &urlText,
                                                    const std::string &capability)
{
    auto url = strictUrl(urlText);
    const auto path = queryValue(url, "path");
    const auto grant = manifestGrant(capability);
    if (!path || !grant || queryValue(url, "grant") == grant)
        return urlText;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("grant"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*grant))));
    query.addQueryItem(QStringLiteral("path"),
                       QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(*path))));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string SegmentDownloader::localizePlaylist(const std::string &text)
{
    std::string localized;
    bool firstLine = true;
    for (const auto view : TextLines(text)) {
        if (!firstLine)
            localized += '\n';
        firstLine = false;
        const std::string line(view);
        const auto first = line.find_first_not_of(" \t\r");
        const auto last = line.find_last_not_of(" \t\r");
        const auto trimmed =
            first == std::string::npos ? std::string{} : line.substr(first, last - first + 1);
        if (!trimmed.empty() && trimmed.front() != '#' && isAbsoluteUrl(strictUrl(trimmed)))
            localized += stableSegmentFilename(trimmed);
        else if (!trimmed.empty() && trimmed.front() != '#' &&
                 trimmed.find('/') != std::string::npos)
            // A relative path ("../../x.ts") is stored under its last name beside the playlist;
            // kept as written, the player would ask for a file that is not there.
            localized +=
                QUrl::toPercentEncoding(QString::fromStdString(stableSegmentFilename(trimmed)))
                    .toStdString();
        else
            localized += line;
    }
    return localized;
}

Result<PlaylistParseResult> SegmentDownloader::parsePlaylistContent(const std::string &text) const
{
    return m_parser.parseContent(text);
}

QCoro::Task<Result<PlaylistParseResult>>
SegmentDownloader::parsePlaylistInBackground(std::string text)
{
    // A named future: GCC 12 destroys a lambda temporary inside a co_await twice. The worker
    // reads only its own copy of the text.
    QFuture<Result<PlaylistParseResult>> parsing = QtConcurrent::run(
        [text = std::move(text)]() { return DownloadPlaylistParser::parse(text); });
    Result<PlaylistParseResult> parsed = co_await parsing;
    if (!parsed)
        m_log.warning("Playlist refused", parsed.failure());
    co_return parsed;
}

void SegmentDownloader::markChanged(const std::string &reason, std::optional<std::string> mediaId)
{
    if (m_options.cacheRevision)
        m_options.cacheRevision->markChanged(reason, std::move(mediaId));
}

std::optional<std::string> SegmentDownloader::cachedCapability(const std::string &mediaId) const
{
    return m_options.grants->peek(mediaId);
}

void SegmentDownloader::forgetCapability(const std::string &mediaId)
{
    m_options.grants->invalidate(mediaId);
}

QCoro::Task<std::optional<std::string>>
SegmentDownloader::renewDownloadCapability(std::string mediaId)
{
    auto grants = m_options.grants;
    auto resolving = grants->resolve(std::move(mediaId), GrantPurpose::Download);
    auto grant = co_await std::move(resolving);
    co_return grant;
}

QCoro::Task<std::optional<std::string>> SegmentDownloader::loadGrant(std::string mediaId)
{
    auto loading = m_options.capabilityLoader ? m_options.capabilityLoader(std::move(mediaId))
                                              : defaultCapabilityLoad(std::move(mediaId));
    auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return std::nullopt;
    co_return std::optional<std::string>(*loaded);
}

QCoro::Task<Result<std::string>> SegmentDownloader::defaultCapabilityLoad(std::string mediaId)
{
    const auto auth = m_options.authState ? m_options.authState() : nullptr;
    const auto state = auth ? auth->current() : std::nullopt;
    if (!state || state->session.token.empty() || !m_options.cloudBaseUrl)
        co_return Failure::network("Not signed in");
    auto connection = ZavroServerConnection::create(*m_options.cloudBaseUrl, m_options.globals,
                                                    state->session.token, m_options.timers);
    if (!connection)
        co_return connection.failure();
    auto live = std::move(connection).value();
    auto asking = live->api().getVideoDownloadUrl(std::move(mediaId));
    auto url = co_await std::move(asking);
    co_return url;
}

QCoro::Task<std::optional<std::string>>
SegmentDownloader::renewExpiredGrant(std::string mediaId, std::optional<std::string> rejected)
{
    if (const auto it = m_renewals.find(mediaId); it != m_renewals.end()) {
        auto waiting = Renewal::wait(it->second);
        auto shared = co_await std::move(waiting);
        co_return shared;
    }
    if (const auto cached = cachedCapability(mediaId)) {
        // Another request has already renewed it.
        if (manifestGrant(*cached) != rejected)
            co_return std::optional<std::string>(*cached);
    }
    auto outcome = std::make_shared<Renewal>();
    m_renewals[mediaId] = outcome;
    m_tasks.start(runGrantRenewal(m_alive, mediaId, outcome));
    auto waiting = Renewal::wait(outcome);
    auto renewed = co_await std::move(waiting);
    co_return renewed;
}

QCoro::Task<void> SegmentDownloader::runGrantRenewal(std::shared_ptr<bool> alive,
                                                     std::string mediaId,
                                                     std::shared_ptr<Renewal> outcome)
{
    forgetCapability(mediaId);
    auto renewing = renewDownloadCapability(mediaId);
    auto renewed = co_await std::move(renewing);
    if (!*alive) {
        outcome->complete(std::nullopt);
        co_return;
    }
    m_log.info(renewed ? "Download grant of " + mediaId + " expired — renewed once"
                       : "Download grant of " + mediaId + " expired and could not be renewed");
    if (const auto it = m_renewals.find(mediaId); it != m_renewals.end() && it->second == outcome)
        m_renewals.erase(it);
    outcome->complete(renewed);
}

QCoro::Task<bool> SegmentDownloader::recoverAuthorization(std::string mediaId, MediaSource source)
{
    if (source == MediaSource::Recorder)
        co_return false;
    auto alive = m_alive;
    bool refreshed = false;
    if (m_options.refreshSession) {
        auto refreshing = m_options.refreshSession();
        refreshed = co_await std::move(refreshing);
    }
    if (!*alive)
        co_return false;
    m_log.info("Recovering download authorization for " + mediaId +
               " (session refreshed: " + (refreshed ? "true" : "false") + ")");
    forgetCapability(mediaId);
    auto renewing = renewDownloadCapability(mediaId);
    const auto renewed = co_await std::move(renewing);
    co_return renewed.has_value();
}

QCoro::Task<std::optional<std::string>>
SegmentDownloader::resolveCloudPlaylistUrl(std::string mediaId)
{
    auto renewing = renewDownloadCapability(std::move(mediaId));
    auto capability = co_await std::move(renewing);
    co_return capability;
}

std::int64_t SegmentDownloader::segmentByteBound(std::chrono::microseconds duration,
                                                 std::int64_t ceiling)
{
    if (duration.count() <= 0)
        return ceiling;
    // In bytes per whole millisecond times the factor; the playlist parser caps durations at
    // 1e9 s, so this product stays far inside 64 bits.
    const auto perMillisecond = assumedPeakBitsPerSecond / 8 / 1000 * segmentSizeFactor;
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    const auto wanted = std::max(segmentBytesFloor, milliseconds.count() * perMillisecond);
    return std::min(wanted, ceiling);
}

std::optional<Failure> SegmentDownloader::reserveBudget(std::int64_t bytes)
{
    const auto reading = m_options.storageBudget ? m_options.storageBudget() : std::nullopt;
    if (reading != m_budgetReading) {
        // A new reading measured the folder afresh, with what was stored before it.
        m_budgetReading = reading;
        m_bytesSinceReading = 0;
    }
    const auto headroom = reading ? reading->headroomBytes() : std::nullopt;
    if (headroom && m_bytesSinceReading + bytes > *headroom)
        return Failure::storageBudgetExceeded(m_bytesSinceReading + bytes - *headroom,
                                              "The segment stopped at the storage budget");
    m_bytesSinceReading += bytes;
    return std::nullopt;
}

QCoro::Task<std::optional<HttpError>>
SegmentDownloader::downloadTo(std::string url, fs::path path, HttpHeaders headers,
                              std::shared_ptr<SegmentRequestCancellation> cancellation,
                              std::function<void()> onProgress,
                              std::shared_ptr<TransferLimit> limit)
{
    auto token = std::make_shared<HttpCancelToken>();
    std::optional<int> cancelId;
    if (cancellation)
        cancelId = cancellation->onCancel([token] { token->cancel(); });

    struct Silence
    {
        bool silenced = false;
        std::chrono::milliseconds window = firstChunkSilence;
    };
    auto silence = std::make_shared<Silence>();
    auto silenceTimer = m_options.timers->createTimer([silence, token] {
        silence->silenced = true;
        token->cancel();
    });
    silenceTimer->start(silence->window);

    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (cancelId && cancellation)
            cancellation->removeCallback(*cancelId);
        HttpError error;
        error.kind = TransportErrorKind::unknown;
        error.message = "Cannot create the segment file";
        error.cause = TransportCause::other;
        co_return error;
    }
    auto *timerRaw = silenceTimer.get();
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.cancelToken = token;
    // The bounds hold while the body streams: a peer cannot fill the disk before the check.
    request.bodySink = [this, alive = m_alive, &file, limit, timerRaw, silence,
                        onProgress](const QByteArray &chunk) {
        if (!*alive)
            return false;
        if (limit->written + chunk.size() > limit->maxBytes) {
            limit->stopped = Failure::decoding("The segment is larger than its bound of " +
                                               std::to_string(limit->maxBytes) + " bytes");
            return false;
        }
        if (auto over = reserveBudget(chunk.size())) {
            limit->stopped = std::move(over);
            return false;
        }
        limit->written += chunk.size();
        if (file.write(chunk) != chunk.size())
            return false;
        silence->window = chunkSilence;
        timerRaw->start(silence->window);
        if (onProgress)
            onProgress();
        return true;
    };
    auto sending = m_http->send(std::move(request));
    auto outcome = co_await std::move(sending);
    silenceTimer->stop();
    if (cancelId && cancellation)
        cancellation->removeCallback(*cancelId);
    const bool flushed = file.flush();
    file.close();
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        if (error->kind == TransportErrorKind::cancel && silence->silenced) {
            error->kind = TransportErrorKind::receiveTimeout;
            error->message = "no data for " + std::to_string(silence->window.count()) + " ms";
            error->cause = TransportCause::socket;
        }
        co_return *error;
    }
    if (!flushed) {
        HttpError error;
        error.kind = TransportErrorKind::unknown;
        error.message = "Cannot write the segment file";
        error.cause = TransportCause::other;
        co_return error;
    }
    co_return std::nullopt;
}

Failure SegmentDownloader::segmentFailure(const HttpError &error, const std::string &segment,
                                          const std::string &mediaId) const
{
    if (auto throttled = backpressureFromTransportError(error))
        return *throttled;
    if (auto outage = outageFromTransportError(error)) {
        m_log.info("Segment " + segment + " of " + mediaId + ": source unavailable (" +
                   outage->message().value_or("") + ")");
        return *outage;
    }
    const auto mapped = failureFromTransportError(error);
    switch (mapped.kind()) {
    case FailureKind::Unauthorized:
    case FailureKind::PermissionDenied:
        m_log.info("Segment " + segment + " of " + mediaId + " rejected with HTTP " +
                   std::to_string(segmentDownloaderStatusOf(error).value_or(0)));
        return mapped;
    case FailureKind::Cancelled:
        m_log.info("Segment " + segment + " of " + mediaId + " cancelled");
        return mapped;
    case FailureKind::NotFound:
        m_log.info("Segment " + segment + " of " + mediaId + " answered 404");
        return mapped;
    default: break;
    }
    m_log.failure("Failed to download segment " + segment, isExpectedTransportFailure(error),
                  ErrorInfo("HttpError", error.toString()));
    return Failure::network(mapped.message().value_or(transportErrorKindName(error.kind)));
}

void SegmentDownloader::releaseBudget(TransferLimit &limit)
{
    m_bytesSinceReading = std::max<std::int64_t>(0, m_bytesSinceReading - limit.written);
    limit.written = 0;
}

QCoro::Task<Result<std::int64_t>> SegmentDownloader::downloadSegment(
    std::shared_ptr<SegmentRequestCancellation> cancellation, std::string formatType,
    std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    std::function<void()> onProgress, std::string baseUrl, std::string segment,
    std::chrono::microseconds targetDuration)
{
    auto alive = m_alive;
    // Named before the transfer, so that an unexpected exception leaves no file or budget behind.
    std::optional<fs::path> named;
    std::shared_ptr<TransferLimit> budgeted;
    try {
        if (!isSafeDownloadMediaName(mediaId) || !isSafeDownloadMediaName(formatType))
            co_return Failure::validation({}, "Unsafe media or format name");
        const auto name = stableSegmentFilename(segment);
        if (!isSafeDownloadSegmentName(name))
            co_return Failure::decoding("Unsafe segment reference in playlist");
        auto url = segmentUrl(baseUrl, segment);
        auto parsed = strictUrl(url);
        if (!isAllowedSegmentOrigin(parsed, baseUrl, mediaId))
            co_return Failure::validation({}, "Segment URL outside the sources of its playlist");
        if (queryValue(parsed, "grant") && isCloudUrl(parsed)) {
            if (const auto capability = cachedCapability(mediaId))
                url = replaceDownloadGrant(url, *capability);
        }

        const auto dir = createdFormatFolder(m_paths, formatType, mediaId);
        if (!dir)
            co_return dir.failure();
        const auto finalPath = SafePath::join(*dir, {name});
        if (!finalPath)
            co_return finalPath.failure();
        const auto temporary =
            fs::path(finalPath->string() + ".tmp-" + std::to_string(microsSinceEpoch()) + "-" +
                     std::to_string(m_tempCounter++));
        named = temporary;

        auto limit = std::make_shared<TransferLimit>();
        // From the playlist's target duration, never from the segment's own "#EXTINF" line: a peer
        // could claim any length there, and every HLS media playlist must give its target.
        limit->maxBytes = targetDuration.count() > 0
                              ? segmentByteBound(targetDuration, m_options.segmentBytesCeiling)
                              : std::min(segmentBytesFloor, m_options.segmentBytesCeiling);
        budgeted = limit;
        // Only called while the downloader lives: every caller checked `alive` after its wait.
        const auto discard = [this, &temporary, limit] {
            removeFileQuietly(temporary);
            releaseBudget(*limit);
        };
        const auto sent = requestHeaders(headers, strictUrl(url), baseUrl);
        auto transferring = downloadTo(url, temporary, sent, cancellation, onProgress, limit);
        auto failed = co_await std::move(transferring);
        if (!*alive) {
            removeFileQuietly(temporary);
            co_return Failure::cancelled("The downloader is gone");
        }
        if (failed && !limit->stopped && isRejection(*failed) && isCloudUrl(strictUrl(url))) {
            auto renewing = renewExpiredGrant(mediaId, queryValue(strictUrl(url), "grant"));
            const auto renewed = co_await std::move(renewing);
            if (!*alive) {
                removeFileQuietly(temporary);
                co_return Failure::cancelled("The downloader is gone");
            }
            if (renewed) {
                url = replaceDownloadGrant(url, *renewed);
                releaseBudget(*limit);
                auto again = downloadTo(url, temporary, sent, cancellation, onProgress, limit);
                failed = co_await std::move(again);
                if (!*alive) {
                    removeFileQuietly(temporary);
                    co_return Failure::cancelled("The downloader is gone");
                }
            }
        }
        if (limit->stopped) {
            discard();
            m_log.info("Segment " + segment + " of " + mediaId + " stopped: " +
                       limit->stopped->message().value_or(limit->stopped->kindName()));
            Failure stopped = *limit->stopped;
            co_return stopped;
        }
        if (failed) {
            discard();
            co_return segmentFailure(*failed, segment, mediaId);
        }
        if (!isLikelyMpegTsSegment(temporary)) {
            discard();
            co_return Failure::decoding("Downloaded segment failed MPEG-TS integrity check")
                .withSupportData({{"mediaId", mediaId}, {"segment", segment}});
        }
        std::error_code error;
        fs::rename(temporary, *finalPath, error);
        if (error) {
            discard();
            m_log.error("Unexpected error downloading segment " + segment,
                        ErrorInfo("filesystem_error", error.message()));
            co_return fileSystemFailure("Cannot store the segment", error);
        }
        const auto size = fs::file_size(*finalPath, error);
        if (error)
            co_return fileSystemFailure("Cannot read the stored segment", error);
        markChanged("segment-written", mediaId);
        m_tasks.start(m_trim.maybeEnforce());
        co_return static_cast<std::int64_t>(size);
    } catch (const std::exception &error) {
        if (named)
            removeFileQuietly(*named);
        if (budgeted && *alive)
            releaseBudget(*budgeted);
        if (isProgrammingError(error))
            throw;
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        m_log.error("Unexpected error downloading segment " + segment, ErrorInfo(error));
        co_return Failure::unknown(error.what());
    }
}

QCoro::Task<std::optional<Result<std::int64_t>>> SegmentDownloader::downloadRegisteredSegment(
    std::shared_ptr<SegmentRequestCancellation> cancellation, std::string mediaId,
    std::function<void()> onProgress, std::string baseUrl, std::string segment, MediaSource source)
{
    auto server = m_options.mediaServer ? m_options.mediaServer() : nullptr;
    if (!server)
        co_return std::nullopt;
    auto alive = m_alive;
    const auto kept = segmentUrl(baseUrl, segment);
    auto bridge = std::make_shared<HttpCancelToken>();
    std::optional<int> cancelId;
    if (cancellation)
        cancelId = cancellation->onCancel([weak = std::weak_ptr(bridge)] {
            if (auto live = weak.lock())
                live->cancel();
        });
    V2DownloadSourceUri sourceUri = [this, alive, source, mediaId,
                                     kept]() -> QCoro::Task<std::optional<QUrl>> {
        return authorizedSegmentUrl(alive, source, mediaId, kept);
    };
    auto fetching = server->downloadRegisteredSegment(
        bridge, std::move(onProgress), std::move(sourceUri), segment,
        source == MediaSource::Server ? SourceKind::Cloud : SourceKind::Recorder, mediaId);
    const auto answer = co_await std::move(fetching);
    if (cancelId && cancellation)
        cancellation->removeCallback(*cancelId);
    if (!answer)
        co_return std::nullopt;
    if (!answer->bytes)
        co_return std::optional<Result<std::int64_t>>(
            Failure::network(answer->failure.value_or("Registry-backed segment download failed")));
    co_return std::optional<Result<std::int64_t>>(*answer->bytes);
}

QCoro::Task<std::optional<QUrl>>
SegmentDownloader::authorizedSegmentUrl(std::shared_ptr<bool> alive, MediaSource source,
                                        std::string mediaId, std::string kept)
{
    if (source == MediaSource::Server) {
        if (!*alive)
            co_return std::nullopt;
        auto renewing = renewDownloadCapability(mediaId);
        const auto capability = co_await std::move(renewing);
        if (!capability || !*alive)
            co_return std::nullopt;
        kept = replaceDownloadGrant(kept, *capability);
    }
    const auto url = strictUrl(kept);
    if (!isAbsoluteUrl(url))
        co_return std::nullopt;
    co_return url;
}

QCoro::Task<std::variant<QByteArray, HttpError>>
SegmentDownloader::fetchPlaylistBody(std::string url, HttpHeaders headers)
{
    auto token = std::make_shared<HttpCancelToken>();
    auto budget = m_options.timers->createTimer([token] { token->cancel(); });
    budget->start(playlistFetchBudget);
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.cancelToken = token;
    auto sending = m_http->send(std::move(request));
    auto outcome = co_await std::move(sending);
    budget->stop();
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        if (error->kind == TransportErrorKind::cancel)
            error->message = "playlist fetch exceeded its budget";
        co_return *error;
    }
    co_return std::get<HttpResponse>(outcome).body;
}

Failure SegmentDownloader::playlistFailure(const HttpError &error,
                                           const std::string &remoteFilename,
                                           const std::string &mediaId) const
{
    if (error.bodyTooLarge) {
        const auto text = error.message.value_or("The playlist is too large");
        m_log.warning("Playlist " + remoteFilename + " of " + mediaId + " refused: " + text);
        return playlistRefusedForSize(text);
    }
    if (auto outage = outageFromTransportError(error)) {
        m_log.info("Playlist " + remoteFilename + " of " + mediaId + ": source unavailable (" +
                   outage->message().value_or("") + ")");
        return *outage;
    }
    const auto mapped = failureFromTransportError(error);
    m_log.failure("Failed to download playlist " + remoteFilename,
                  isExpectedTransportFailure(error), ErrorInfo("HttpError", error.toString()));
    if (mapped.kind() == FailureKind::Unauthorized ||
        mapped.kind() == FailureKind::PermissionDenied)
        return mapped;
    return Failure::network(error.message.value_or(transportErrorKindName(error.kind)));
}

QCoro::Task<Result<std::string>> SegmentDownloader::downloadPlaylist(
    std::string formatType, std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    std::string remoteFilename, std::string baseUrl, std::optional<std::string> saveAsFilename)
{
    auto alive = m_alive;
    try {
        if (!isSafeDownloadMediaName(mediaId) || !isSafeDownloadMediaName(formatType))
            co_return Failure::validation({}, "Unsafe media or format name");
        if (!isSafePlaylistName(remoteFilename) ||
            (saveAsFilename && !isSafePlaylistName(*saveAsFilename)))
            co_return Failure::validation({}, "Unsafe playlist name");
        auto url = joinUrl(baseUrl, remoteFilename);
        if (!isHttpUrl(strictUrl(url)))
            co_return Failure::validation({}, "Playlist URL is not http or https");
        const bool cloud = isCloudUrl(strictUrl(url));
        if (cloud) {
            auto renewing = renewDownloadCapability(mediaId);
            const auto capability = co_await std::move(renewing);
            if (!*alive)
                co_return Failure::cancelled("The downloader is gone");
            if (capability)
                url = *capability;
        }
        const auto dir = createdFormatFolder(m_paths, formatType, mediaId);
        if (!dir)
            co_return dir.failure();

        const auto sent = requestHeaders(headers, strictUrl(url), baseUrl);
        auto fetching = fetchPlaylistBody(url, sent);
        auto fetched = co_await std::move(fetching);
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        if (auto *failed = std::get_if<HttpError>(&fetched);
            failed && cloud && isRejection(*failed)) {
            forgetCapability(mediaId);
            auto renewing = renewDownloadCapability(mediaId);
            const auto capability = co_await std::move(renewing);
            if (!*alive)
                co_return Failure::cancelled("The downloader is gone");
            if (capability) {
                auto again = fetchPlaylistBody(
                    *capability, requestHeaders(headers, strictUrl(*capability), baseUrl));
                fetched = co_await std::move(again);
                if (!*alive)
                    co_return Failure::cancelled("The downloader is gone");
            }
        }
        if (const auto *failed = std::get_if<HttpError>(&fetched))
            co_return playlistFailure(*failed, remoteFilename, mediaId);
        const auto body = std::get<QByteArray>(fetched).toStdString();
        if (body.empty())
            co_return Failure::network("Empty playlist response");
        // Parsing, localising and the look at the kept copy take long for a long playlist: off the
        // main thread, where the player's requests are answered meanwhile.
        std::optional<fs::path> kept;
        if (saveAsFilename)
            if (auto existing = SafePath::join(*dir, {*saveAsFilename}))
                kept = *existing;
        QFuture<PreparedPlaylist> preparing =
            QtConcurrent::run([body, kept]() { return preparePlaylist(body, kept); });
        const PreparedPlaylist prepared = co_await preparing;
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        if (!prepared.parsed) {
            m_log.warning("Playlist " + remoteFilename + " of " + mediaId + " refused",
                          prepared.parsed.failure());
            co_return prepared.parsed.failure();
        }
        const auto &localized = prepared.localized;
        // A source's playlist under the canonical name must not bypass the shrink guard below.
        if (remoteFilename != canonicalPlaylist) {
            auto written = writeAtomically(*dir, remoteFilename, localized);
            if (!written)
                co_return written.failure();
        }
        if (saveAsFilename) {
            if (prepared.wouldShrink) {
                m_log.info("Keeping the longer " + *saveAsFilename + " of " + mediaId +
                           "; the fetched open playlist lists fewer segments");
            } else {
                auto written = writeAtomically(*dir, *saveAsFilename, localized);
                if (!written)
                    co_return written.failure();
            }
        }
        markChanged("playlist-written", mediaId);
        m_log.info("Downloaded playlist " + remoteFilename + " for " + mediaId + "/" + formatType);
        co_return body;
    } catch (const std::exception &error) {
        if (isProgrammingError(error))
            throw;
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        m_log.error("Unexpected error downloading playlist", ErrorInfo(error));
        co_return Failure::unknown(error.what());
    }
}

std::optional<std::string> SegmentDownloader::readLocalPlaylist(const std::string &formatType,
                                                                const std::string &mediaId,
                                                                const std::string &fileName)
{
    const auto file = m_paths.resolveFile(fileName, formatType, mediaId);
    if (!file || !*file)
        return std::nullopt;
    return MediaCachePathResolver::readStoredPlaylist(**file);
}

Result<void> SegmentDownloader::writeLocalPlaylist(const std::string &content,
                                                   const std::string &fileName,
                                                   const std::string &formatType,
                                                   const std::string &mediaId)
{
    (void)fileName; // Only the canonical playlist is ever written here.
    const auto dir = createdFormatFolder(m_paths, formatType, mediaId);
    if (!dir)
        return dir.failure();
    auto written = writeAtomically(*dir, canonicalPlaylist, content);
    if (!written)
        return written;
    markChanged("legacy-playlist-promoted", mediaId);
    return {};
}

Result<void> SegmentDownloader::deleteLocalPlaylist(const std::string &formatType,
                                                    const std::string &mediaId,
                                                    const std::string &fileName)
{
    (void)fileName; // Only the canonical playlist is ever deleted here.
    const auto file = m_paths.resolveFile(canonicalPlaylist, formatType, mediaId);
    if (!file)
        return file.failure();
    if (!*file)
        return {};
    std::error_code error;
    fs::remove(**file, error);
    if (error)
        return fileSystemFailure("Cannot delete the offline playlist", error);
    markChanged("playlist-deleted", mediaId);
    return {};
}

Result<void> SegmentDownloader::deleteAllMedia()
{
    m_renewals.clear();
    auto removed = removeTreeUnder(m_options.downloadRoot, m_options.downloadRoot);
    if (!removed)
        return removed;
    markChanged("cache-cleared", std::nullopt);
    return {};
}

Result<void> SegmentDownloader::deleteMediaDirectory(const std::string &mediaId)
{
    if (!isSafeDownloadMediaName(mediaId))
        return Failure::validation({}, "Unsafe media name");
    const auto dir = SafePath::join(m_options.downloadRoot, {mediaId});
    if (!dir)
        return dir.failure();
    auto removed = removeTreeUnder(m_options.downloadRoot, *dir);
    if (!removed)
        return removed;
    markChanged("media-deleted", mediaId);
    return {};
}

Result<void> SegmentDownloader::deleteV2TrackData(const std::string &trackId)
{
    const FilesystemDownloadScanner scanner(m_options.downloadRoot);
    auto removed = scanner.deleteV2TrackData(trackId);
    if (!removed)
        return removed;
    markChanged("media-deleted", trackId);
    return {};
}

} // namespace zavro
