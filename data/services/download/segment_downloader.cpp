/*
 * Downloads segments and playlists into the media folder, using the transport for traffic, the
 * grants for cloud authorization and the folder object for the disk. A segment passes name and
 * origin checks, is streamed to a temporary file, checked for its content and renamed into place.
 * A playlist is fetched, parsed and localised on a worker thread, and then written. Both paths
 * renew a refused cloud grant and try once more. downloadSegment and downloadPlaylist keep a copy
 * of the alive flag and test it after each wait, before they touch a member again.
 */
#include "data/services/download/segment_downloader.h"

#include "core/async/timer_source.h"
#include "core/format/text_lines.h"
#include "core/format/utf8.h"
#include "core/log/secret_redactor.h"
#include "core/path/safe_path.h"
#include "core/result/file_failure.h"
#include "data/services/download/download_names.h"
#include "data/services/media_server/media_server_impl.h"
#include "data/services/media_server/v2/v2_download_segment_result.h"
#include "data/services/remote/http_client.h"

#include <QCoro/QCoroFuture>
#include <QString>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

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
    // Both "x/" and "x" joined with "a.ts" give "x/a.ts".
    return baseUrl.ends_with('/') ? baseUrl + name : baseUrl + "/" + name;
}

// An absolute reference is used as it stands and may name another host than the base, which is why
// downloadSegment checks the origin of the result.
std::string segmentUrl(const std::string &baseUrl, const std::string &segment)
{
    if (isAbsoluteUrl(strictUrl(segment)))
        return segment;
    return joinUrl(baseUrl, segment);
}

/// Header names and values with CR, LF or NUL could split the request: such a header is dropped.
bool isSafeHeaderText(const std::string &text)
{
    // The length is given because the literal contains a NUL; read as a plain C string it would
    // end there and NUL would not be searched for.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

/// A playlist file name from a caller or a source: one plain name ending ".m3u8".
bool isSafePlaylistName(const std::string &name)
{
    // ".m3u8" has five characters, so at least one must come before it. ".tmp-" is refused because
    // it marks the temporary files of downloadSegment.
    return SafePath::isSafeSegment(name) && isValidUtf8(name) && name.size() > 5 &&
           name.ends_with(".m3u8") && name.find(".tmp-") == std::string::npos;
}

/// A broken invariant of ours goes on to the task's error report; any other exception (the file
/// system, memory, a collaborator) is a failure of the one download it happened in.
bool isProgrammingError(const std::exception &error)
{
    // std::logic_error takes in std::out_of_range and std::invalid_argument;
    // std::filesystem::filesystem_error and std::bad_alloc are not derived from it.
    return dynamic_cast<const std::logic_error *>(&error) != nullptr;
}

std::int64_t microsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// A fetched playlist as it is stored, worked out on a worker thread.
struct PreparedPlaylist
{
    // Starts as a failure, so that a value left unparsed cannot be taken for an empty playlist.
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
    // `localized` stays empty on this way out, so the caller has to test `parsed` before using it.
    if (!prepared.parsed)
        return prepared;
    prepared.localized = SegmentDownloader::localizePlaylist(body);
    std::error_code error;
    // Only a fetched playlist without its end tag is compared; one that has the tag is taken as
    // final, however short. With 120 segments kept and 80 fetched the guard is set, with 80
    // against 80 it is not. A kept copy that cannot be read or parsed does not hold back the new
    // one.
    if (kept && !prepared.parsed->hasEndTag && fs::is_regular_file(*kept, error)) {
        if (const auto text = MediaCachePathResolver::readStoredPlaylist(*kept)) {
            const auto existing = DownloadPlaylistParser::parse(*text);
            prepared.wouldShrink =
                existing && existing->segments.size() > prepared.parsed->segments.size();
        }
    }
    return prepared;
}

// Applied while m_options is being initialised, so the transport and the grants built after it
// receive a timer source.
SegmentDownloaderOptions withDefaultTimers(SegmentDownloaderOptions options)
{
    if (!options.timers)
        options.timers = qtTimerSource();
    return options;
}

DownloadGrantOptions grantOptionsOf(const SegmentDownloaderOptions &options)
{
    DownloadGrantOptions grants;
    grants.registry = options.grants;
    grants.capabilityLoader = options.capabilityLoader;
    grants.cloudBaseUrl = options.cloudBaseUrl;
    grants.authState = options.authState;
    grants.refreshSession = options.refreshSession;
    grants.globals = options.globals;
    grants.timers = options.timers;
    return grants;
}

} // namespace

