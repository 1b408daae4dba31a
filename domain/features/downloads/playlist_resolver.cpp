/*
 * Finds the playlist of a media, works out which segments are still to be downloaded and fills the
 * session state and its queue with them. `addMedia` starts or joins one resolution per media;
 * under the playlist's fetch lock that resolution chooses between the copy on disk and a fetched
 * one. Fetches pass through a table of size refusals, which holds back a source until its wait is
 * over. For segments taken from the server, `segmentReference` looks up URLs in a map filled from
 * the cloud playlist. After awaits, the shared `alive` token tells whether the members may still
 * be used.
 */
#include "domain/features/downloads/playlist_resolver.h"

#include "core/async/shared_outcome.h"
#include "core/format/hls_tags.h"
#include "core/format/text_lines.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/jittered_backoff.h"
#include "domain/features/downloads/live_playlist_refresh.h"
#include "domain/features/downloads/playlist_fetch_lock.h"
#include "domain/features/downloads/source_fallback.h"

#include <QUrl>

#include <algorithm>
#include <string_view>

namespace zavro {

namespace {

constexpr auto canonicalPlaylist = PlaylistResolver::canonicalPlaylist;
// Tried in this order after the canonical name; the first that can be read and parsed is used.
const char *const legacyPlaylists[] = {"stream.m3u8", "video.m3u8", "live.m3u8"};

// The set makes the list sorted and free of duplicates; an empty set gives an empty text.
std::string joined(const std::set<std::string> &names)
{
    std::string text;
    for (const auto &name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

} // namespace

PlaylistResolver::PlaylistResolver(const SessionDownloadDependencies &deps,
                                   const DownloadSourceReachability &sources,
                                   SourceFallback &fallback, LivePlaylistRefresh &liveRefresh,
                                   TaskSet &tasks, std::shared_ptr<bool> alive)
    : m_deps(deps), m_sources(sources), m_fallback(fallback), m_liveRefresh(liveRefresh),
      m_tasks(tasks), m_alive(std::move(alive))
{}

// Takes the last part of the URL's path, so a query is left out: `/a/show.m3u8?x=1` gives
// `show.m3u8`. A path ending in a slash, a name without the suffix, or the two names singled out
// below give `stream.m3u8`.
std::string PlaylistResolver::remotePlaylistFilenameFor(const RemoteUrl &source)
{
    const QUrl url(QString::fromStdString(source.url));
    const auto path = url.path().toStdString();
    const auto slash = path.rfind('/');
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The size must be above 5 because a bare `.m3u8` has a suffix but no name.
    const bool m3u8 = name.size() > 5 && name.compare(name.size() - 5, 5, ".m3u8") == 0;
    if (!m3u8 || name == "vod.m3u8" || name == "live.m3u8")
        return "stream.m3u8";
    return name;
}

// Recognises a short playlist that starts in the middle of a recording: at most 30 segments and a
// media sequence above 0. Such a playlist may carry an end tag and still lack the beginning, so
// `resolvePlaylistLocked` does not take it as final.
bool PlaylistResolver::looksLikeBoundedLegacyManifest(const PlaylistParseResult &playlist)
{
    if (playlist.segments.size() > 30)
        return false;
    const auto &text = playlist.content;
    constexpr std::string_view tag = hlsMediaSequenceTag;
    for (auto line : TextLines(text)) {
        // A carriage return left from CRLF line ends would otherwise count as a non-digit and hide
        // the tag's value.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, tag.size()) != tag)
            continue;
        const auto digits = line.substr(tag.size());
        // A value that is empty or not purely digits is passed over, and a later tag line can
        // still decide. `0` or `000` gives false, `007` gives true.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        // More digits than any count needs still mean "above 0".
        return digits.find_first_not_of('0') != std::string_view::npos;
    }
    return false;
}

// Returns whether a source of the media can be reached, not whether its playlist was resolved. A
// media that is already in `segmentsByMedia` is answered from the state without a new resolution.
QCoro::Task<bool> PlaylistResolver::addMedia(ActiveDownloadStatePtr state, Media media)
{
    if (const auto resolved = state->remoteUrlsByMedia.find(media.uuid);
        state->segmentsByMedia.count(media.uuid))
        co_return resolved != state->remoteUrlsByMedia.end() &&
            m_sources.isAnySourceAvailable(resolved->second);
    // Callers that arrive while a resolution runs share its job, so the segments are not queued
    // twice.
    auto job = state->mediaResolutions[media.uuid];
    if (!job) {
        job = std::make_shared<Job>();
        // The job is stored before the run starts because a QCoro task runs at once up to its
        // first suspension. Stored afterwards, a run that finished straight away would leave its
        // finished job in the map.
        state->mediaResolutions[media.uuid] = job;
        m_tasks.start(runResolution(m_alive, state, media, job));
    }
    auto waiting = Job::wait(job);
    const bool reachable = co_await std::move(waiting);
    co_return reachable;
}

QCoro::Task<void> PlaylistResolver::runResolution(std::shared_ptr<bool> alive,
                                                  ActiveDownloadStatePtr state, Media media,
                                                  std::shared_ptr<Job> job)
{
    // Copied first, since `media` is moved away in the next step and the id is needed for the
    // cleanup.
    const auto mediaId = media.uuid;
    try {
        auto resolving = resolveAndQueueMedia(state, std::move(media));
        const bool reachable = co_await std::move(resolving);
        job->complete(reachable);
    } catch (...) {
        // The exception is handed to the waiters, who would otherwise wait for an outcome that
        // does not come.
        job->fail(std::current_exception());
    }
    if (!*alive)
        co_return;
    // Removing the entry lets a later `addMedia` try an unresolved media again. The comparison
    // protects a newer job stored under the same id.
    if (const auto it = state->mediaResolutions.find(mediaId);
        it != state->mediaResolutions.end() && it->second == job)
        state->mediaResolutions.erase(it);
}

// The media must have a format, which is read without a check. The result is the reachability seen
// before the playlist is fetched, and it stays the same whether the resolution succeeds or fails.
QCoro::Task<bool> PlaylistResolver::resolveAndQueueMedia(ActiveDownloadStatePtr state, Media media)
{
    auto alive = m_alive;
    const auto uuid = media.uuid;
    const auto format = *media.format;
    auto withCloud = withCloudSource(uuid, format.remoteUrls);
    const auto sources = co_await std::move(withCloud);
    if (!*alive)
        co_return false;
    const bool anyConnected = m_sources.isAnySourceAvailable(sources);
    std::set<std::string> kinds;
    for (const auto &source : sources)
        kinds.insert(mediaSourceName(source.source));
    m_log.info("Resolving playlist for " + uuid + ": format=" + format.type +
               ", remoteSourceTypes=" + joined(kinds) + ", filename=" + canonicalPlaylist +
               ", recorderConnected=" + (m_sources.recorderConnected() ? "true" : "false") +
               ", serverSourceReachable=" + (m_sources.serverSourceReachable() ? "true" : "false"));

    const std::optional<SegmentRequestHeaders> headers = format.httpHeaders;
    std::function<QCoro::Task<Result<PlaylistParseResult>>()> action = [this, type = format.type,
                                                                        headers, uuid, sources] {
        return resolvePlaylistLocked(type, headers, uuid, sources);
    };
    auto resolving =
        withPlaylistFetchLock<Result<PlaylistParseResult>>(uuid, format.type, std::move(action));
    const auto playlist = co_await std::move(resolving);
    if (!*alive || state->retired)
        co_return anyConnected;
    if (!playlist) {
        const auto &failure = playlist.failure();
        m_log.failure("Failed to resolve playlist for " + uuid + ": " + failure.messageOrKind(),
                      failure.isExpected());
        // The whole media is kept so that it can be resolved again later; a size refusal is also
        // recorded on its own, apart from other failures.
        state->unresolvedMedia[uuid] = media;
        if (isPlaylistRefusedForSize(failure))
            state->refusedPlaylistByMedia.insert_or_assign(uuid, failure);
        co_return anyConnected;
    }
    m_log.info("Resolved " + uuid + ": segments=" + std::to_string(playlist->segments.size()) +
               ", hasEndTag=" + (playlist->hasEndTag ? "true" : "false"));
    state->unresolvedMedia.erase(uuid);
    state->refusedPlaylistByMedia.erase(uuid);

    // A failed look at the disk counts as nothing on it.
    auto readingNames = m_deps.statusService->getDownloadedSegmentFilenames(format.type, uuid);
    auto names = co_await std::move(readingNames);
    if (!*alive)
        co_return anyConnected;
    auto readingInvalid = m_deps.statusService->getInvalidSegmentFilenames(format.type, uuid);
    auto invalidNames = co_await std::move(readingInvalid);
    if (!*alive)
        co_return anyConnected;
    auto readingBytes = m_deps.statusService->getDownloadedBytes(format.type, uuid);
    auto bytes = co_await std::move(readingBytes);
    if (!*alive || state->retired)
        co_return anyConnected;
    std::set<std::string> downloaded = names ? *names : std::set<std::string>{};
    // Limited to names the playlist lists, so a damaged file that no longer belongs to it is not
    // reported as invalid.
    std::set<std::string> invalid;
    if (invalidNames)
        for (const auto &segment : playlist->segments)
            if (invalidNames->count(segment.filename))
                invalid.insert(segment.filename);
    // Damaged files count as downloaded on disk, so they are taken out here to be fetched again.
    // With a, b and c listed, a and b on disk and b damaged, b and c are queued.
    for (const auto &name : invalid)
        downloaded.erase(name);

    // There is no await from here to the end, so other main thread code sees either none of these
    // entries or all of them. `addMedia` relies on that when it treats a filled `segmentsByMedia`
    // as resolved.
    state->invalidByMedia[uuid] = invalid;
    state->bytesByMedia[uuid] = bytes ? *bytes : 0;
    state->segmentsByMedia[uuid] = playlist->segments;
    state->formatByMedia[uuid] = format.type;
    state->remoteUrlsByMedia[uuid] = sources;
    state->headersByMedia[uuid] = headers;
    state->deliveredByMedia[uuid] = downloaded;
    state->lastPlaylistTextByMedia[uuid] = playlist->content;
    state->targetDurationByMedia[uuid] = playlist->targetDuration;
    state->manifestFinalByMedia[uuid] = playlist->hasEndTag;
    state->legacyManifestByMedia[uuid] = looksLikeBoundedLegacyManifest(*playlist);
    for (const auto &segment : playlist->segments)
        if (!downloaded.count(segment.filename))
            state->enqueue({uuid, segment});
    // Comes after the maps are filled, because the refresh takes its first wait from the number of
    // segments and later reads the format, headers and sources.
    if (!playlist->hasEndTag)
        m_liveRefresh.startLiveRefresh(state, uuid);
    co_return anyConnected;
}

// Adds the cloud URL of the media to its sources. If the server cannot be reached or gives no URL,
// the list comes back as it was.
QCoro::Task<std::vector<RemoteUrl>>
PlaylistResolver::withCloudSource(std::string mediaId, std::vector<RemoteUrl> sources)
{
    auto alive = m_alive;
    if (!m_sources.serverSourceReachable())
        co_return sources;
    auto resolving = m_deps.downloader.resolveCloudPlaylistUrl(mediaId);
    const auto url = co_await std::move(resolving);
    if (!*alive || !url)
        co_return sources;
    m_log.info("Resolved cloud download source for " + mediaId);
    const RemoteUrl granted{*url, MediaSource::Server};
    const auto server = std::find_if(sources.begin(), sources.end(), [](const RemoteUrl &s) {
        return s.source == MediaSource::Server;
    });
    // An existing server entry is replaced in its place, which keeps the order of the sources;
    // without one the new source goes last.
    if (server == sources.end())
        sources.push_back(granted);
    else
        *server = granted;
    co_return sources;
}

// The locking way to read the local playlist. Code that already holds this playlist's lock must
// call `readCanonicalPlaylistLocked` instead, since the lock would make it wait for itself.
QCoro::Task<std::optional<std::string>>
PlaylistResolver::readLocalPlaylist(std::string formatType, std::string mediaId, bool promoteLegacy)
{
    // This lambda is a coroutine that reads its captures after it has started, so the closure must
    // outlive it; `withPlaylistFetchLock` keeps the function in its own frame until the action is
    // done.
    std::function<QCoro::Task<std::optional<std::string>>()> action =
        [this, formatType, mediaId, promoteLegacy]() -> QCoro::Task<std::optional<std::string>> {
        std::optional<std::string> text =
            readCanonicalPlaylistLocked(formatType, mediaId, promoteLegacy);
        co_return text;
    };
    auto reading =
        withPlaylistFetchLock<std::optional<std::string>>(mediaId, formatType, std::move(action));
    auto text = co_await std::move(reading);
    co_return text;
}

// The caller holds the playlist's lock, as a promotion writes the canonical file. Text is returned
// once it parses; a canonical playlist that does not parse falls through to the legacy names.
std::optional<std::string>
PlaylistResolver::readCanonicalPlaylistLocked(const std::string &formatType,
                                              const std::string &mediaId, bool promoteLegacy)
{
    auto &downloader = m_deps.downloader;
    if (const auto text = downloader.readLocalPlaylist(formatType, mediaId, canonicalPlaylist)) {
        if (downloader.parsePlaylistContent(*text))
            return text;
        m_log.warning("Ignoring invalid canonical playlist for " + mediaId);
    }
    for (const auto *name : legacyPlaylists) {
        const auto text = downloader.readLocalPlaylist(formatType, mediaId, name);
        if (!text)
            continue;
        if (!downloader.parsePlaylistContent(*text)) {
            m_log.warning(std::string("Ignoring invalid legacy playlist ") + name + " for " +
                          mediaId);
            continue;
        }
        if (promoteLegacy) {
            // A failed write costs no more than a warning: the text is valid and is still
            // returned.
            if (const auto written =
                    downloader.writeLocalPlaylist(*text, canonicalPlaylist, formatType, mediaId);
                !written)
                m_log.warning("Could not promote the legacy playlist of " + mediaId);
            else
                m_log.info(std::string("Promoted legacy playlist ") + name + " to " +
                           canonicalPlaylist + " for " + mediaId);
        }
        return text;
    }
    return std::nullopt;
}

QCoro::Task<Result<std::string>>
PlaylistResolver::fetchPlaylist(std::string formatType,
                                std::optional<SegmentRequestHeaders> headers, std::string mediaId,
                                std::vector<RemoteUrl> sources, std::optional<std::string> saveAs)
{
    // Left out before the fallback, which would take a held refusal for an answer of the source.
    std::vector<RemoteUrl> asked;
    std::optional<Failure> refused;
    for (auto &source : sources) {
        if (auto held = heldPlaylistRefusal(mediaId, formatType, source.source)) {
            // The first refusal is kept as the answer for the case that no other source can be
            // asked.
            if (!refused)
                refused = std::move(held);
            continue;
        }
        asked.push_back(std::move(source));
    }
    // Returning the refusal here tells the caller that the size was the reason, where the fallback
    // would be left with sources it cannot reach. Without a held refusal the fallback runs even if
    // nothing is reachable.
    if (refused && !m_sources.isAnySourceAvailable(asked)) {
        Failure refusal = *refused;
        co_return refusal;
    }
    SourceFallback::SourceRequest<std::string> request = [this, formatType, headers, mediaId,
                                                          saveAs](const RemoteUrl &source) {
        return fetchPlaylistFrom(formatType, headers, mediaId, source, saveAs);
    };
    auto fetching =
        m_fallback.downloadWithUrlFallback<std::string>(std::move(asked), std::move(request));
    auto text = co_await std::move(fetching);
    co_return text;
}

QCoro::Task<Result<std::string>> PlaylistResolver::fetchPlaylistFrom(
    std::string formatType, std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    RemoteUrl source, std::optional<std::string> saveAs)
{
    auto alive = m_alive;
    // Checked here as well because `runCloudManifest` calls this method directly, without the
    // filter in `fetchPlaylist`.
    if (auto held = heldPlaylistRefusal(mediaId, formatType, source.source)) {
        Failure refusal = *held;
        co_return refusal;
    }
    auto fetching = m_deps.downloader.downloadPlaylist(formatType, std::move(headers), mediaId,
                                                       remotePlaylistFilenameFor(source),
                                                       source.rootUrl(), std::move(saveAs));
    auto text = co_await std::move(fetching);
    // The answer updates the refusal table, a member, so this is skipped once the engine is gone.
    if (*alive)
        notePlaylistAnswer(mediaId, formatType, source.source, text);
    co_return text;
}

std::optional<Failure> PlaylistResolver::heldPlaylistRefusal(const std::string &mediaId,
                                                             const std::string &formatType,
                                                             MediaSource source) const
{
    const auto found = m_playlistRefusals.find({MediaFormatKey::of(mediaId, formatType), source});
    // At exactly `retryAt` the source may be asked again. The expired entry stays in the table, so
    // that a further refusal goes on counting from it.
    if (found == m_playlistRefusals.end() || m_deps.clock() >= found->second.retryAt)
        return std::nullopt;
    return found->second.failure;
}

// Success forgets the refusals of this source, a size refusal lengthens its wait, and any other
// failure leaves the entry and its count untouched.
void PlaylistResolver::notePlaylistAnswer(const std::string &mediaId, const std::string &formatType,
                                          MediaSource source, const Result<std::string> &answer)
{
    PlaylistSourceKey key{MediaFormatKey::of(mediaId, formatType), source};
    if (answer) {
        m_playlistRefusals.erase(key);
        return;
    }
    if (!isPlaylistRefusedForSize(answer.failure()))
        return;
    const auto found = m_playlistRefusals.find(key);
    // The count is the attempt number of the back-off. With a base of 60 s, say, and a cap well
    // above it, the third refusal grows the wait to 240 s, and the jitter picks between 120 s and
    // 240 s.
    const int refusals = found == m_playlistRefusals.end() ? 1 : found->second.refusals + 1;
    const auto wait =
        jitteredBackoff(m_deps.timing.refusedPlaylistRetry, m_deps.timing.refusedPlaylistRetryCap,
                        m_refusalRandom, refusals);
    m_playlistRefusals.insert_or_assign(
        std::move(key), PlaylistRefusal{answer.failure(), refusals, m_deps.clock() + wait});
    m_log.info(std::string("The ") + mediaSourceName(source) + " playlist of " + mediaId +
               " was refused for its size; asked again in " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
               " s or when the user starts the download");
}

void PlaylistResolver::forgetPlaylistRefusals()
{
    if (m_playlistRefusals.empty())
        return;
    m_log.info("Asking " + std::to_string(m_playlistRefusals.size()) +
               " playlist(s) refused for their size again: the user asked for a download");
    // This drops the counts along with the waits, so the next refusal starts again at the first
    // step of the back-off.
    m_playlistRefusals.clear();
}

// Chooses the playlist to work with while the caller holds its lock. A complete local copy wins
// without a fetch, offline any readable local copy will do, and otherwise the fetched playlist is
// weighed against the local one.
QCoro::Task<Result<PlaylistParseResult>>
PlaylistResolver::resolvePlaylistLocked(std::string formatType,
                                        std::optional<SegmentRequestHeaders> headers,
                                        std::string mediaId, std::vector<RemoteUrl> sources)
{
    auto alive = m_alive;
    auto &downloader = m_deps.downloader;
    // Decided once, before the first await, so the choices below all go by the same answer.
    const bool connected = m_sources.isAnySourceAvailable(sources);
    std::optional<PlaylistParseResult> local;
    if (const auto text = readCanonicalPlaylistLocked(formatType, mediaId)) {
        auto parsing = downloader.parsePlaylistInBackground(*text);
        auto parsed = co_await std::move(parsing);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        if (parsed) {
            if (parsed->hasEndTag && !looksLikeBoundedLegacyManifest(*parsed)) {
                m_log.info("Using canonical cached playlist for " + mediaId + " (final)");
                co_return *parsed;
            }
            if (!connected) {
                m_log.info("Using open canonical snapshot for " + mediaId + " while offline");
                co_return *parsed;
            }
            // An open or bounded copy is kept in reserve while the sources are asked for a newer
            // one.
            local = *parsed;
        } else {
            m_log.warning("Canonical playlist parse failed for " + mediaId + ", deleting");
            if (auto removed =
                    downloader.deleteLocalPlaylist(formatType, mediaId, canonicalPlaylist);
                !removed)
                m_log.warning("Could not delete the damaged playlist of " + mediaId + ": " +
                              removed.failure().messageOrKind());
            // With the canonical file deleted, this second read can reach a legacy playlist that
            // the damaged file had hidden.
            if (const auto again = readCanonicalPlaylistLocked(formatType, mediaId))
                if (auto reparsed = downloader.parsePlaylistContent(*again))
                    local = *reparsed;
        }
    }
    // Applies to a copy found by the second read; the first one has already returned in these
    // cases.
    if (local && ((local->hasEndTag && !looksLikeBoundedLegacyManifest(*local)) || !connected))
        co_return *local;

    auto fetching =
        fetchPlaylist(formatType, headers, mediaId, sources, std::string{canonicalPlaylist});
    const auto text = co_await std::move(fetching);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    if (!text) {
        // An older local copy still lets the download go on when the fetch fails.
        if (local)
            co_return *local;
        co_return text.failure();
    }
    auto parsingFetched = downloader.parsePlaylistInBackground(*text);
    auto fetched = co_await std::move(parsingFetched);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    if (!fetched) {
        m_log.error("Failed to parse downloaded playlist for " + mediaId);
        // The fetch was given the canonical name to save under, so text that does not parse is
        // removed there before a later resolution reads it.
        if (auto removed = downloader.deleteLocalPlaylist(formatType, mediaId, canonicalPlaylist);
            !removed)
            m_log.warning("Could not delete the damaged playlist of " + mediaId + ": " +
                          removed.failure().messageOrKind());
        co_return fetched.failure();
    }
    // With 95 segments on disk, an open playlist of 80 loses to the local one. At equal length, or
    // with an end tag, the fetched one is used.
    if (local && !fetched->hasEndTag && fetched->segments.size() < local->segments.size()) {
        m_log.info("Keeping the longer local snapshot of " + mediaId);
        co_return *local;
    }
    co_return *fetched;
}

// Callers asking for the same media at once share one fetch, made with the source of the first of
// them.
QCoro::Task<Result<PlaylistParseResult>>
PlaylistResolver::cloudManifest(ActiveDownloadStatePtr state, std::string mediaId, RemoteUrl source)
{
    auto job = state->cloudManifestJobs[mediaId];
    if (!job) {
        job = std::make_shared<SharedOutcome<Result<PlaylistParseResult>>>();
        state->cloudManifestJobs[mediaId] = job;
        m_tasks.start(runCloudManifest(m_alive, state, mediaId, source, job));
    }
    auto waiting = SharedOutcome<Result<PlaylistParseResult>>::wait(job);
    auto manifest = co_await std::move(waiting);
    co_return manifest;
}

QCoro::Task<void>
PlaylistResolver::runCloudManifest(std::shared_ptr<bool> alive, ActiveDownloadStatePtr state,
                                   std::string mediaId, RemoteUrl source,
                                   std::shared_ptr<SharedOutcome<Result<PlaylistParseResult>>> job)
{
    const auto format =
        state->formatByMedia.count(mediaId) ? state->formatByMedia.at(mediaId) : std::string{};
    std::optional<SegmentRequestHeaders> headers;
    if (const auto found = state->headersByMedia.find(mediaId);
        found != state->headersByMedia.end())
        headers = found->second;
    std::function<QCoro::Task<Result<std::string>>()> action = [this, format, headers, mediaId,
                                                                source] {
        // Passing no name to save under sets this fetch apart from the local canonical playlist.
        // It asks the given source alone, without the fallback.
        return fetchPlaylistFrom(format, headers, mediaId, source, std::nullopt);
    };
    // This answer stands if the engine goes away while the fetch is waiting, so the job can be
    // completed in that case too.
    Result<PlaylistParseResult> answer = Failure::cancelled("The download engine is gone");
    try {
        auto fetching =
            withPlaylistFetchLock<Result<std::string>>(mediaId, format, std::move(action));
        const auto text = co_await std::move(fetching);
        if (*alive) {
            if (!text) {
                answer = text.failure();
            } else {
                auto parsing = m_deps.downloader.parsePlaylistInBackground(*text);
                auto parsed = co_await std::move(parsing);
                if (*alive && parsed) {
                    std::map<std::string, std::string> urls;
                    for (const auto &segment : parsed->segments)
                        if (segment.remoteUrl)
                            urls[segment.filename] = *segment.remoteUrl;
                    m_log.info("Took the segment URLs of " + mediaId +
                               " from its cloud manifest (" + std::to_string(urls.size()) +
                               " segments)");
                    // Stored before the job completes, so the waiters find the map when they wake.
                    // An empty map is stored as well, because `segmentReference` tells it apart
                    // from a missing one.
                    state->cloudSegmentUrlsByMedia[mediaId] = std::move(urls);
                }
                answer = std::move(parsed);
            }
        }
    } catch (const std::exception &error) {
        // Turned into a failure so that the code below still runs; otherwise the waiters would
        // hang and the job would stay in the map.
        answer = Failure::unknown(error.what());
    }
    job->complete(answer);
    if (!*alive)
        co_return;
    // Once the job is removed, a segment that appears later can trigger a fresh fetch.
    if (const auto it = state->cloudManifestJobs.find(mediaId);
        it != state->cloudManifestJobs.end() && it->second == job)
        state->cloudManifestJobs.erase(it);
}

// Gives the absolute URL of a segment if one is known, or else its file name. A URL in the segment
// itself wins over the map, whichever source is asked.
QCoro::Task<Result<std::string>> PlaylistResolver::segmentReference(ActiveDownloadStatePtr state,
                                                                    DownloadQueueItem item,
                                                                    RemoteUrl source)
{
    if (item.segment.remoteUrl) {
        std::string absolute = *item.segment.remoteUrl;
        co_return absolute;
    }
    std::string filename = item.segment.filename;
    if (source.source != MediaSource::Server)
        co_return filename;
    // An empty map means the cloud playlist names its segments relatively: ask by name.
    const auto lookup = [&]() -> std::optional<std::string> {
        const auto urls = state->cloudSegmentUrlsByMedia.find(item.mediaId);
        if (urls == state->cloudSegmentUrlsByMedia.end())
            return std::nullopt;
        if (urls->second.empty())
            return filename;
        const auto url = urls->second.find(filename);
        if (url == urls->second.end())
            return std::nullopt;
        return url->second;
    };
    if (auto known = lookup()) {
        std::string reference = *known;
        co_return reference;
    }
    // A growing recording's cloud copy gains segments: a name missing from the map fetches the
    // cloud playlist again.
    auto fetching = cloudManifest(state, item.mediaId, source);
    auto manifest = co_await std::move(fetching);
    if (!manifest) {
        Failure failure = manifest.failure();
        co_return failure;
    }
    // Looked up afresh, because the map can be stored or replaced during the await.
    const auto urls = state->cloudSegmentUrlsByMedia.find(item.mediaId);
    if (urls == state->cloudSegmentUrlsByMedia.end() || urls->second.empty())
        co_return filename;
    if (const auto url = urls->second.find(filename); url != urls->second.end()) {
        std::string reference = url->second;
        co_return reference;
    }
    const auto text = "Segment " + filename + " is not in the cloud copy";
    // The end tag decides what a missing name means: a closed playlist gains no more segments, so
    // the result is not found, while an open one may list it later and gives a network failure.
    if (manifest->hasEndTag) {
        Failure missing = Failure::notFound(text);
        co_return missing;
    }
    Failure notYet = Failure::network(text + " yet");
    co_return notYet;
}

} // namespace zavro