// The parts are built from m_options because the argument has been moved from by then; m_options
// must stay declared before them.
SegmentDownloader::SegmentDownloader(SegmentDownloaderOptions options)
    : m_options(withDefaultTimers(std::move(options))),
      m_transport(m_options.timers, m_options.storageBudget), m_grants(grantOptionsOf(m_options)),
      m_folder(m_options.downloadRoot, m_options.cacheRevision),
      m_trim(m_options.downloadRoot, m_options.liveCacheBytes)
{}

SegmentDownloader::~SegmentDownloader()
{
    *m_alive = false;
    // The flag is cleared before the tasks are closed, so code that still runs during or after the
    // closing finds the downloader gone.
    m_tasks.close();
}

bool SegmentDownloader::isCloudUrl(const QUrl &url) const
{
    // With no cloud address set, no URL counts as cloud, and the grant steps of both download
    // methods are passed over.
    if (!m_options.cloudBaseUrl)
        return false;
    const auto cloud = strictUrl(*m_options.cloudBaseUrl);
    if (!cloud.isValid() || cloud.host().isEmpty() || !url.isValid())
        return false;
    // The whole origin, not just the host: a box or storage on the cloud's host at another port
    // is no cloud and never gets its grants renewed.
    return originOf(url) == originOf(cloud);
}

// A playlist can name any host, so a segment is fetched only from the origin of its base URL, the
// cloud, a configured storage or the capability cached for its media.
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
    // Only the cached capability is consulted and nothing is renewed here, so this origin is
    // accepted only once a capability is held.
    const auto capability = m_grants.cached(mediaId);
    return capability && origin == originOf(strictUrl(*capability));
}

HttpHeaders SegmentDownloader::requestHeaders(const std::optional<SegmentRequestHeaders> &headers,
                                              const QUrl &url, const std::string &baseUrl) const
{
    // The identity headers go to any origin that is asked. A segment that a box's playlist places
    // on a storage host gets these alone, without the box's session.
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
    return DownloadGrants::manifestGrant(capability);
}

std::string SegmentDownloader::replaceDownloadGrant(const std::string &url,
                                                    const std::string &capability)
{
    return DownloadGrants::replaceDownloadGrant(url, capability);
}

// Rewrites segment references to the names the files are stored under. downloadSegment derives its
// file name with the same stableSegmentFilename, and the two must stay in step or the stored
// playlist would point at files that do not exist.
std::string SegmentDownloader::localizePlaylist(const std::string &text)
{
    std::string localized;
    bool firstLine = true;
    for (const auto view : TextLines(text)) {
        // The separator goes before each line but the first, so none is added after the last.
        if (!firstLine)
            localized += '\n';
        firstLine = false;
        const std::string line(view);
        // The trimmed text serves the tests and the derived name; a line that needs no rewriting
        // is copied with its blanks. The npos test covers blank lines, where there is no first
        // character to cut from.
        const auto first = line.find_first_not_of(" \t\r");
        const auto last = line.find_last_not_of(" \t\r");
        const auto trimmed =
            first == std::string::npos ? std::string{} : line.substr(first, last - first + 1);
        // Lines beginning with '#' fall through to the plain copy, so an address inside a tag is
        // not rewritten.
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

// Parses on the calling thread and holds it up for a long text; parsePlaylistInBackground does the
// same work on a worker.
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

QCoro::Task<bool> SegmentDownloader::recoverAuthorization(std::string mediaId, MediaSource source)
{
    // The grants are not asked for a recorder's media, so a caller gets false at once and should
    // not retry on account of it.
    if (source == MediaSource::Recorder)
        co_return false;
    auto recovering = m_grants.recover(std::move(mediaId));
    const bool recovered = co_await std::move(recovering);
    co_return recovered;
}

// The capability is itself the address of the playlist, and downloadPlaylist uses it in the same
// way. The result is empty when the grants yield none.
QCoro::Task<std::optional<std::string>>
SegmentDownloader::resolveCloudPlaylistUrl(std::string mediaId)
{
    auto renewing = m_grants.resolve(std::move(mediaId));
    auto capability = co_await std::move(renewing);
    co_return capability;
}

// Scales the bound with the duration, raises it to the floor and cuts it at the ceiling last, so
// the ceiling wins if it lies below the floor. Supposing 4000 bytes per millisecond, a 6 s target
// gives 6000 * 4000 = 24,000,000 bytes before the two limits. A duration of zero or less gives the
// whole ceiling.
std::int64_t SegmentDownloader::segmentByteBound(std::chrono::microseconds duration,
                                                 std::int64_t ceiling)
{
    if (duration.count() <= 0)
        return ceiling;
    // In bytes per whole millisecond times the factor; the playlist parser caps durations at
    // 1e9 s, so this product stays far inside 64 bits.
    const auto perMillisecond = assumedPeakBitsPerSecond / 8 / 1000 * segmentSizeFactor;
    // The cast drops fractions: 1500 microseconds count as 1 ms, and 900 count as 0, where the
    // floor takes over.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(duration);
    const auto wanted = std::max(segmentBytesFloor, milliseconds.count() * perMillisecond);
    return std::min(wanted, ceiling);
}

// Returns the size of the stored file. Up to the rename the bytes live under a temporary name;
// when the download ends before that, the file is removed and, while the downloader lives, its
// bytes go back to the budget.
QCoro::Task<Result<std::int64_t>> SegmentDownloader::downloadSegment(
    std::shared_ptr<SegmentRequestCancellation> cancellation, std::string formatType,
    std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    std::function<void()> onProgress, std::string baseUrl, std::string segment,
    std::chrono::microseconds targetDuration)
{
    // The copy lives in the coroutine's frame, so it can still be read once the downloader has
    // been destroyed.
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
        // Only a cloud URL that already carries a grant gets the cached one put in its place,
        // since the grant written in a playlist may be older than the one held now.
        if (DownloadGrants::urlGrant(parsed) && isCloudUrl(parsed)) {
            if (const auto capability = m_grants.cached(mediaId))
                url = replaceDownloadGrant(url, *capability);
        }

        const auto dir = m_folder.formatFolder(formatType, mediaId);
        if (!dir)
            co_return dir.failure();
        const auto finalPath = SafePath::join(*dir, {name});
        if (!finalPath)
            co_return finalPath.failure();
        // The counter keeps two downloads of the same segment apart even when they start within
        // the same microsecond.
        const auto temporary =
            fs::path(finalPath->string() + ".tmp-" + std::to_string(microsSinceEpoch()) + "-" +
                     std::to_string(m_tempCounter++));
        named = temporary;

        // Shared with the transfer, which records in it the bytes written and its own reason for
        // stopping. Without a target duration the bound is the floor, not the ceiling that
        // segmentByteBound would return.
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
            m_transport.releaseBudget(*limit);
        };
        const auto sent = requestHeaders(headers, strictUrl(url), baseUrl);
        auto transferring =
            m_transport.streamTo(url, temporary, sent, cancellation, onProgress, limit);
        auto failed = co_await std::move(transferring);
        // The transport went away with the downloader, so only the file is removed; `discard`
        // would reach through `this`.
        if (!*alive) {
            removeFileQuietly(temporary);
            co_return Failure::cancelled("The downloader is gone");
        }
        // A refusal by the cloud is retried once with a renewed grant, but not when the transfer
        // was stopped by its own limit. The refused grant is passed along, so that renewExpired
        // knows which one failed. If the second try is refused too, the error goes on to
        // segmentFailure.
        if (failed && !limit->stopped && DownloadTransport::isRejection(*failed) &&
            isCloudUrl(strictUrl(url))) {
            auto renewing =
                m_grants.renewExpired(mediaId, DownloadGrants::urlGrant(strictUrl(url)));
            const auto renewed = co_await std::move(renewing);
            if (!*alive) {
                removeFileQuietly(temporary);
                co_return Failure::cancelled("The downloader is gone");
            }
            if (renewed) {
                url = replaceDownloadGrant(url, *renewed);
                // Puts `written` back to zero, or the second body would be measured with the first
                // answer's bytes still counted against the bound and the budget.
                m_transport.releaseBudget(*limit);
                auto again =
                    m_transport.streamTo(url, temporary, sent, cancellation, onProgress, limit);
                failed = co_await std::move(again);
                if (!*alive) {
                    removeFileQuietly(temporary);
                    co_return Failure::cancelled("The downloader is gone");
                }
            }
        }
        // Tested before `failed`, because the sink can only answer the client with false, while
        // the actual reason is kept in the limit.
        if (limit->stopped) {
            discard();
            m_log.info("Segment " + segment + " of " + mediaId +
                       " stopped: " + limit->stopped->messageOrKind());
            Failure stopped = *limit->stopped;
            co_return stopped;
        }
        if (failed) {
            discard();
            co_return m_transport.segmentFailure(*failed, segment, mediaId);
        }
        // A successful HTTP answer may still hold an error page. The check runs on the temporary
        // file, so content that fails it does not reach the final name.
        if (!isLikelyMpegTsSegment(temporary)) {
            discard();
            co_return Failure::decoding("Downloaded segment failed MPEG-TS integrity check")
                .withSupportData({{"mediaId", mediaId}, {"segment", segment}});
        }
        std::error_code error;
        // Puts the complete file under its name in one step, so a reader does not meet a segment
        // that is still growing.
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
        // The bytes stay counted on success, since the file now occupies the disk; a later budget
        // reading measures them and restarts the count.
        m_folder.markChanged("segment-written", mediaId);
        // Trimming runs as a task of its own, so the caller has the size without waiting for it;
        // the destructor closes these tasks.
        m_tasks.start(m_trim.maybeEnforce());
        co_return static_cast<std::int64_t>(size);
    } catch (const std::exception &error) {
        // Removing the file needs only its path and is done in any case, while the budget is a
        // member's and is touched only when the downloader is alive. Both come before the rethrow,
        // so a programming error cleans up too.
        if (named)
            removeFileQuietly(*named);
        if (budgeted && *alive)
            m_transport.releaseBudget(*budgeted);
        if (isProgrammingError(error))
            throw;
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        m_log.error("Unexpected error downloading segment " + segment, ErrorInfo(error));
        co_return Failure::unknown(error.what());
    }
}

// An empty optional means that there is no server or that it gave no answer for this segment,
// which leaves the caller free to fetch it another way. Otherwise the inner result holds the byte
// count or a failure.
QCoro::Task<std::optional<Result<std::int64_t>>> SegmentDownloader::downloadRegisteredSegment(
    std::shared_ptr<SegmentRequestCancellation> cancellation, std::string mediaId,
    std::function<void()> onProgress, std::string baseUrl, std::string segment, MediaSource source)
{
    auto server = m_options.mediaServer ? m_options.mediaServer() : nullptr;
    if (!server)
        co_return std::nullopt;
    auto alive = m_alive;
    const auto kept = segmentUrl(baseUrl, segment);
    // Carries the caller's cancellation over to the server's request. The callback holds the token
    // weakly, so a registration does not keep it alive.
    auto bridge = std::make_shared<HttpCancelToken>();
    std::optional<int> cancelId;
    if (cancellation)
        cancelId = cancellation->onCancel([weak = std::weak_ptr(bridge)] {
            if (auto live = weak.lock())
                live->cancel();
        });
    // The address is worked out when the server asks for it, so a cloud grant is resolved at that
    // moment and not when the download was requested.
    V2DownloadSourceUri sourceUri = [this, alive, source, mediaId,
                                     kept]() -> QCoro::Task<std::optional<QUrl>> {
        return authorizedSegmentUrl(alive, source, mediaId, kept);
    };
    auto fetching = server->downloadRegisteredSegment(
        bridge, std::move(onProgress), std::move(sourceUri), segment,
        source == MediaSource::Server ? SourceKind::Cloud : SourceKind::Recorder, mediaId);
    // Only parameters and locals are used after this wait, so the alive flag needs no test here.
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
    // The flag is tested before the grants are used and again after the wait, since the downloader
    // may go in between. Without a capability no address is given, rather than one with an old
    // grant. Other sources skip this step.
    if (source == MediaSource::Server) {
        if (!*alive)
            co_return std::nullopt;
        auto renewing = m_grants.resolve(mediaId);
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

// Returns the body as it was fetched, with the source's own segment references; the localised text
// goes only into the stored files.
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
        // Decided from the address built on the base URL and kept, because `url` may be replaced
        // by a capability below.
        const bool cloud = isCloudUrl(strictUrl(url));
        if (cloud) {
            auto renewing = m_grants.resolve(mediaId);
            const auto capability = co_await std::move(renewing);
            if (!*alive)
                co_return Failure::cancelled("The downloader is gone");
            // Without a capability the plain address is still tried, and a refusal then leads to
            // the retry below.
            if (capability)
                url = *capability;
        }
        const auto dir = m_folder.formatFolder(formatType, mediaId);
        if (!dir)
            co_return dir.failure();

        // Built from the final address: when a capability leads to another origin than the base,
        // the source's own headers stay behind.
        const auto sent = requestHeaders(headers, strictUrl(url), baseUrl);
        auto fetching = m_transport.fetchPlaylistBody(url, sent);
        auto fetched = co_await std::move(fetching);
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        if (auto *failed = std::get_if<HttpError>(&fetched);
            failed && cloud && DownloadTransport::isRejection(*failed)) {
            // The cached capability is dropped first, otherwise resolving could hand back the one
            // that was just refused.
            m_grants.forget(mediaId);
            auto renewing = m_grants.resolve(mediaId);
            const auto capability = co_await std::move(renewing);
            if (!*alive)
                co_return Failure::cancelled("The downloader is gone");
            if (capability) {
                // The headers are worked out anew, as the new capability may have another origin
                // than the first.
                auto again = m_transport.fetchPlaylistBody(
                    *capability, requestHeaders(headers, strictUrl(*capability), baseUrl));
                fetched = co_await std::move(again);
                if (!*alive)
                    co_return Failure::cancelled("The downloader is gone");
            }
        }
        // When no new capability could be had, `fetched` still holds the first refusal, and that
        // is what gets reported.
        if (const auto *failed = std::get_if<HttpError>(&fetched))
            co_return m_transport.playlistFailure(*failed, remoteFilename, mediaId);
        const auto body = std::get<QByteArray>(fetched).toStdString();
        // A successful answer without content is a failure here, so it cannot overwrite a stored
        // playlist.
        if (body.empty())
            co_return Failure::network("Empty playlist response");
        // Parsing, localising and the look at the kept copy take long for a long playlist: off the
        // main thread, where the player's requests are answered meanwhile.
        std::optional<fs::path> kept;
        if (saveAsFilename)
            if (auto existing = SafePath::join(*dir, {*saveAsFilename}))
                kept = *existing;
        // The worker gets its own copies of the body and the path and touches no member, so it can
        // run on if the downloader goes away.
        QFuture<PreparedPlaylist> preparing =
            QtConcurrent::run([body, kept]() { return preparePlaylist(body, kept); });
        const PreparedPlaylist prepared = co_await preparing;
        if (!*alive)
            co_return Failure::cancelled("The downloader is gone");
        // No playlist has been written up to this point, so a refused one leaves the stored copies
        // as they were.
        if (!prepared.parsed) {
            m_log.warning("Playlist " + remoteFilename + " of " + mediaId + " refused",
                          prepared.parsed.failure());
            co_return prepared.parsed.failure();
        }
        const auto &localized = prepared.localized;
        // A source's playlist under the canonical name must not bypass the shrink guard below.
        if (remoteFilename != canonicalPlaylist) {
            auto written = MediaDownloadFolder::writeAtomically(*dir, remoteFilename, localized);
            if (!written)
                co_return written.failure();
        }
        // A source's playlist that bears the canonical name was skipped above and is stored only
        // if the caller asks for a copy here.
        if (saveAsFilename) {
            // Keeping the longer copy is not an error: the method still succeeds and returns the
            // fetched body.
            if (prepared.wouldShrink) {
                m_log.info("Keeping the longer " + *saveAsFilename + " of " + mediaId +
                           "; the fetched open playlist lists fewer segments");
            } else {
                auto written =
                    MediaDownloadFolder::writeAtomically(*dir, *saveAsFilename, localized);
                if (!written)
                    co_return written.failure();
            }
        }
        // One mark stands for both writes, and it comes after them so that whoever reacts to it
        // finds the new files.
        m_folder.markChanged("playlist-written", mediaId);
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
    return m_folder.readPlaylist(formatType, mediaId, fileName);
}

Result<void> SegmentDownloader::writeLocalPlaylist(const std::string &content,
                                                   const std::string &fileName,
                                                   const std::string &formatType,
                                                   const std::string &mediaId)
{
    (void)fileName; // Only the canonical playlist is ever written here.
    return m_folder.writeOfflinePlaylist(content, formatType, mediaId);
}

Result<void> SegmentDownloader::deleteLocalPlaylist(const std::string &formatType,
                                                    const std::string &mediaId,
                                                    const std::string &fileName)
{
    (void)fileName; // Only the canonical playlist is ever deleted here.
    return m_folder.deleteOfflinePlaylist(formatType, mediaId);
}

Result<void> SegmentDownloader::deleteAllMedia()
{
    // The renewals are cleared first and stay cleared even if deleting the folder then fails.
    m_grants.clearRenewals();
    return m_folder.deleteAll();
}

Result<void> SegmentDownloader::deleteMediaDirectory(const std::string &mediaId)
{
    // The grants are left alone here, unlike in deleteAllMedia.
    return m_folder.deleteMedia(mediaId);
}

Result<void> SegmentDownloader::deleteV2TrackData(const std::string &trackId)
{
    return m_folder.deleteV2Track(trackId);
}

} // namespace zavro
