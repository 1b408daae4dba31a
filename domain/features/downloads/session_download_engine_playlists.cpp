/*
 * Turns the playlist of a recording into queued segment downloads and follows it while it still
 * grows. A resolution picks between the copy on disk and the remote ones, fills the per-media maps
 * of the download state and queues what is not yet on disk; an open playlist then gets a one-shot
 * timer whose ticks fetch it again and queue the new segments. Work on one playlist is serialized
 * by a process-wide lock, and methods ending in Locked expect their caller to hold it. Sources
 * that refuse a playlist for its size are left out until a growing back-off ends or the user asks
 * again.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/format/hls_tags.h"
#include "core/format/text_lines.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/jittered_backoff.h"

#include <QUrl>

#include <algorithm>
#include <string_view>

namespace zavro {

namespace {

constexpr auto canonicalPlaylist = "playlist-vod.m3u8";
// Tried in this order when the canonical file is missing or does not parse; the first one that
// parses wins.
const char *const legacyPlaylists[] = {"stream.m3u8", "video.m3u8", "live.m3u8"};
constexpr auto liveRefreshFloor = std::chrono::seconds{1};
constexpr auto quietLiveRefreshFloor = std::chrono::seconds{15};
// The quiet floor applies from the fifth unchanged answer on; a changed playlist sets the count
// back to 0.
constexpr int unchangedRefreshesBeforeQuiet = 5;
constexpr std::size_t segmentsPerRefreshSecond = 240;

/// Completion of the last holder of each playlist's lock, shared by every engine of the process:
/// a second engine built while the first still fetches must wait for it too.
using LockTable = std::map<MediaFormatKey, std::shared_ptr<SharedOutcome<bool>>>;
// The map has no mutex of its own, so the engines sharing it must use it from one thread.
LockTable &playlistLocks()
{
    static LockTable table;
    return table;
}

// An entry stays until its last holder releases it, so this is also true while others are still
// waiting for their turn.
bool isPlaylistLocked(const std::string &mediaId, const std::string &formatType)
{
    return playlistLocks().count(MediaFormatKey::of(mediaId, formatType)) > 0;
}

/// Runs `action` once every earlier holder of the playlist's lock is done; holders of one key run
/// in the order they arrived, whichever spelling of the format they use.
template <typename T>
QCoro::Task<T> withPlaylistFetchLock(std::string mediaId, std::string formatType,
                                     std::function<QCoro::Task<T>()> action)
{
    auto &table = playlistLocks();
    // The lock is not re-entrant: an action that asked for the same key again would wait for its
    // own end.
    const auto key = MediaFormatKey::of(mediaId, formatType);
    std::shared_ptr<SharedOutcome<bool>> previous;
    if (const auto it = table.find(key); it != table.end())
        previous = it->second;
    auto mine = std::make_shared<SharedOutcome<bool>>();
    // Entered before the first suspension, so the next arrival queues behind this one. With A, B
    // and C arriving in turn, B waits for A and C waits for B.
    table[key] = mine;
    // Wakes the successor, then removes the entry only if it is still this holder's. If another
    // caller has arrived meanwhile, the entry is theirs, and erasing it would let a newcomer run
    // beside them.
    const auto release = [key, mine] {
        mine->complete(true);
        auto &locks = playlistLocks();
        if (const auto it = locks.find(key); it != locks.end() && it->second == mine)
            locks.erase(it);
    };
    if (previous) {
        auto waiting = SharedOutcome<bool>::wait(previous);
        co_await std::move(waiting);
    }
    // Both ways out release the lock; a holder that left without doing so would block later
    // callers of this key for good.
    try {
        auto acting = action();
        T result = co_await std::move(acting);
        release();
        co_return result;
    } catch (...) {
        release();
        throw;
    }
}

std::string joined(const std::set<std::string> &names)
{
    std::string text;
    for (const auto &name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

} // namespace

// Long playlists are asked for less often, at one second per 240 segments in whole seconds. 100
// segments give 0 s and are lifted to 1 s, 2400 give 10 s, or 15 s once the playlist is quiet, and
// 4800 give 20 s either way.
std::chrono::milliseconds SessionDownloadEngine::liveRefreshDelay(std::size_t segments,
                                                                  int unchangedRefreshes)
{
    const std::chrono::milliseconds base =
        std::chrono::seconds{std::int64_t(segments / segmentsPerRefreshSecond)};
    const std::chrono::milliseconds floor = unchangedRefreshes < unchangedRefreshesBeforeQuiet
                                                ? liveRefreshFloor
                                                : quietLiveRefreshFloor;
    return std::max(base, floor);
}

std::string SessionDownloadEngine::remotePlaylistFilenameFor(const RemoteUrl &source)
{
    const QUrl url(QString::fromStdString(source.url));
    const auto path = url.path().toStdString();
    const auto slash = path.rfind('/');
    const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool m3u8 = name.size() > 5 && name.compare(name.size() - 5, 5, ".m3u8") == 0;
    if (!m3u8 || name == "vod.m3u8" || name == "live.m3u8")
        return "stream.m3u8";
    return name;
}

// Spots a short playlist that starts past the beginning of the recording: at most 30 segments and
// a media sequence above 0. A value of 12 means that 12 earlier segments are no longer listed.
// resolvePlaylistLocked therefore does not take such a copy as final, even with an end tag.
bool SessionDownloadEngine::looksLikeBoundedLegacyManifest(const PlaylistParseResult &playlist)
{
    if (playlist.segments.size() > 30)
        return false;
    const auto &text = playlist.content;
    constexpr std::string_view tag = hlsMediaSequenceTag;
    for (auto line : TextLines(text)) {
        // With CRLF line ends the value would read as 12 plus a carriage return, fail the digit
        // test and be skipped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.substr(0, tag.size()) != tag)
            continue;
        // A tag with an empty or non-numeric value is passed over, so the first well-formed one
        // decides: 007 gives true, 000 gives false.
        const auto digits = line.substr(tag.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            continue;
        // More digits than any count needs still mean "above 0".
        return digits.find_first_not_of('0') != std::string_view::npos;
    }
    return false;
}

// Returns whether a source was available before the playlist was resolved, not whether resolving
// worked; a failed resolution still returns true if a source was there. The media must have a
// format, as it is dereferenced without a test.
QCoro::Task<bool> SessionDownloadEngine::resolveAndQueueMedia(StatePtr state, Media media)
{
    auto alive = m_alive;
    const auto uuid = media.uuid;
    const auto format = *media.format;
    auto withCloud = withCloudSource(uuid, format.remoteUrls);
    const auto sources = co_await std::move(withCloud);
    if (!*alive)
        co_return false;
    // Taken here because this is the value returned, whatever the fetch below does to the
    // connection flags or outages.
    const bool anyConnected = isAnySourceAvailable(sources);
    std::set<std::string> kinds;
    for (const auto &source : sources)
        kinds.insert(mediaSourceName(source.source));
    m_log.info("Resolving playlist for " + uuid + ": format=" + format.type +
               ", remoteSourceTypes=" + joined(kinds) + ", filename=" + canonicalPlaylist +
               ", recorderConnected=" + (m_recorderConnected ? "true" : "false") +
               ", serverSourceReachable=" + (m_serverSourceReachable ? "true" : "false"));

    const std::optional<SegmentRequestHeaders> headers = format.httpHeaders;
    // Captures copies, since the action may have to wait behind earlier holders of the lock before
    // it runs.
    std::function<QCoro::Task<Result<PlaylistParseResult>>()> action = [this, type = format.type,
                                                                        headers, uuid, sources] {
        return resolvePlaylistLocked(type, headers, uuid, sources);
    };
    auto resolving =
        withPlaylistFetchLock<Result<PlaylistParseResult>>(uuid, format.type, std::move(action));
    const auto playlist = co_await std::move(resolving);
    // The state may have been retired during the wait; nothing is written to it from then on.
    if (!*alive || state->retired)
        co_return anyConnected;
    if (!playlist) {
        const auto &failure = playlist.failure();
        m_log.failure("Failed to resolve playlist for " + uuid + ": " +
                          failure.message().value_or(failure.kindName()),
                      failure.isExpected());
        // The media stays listed here until a later resolution succeeds and erases it. A refusal
        // for size is also kept with its failure, apart from the other causes.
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
    // Only names the playlist lists are kept, so an invalid file from elsewhere does not count. If
    // the look for invalid files failed, the set stays empty.
    std::set<std::string> invalid;
    if (invalidNames)
        for (const auto &segment : playlist->segments)
            if (invalidNames->count(segment.filename))
                invalid.insert(segment.filename);
    // An invalid file counts as not downloaded, which puts its segment into the queue again below.
    for (const auto &name : invalid)
        downloaded.erase(name);

    // From here to the live refresh nothing suspends, so other coroutines on this thread do not
    // see the maps of this media half filled.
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
    // With 10 segments listed and 7 on disk, one of them invalid, 6 count as delivered and 4 are
    // queued.
    for (const auto &segment : playlist->segments)
        if (!downloaded.count(segment.filename))
            enqueue(*state, {uuid, segment});
    // A playlist with an end tag can no longer grow, so it gets no timer.
    if (!playlist->hasEndTag)
        startLiveRefresh(state, uuid);
    co_return anyConnected;
}

// Adds the cloud URL granted for this media. If the server is unreachable, the request fails or
// the engine is gone, the list comes back as it was.
QCoro::Task<std::vector<RemoteUrl>>
SessionDownloadEngine::withCloudSource(std::string mediaId, std::vector<RemoteUrl> sources)
{
    auto alive = m_alive;
    if (!m_serverSourceReachable)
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
    // An existing server entry is replaced in place and a new one goes last. The position matters,
    // because the fallback asks the sources in list order.
    if (server == sources.end())
        sources.push_back(granted);
    else
        *server = granted;
    co_return sources;
}

// Entry point for callers that do not hold the playlist's lock; it waits for a running fetch to
// finish before it reads the files.
QCoro::Task<std::optional<std::string>>
SessionDownloadEngine::readLocalPlaylist(std::string formatType, std::string mediaId,
                                         bool promoteLegacy)
{
    // This lambda is itself a coroutine and reads its captures from the closure object.
    // withPlaylistFetchLock keeps the std::function in its own frame until the task is done, which
    // keeps those captures alive.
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

// Returns raw text that has passed a trial parse, or nullopt if no file qualifies. Callers parse
// it again for the result.
std::optional<std::string>
SessionDownloadEngine::readCanonicalPlaylistLocked(const std::string &formatType,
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
        // Promotion copies the legacy text to the canonical name. A failed write is just logged,
        // because the text in hand is usable anyway.
        if (promoteLegacy) {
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

// Asks the sources in order through the fallback, without those whose refusal for size is still in
// force. saveAs names the local file for the answer, and nullopt names none.
QCoro::Task<Result<std::string>> SessionDownloadEngine::fetchPlaylist(
    std::string formatType, std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    std::vector<RemoteUrl> sources, std::optional<std::string> saveAs)
{
    // Left out before the fallback, which would take a held refusal for an answer of the source.
    std::vector<RemoteUrl> asked;
    std::optional<Failure> refused;
    for (auto &source : sources) {
        if (auto held = heldPlaylistRefusal(mediaId, formatType, source.source)) {
            if (!refused)
                refused = std::move(held);
            continue;
        }
        asked.push_back(std::move(source));
    }
    // If the recorder's refusal is held and the server is unreachable, the caller gets that
    // refusal. The fallback would report that no source is reachable and hide the actual cause.
    if (refused && !isAnySourceAvailable(asked)) {
        Failure refusal = *refused;
        co_return refusal;
    }
    // Not a coroutine, unlike the action in readLocalPlaylist: the captures are copied into the
    // parameters of fetchPlaylistFrom during the call.
    SourceRequest<std::string> request = [this, formatType, headers, mediaId,
                                          saveAs](const RemoteUrl &source) {
        return fetchPlaylistFrom(formatType, headers, mediaId, source, saveAs);
    };
    auto fetching = downloadWithUrlFallback<std::string>(std::move(asked), std::move(request));
    auto text = co_await std::move(fetching);
    co_return text;
}

QCoro::Task<Result<std::string>> SessionDownloadEngine::fetchPlaylistFrom(
    std::string formatType, std::optional<SegmentRequestHeaders> headers, std::string mediaId,
    RemoteUrl source, std::optional<std::string> saveAs)
{
    auto alive = m_alive;
    // runCloudManifest comes here without the filter in fetchPlaylist, so the refusal has to be
    // tested here as well.
    if (auto held = heldPlaylistRefusal(mediaId, formatType, source.source)) {
        Failure refusal = *held;
        co_return refusal;
    }
    auto fetching = m_deps.downloader.downloadPlaylist(formatType, std::move(headers), mediaId,
                                                       remotePlaylistFilenameFor(source),
                                                       source.rootUrl(), std::move(saveAs));
    auto text = co_await std::move(fetching);
    // The refusal map belongs to the engine, so the answer is recorded only while the engine
    // exists; the caller gets the text either way.
    if (*alive)
        notePlaylistAnswer(mediaId, formatType, source.source, text);
    co_return text;
}

// Gives the stored failure while its wait runs; from retryAt on the source may be asked again. An
// expired entry stays in the map, so that a further refusal continues its count.
std::optional<Failure> SessionDownloadEngine::heldPlaylistRefusal(const std::string &mediaId,
                                                                  const std::string &formatType,
                                                                  MediaSource source) const
{
    const auto found = m_playlistRefusals.find({MediaFormatKey::of(mediaId, formatType), source});
    if (found == m_playlistRefusals.end() || m_deps.clock() >= found->second.retryAt)
        return std::nullopt;
    return found->second.failure;
}

// A success clears the entry for this media, format and source, and a refusal for size extends it.
// Other failures leave it untouched, since they say nothing about the size.
void SessionDownloadEngine::notePlaylistAnswer(const std::string &mediaId,
                                               const std::string &formatType, MediaSource source,
                                               const Result<std::string> &answer)
{
    PlaylistSourceKey key{MediaFormatKey::of(mediaId, formatType), source};
    if (answer) {
        m_playlistRefusals.erase(key);
        return;
    }
    if (!isPlaylistRefusedForSize(answer.failure()))
        return;
    const auto found = m_playlistRefusals.find(key);
    // The first refusal counts as 1; one that follows after the wait has passed counts as 2, and
    // so on until a success or forgetPlaylistRefusals removes the entry.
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

// Drops the counts together with the waits, for the whole engine and not for one media, so the
// next refusal starts again at 1.
void SessionDownloadEngine::forgetPlaylistRefusals()
{
    if (m_playlistRefusals.empty())
        return;
    m_log.info("Asking " + std::to_string(m_playlistRefusals.size()) +
               " playlist(s) refused for their size again: the user asked for a download");
    m_playlistRefusals.clear();
}

// A final local copy is used without asking the network. An open one, or one that looks like a
// bounded legacy playlist, is the result when offline and the fallback when the fetch fails.
QCoro::Task<Result<PlaylistParseResult>>
SessionDownloadEngine::resolvePlaylistLocked(std::string formatType,
                                             std::optional<SegmentRequestHeaders> headers,
                                             std::string mediaId, std::vector<RemoteUrl> sources)
{
    auto alive = m_alive;
    auto &downloader = m_deps.downloader;
    const bool connected = isAnySourceAvailable(sources);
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
            // Kept in case the remote answer fails or turns out shorter.
            local = *parsed;
        } else {
            // With the damaged canonical file deleted, the second read can reach a legacy playlist
            // that the first did not get to.
            m_log.warning("Canonical playlist parse failed for " + mediaId + ", deleting");
            if (auto removed =
                    downloader.deleteLocalPlaylist(formatType, mediaId, canonicalPlaylist);
                !removed)
                m_log.warning("Could not delete the damaged playlist of " + mediaId + ": " +
                              removed.failure().message().value_or(removed.failure().kindName()));
            if (const auto again = readCanonicalPlaylistLocked(formatType, mediaId))
                if (auto reparsed = downloader.parsePlaylistContent(*again))
                    local = *reparsed;
        }
    }
    // Matters for the copy read after the deletion; one kept by the branch above has already
    // failed both tests.
    if (local && ((local->hasEndTag && !looksLikeBoundedLegacyManifest(*local)) || !connected))
        co_return *local;

    // The answer is to be saved under the canonical name, which is why a text that does not parse
    // leads to that file being deleted below.
    auto fetching =
        fetchPlaylist(formatType, headers, mediaId, sources, std::string{canonicalPlaylist});
    const auto text = co_await std::move(fetching);
    if (!*alive)
        co_return Failure::cancelled("The download engine is gone");
    // An older copy is better than none, so a failed fetch is reported as a failure only if there
    // is no local one.
    if (!text) {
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
        if (auto removed = downloader.deleteLocalPlaylist(formatType, mediaId, canonicalPlaylist);
            !removed)
            m_log.warning("Could not delete the damaged playlist of " + mediaId + ": " +
                          removed.failure().message().value_or(removed.failure().kindName()));
        co_return fetched.failure();
    }
    // An open playlist should only grow, so with 80 segments on hand an open answer of 60 is
    // passed over. With an end tag the same 60 would be taken as the final list.
    if (local && !fetched->hasEndTag && fetched->segments.size() < local->segments.size()) {
        m_log.info("Keeping the longer local snapshot of " + mediaId);
        co_return *local;
    }
    co_return *fetched;
}

// Shares one fetch per media: several segments missing from the map at the same time wait for the
// same job, which uses the source of the first caller.
QCoro::Task<Result<PlaylistParseResult>>
SessionDownloadEngine::cloudManifest(StatePtr state, std::string mediaId, RemoteUrl source)
{
    auto job = state->cloudManifestJobs[mediaId];
    if (!job) {
        job = std::make_shared<SharedOutcome<Result<PlaylistParseResult>>>();
        // Stored before the task starts, because the task removes this entry at its end; entered
        // later, a job that finished at once would remain in the map.
        state->cloudManifestJobs[mediaId] = job;
        m_tasks.start(runCloudManifest(m_alive, state, mediaId, source, job));
    }
    auto waiting = SharedOutcome<Result<PlaylistParseResult>>::wait(job);
    auto manifest = co_await std::move(waiting);
    co_return manifest;
}

// Fetches the cloud playlist under the playlist's lock, from the given source alone and with no
// name to save under, then publishes the segment URLs and wakes the waiting callers.
QCoro::Task<void> SessionDownloadEngine::runCloudManifest(
    std::shared_ptr<bool> alive, StatePtr state, std::string mediaId, RemoteUrl source,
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
        return fetchPlaylistFrom(format, headers, mediaId, source, std::nullopt);
    };
    // This answer stands if the engine goes away during one of the awaits below.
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
                    // Only segments with a URL of their own are entered. If none has one, an empty
                    // map is still stored, which tells segmentReference to ask by name.
                    std::map<std::string, std::string> urls;
                    for (const auto &segment : parsed->segments)
                        if (segment.remoteUrl)
                            urls[segment.filename] = *segment.remoteUrl;
                    m_log.info("Took the segment URLs of " + mediaId +
                               " from its cloud manifest (" + std::to_string(urls.size()) +
                               " segments)");
                    state->cloudSegmentUrlsByMedia[mediaId] = std::move(urls);
                }
                answer = std::move(parsed);
            }
        }
    } catch (const std::exception &error) {
        answer = Failure::unknown(error.what());
    }
    // Comes after the URLs are stored, as woken callers read them at once, and outside the try, so
    // that a caught exception also reaches the waiters.
    job->complete(answer);
    if (!*alive)
        co_return;
    // Completing the job may let other code put a new one under this media, so the entry goes only
    // if it is still this job.
    if (const auto it = state->cloudManifestJobs.find(mediaId);
        it != state->cloudManifestJobs.end() && it->second == job)
        state->cloudManifestJobs.erase(it);
}

// Resets the count first, because the delay of the first tick depends on it.
void SessionDownloadEngine::startLiveRefresh(const StatePtr &state, const std::string &mediaId)
{
    state->unchangedRefreshes[mediaId] = 0;
    scheduleLiveRefresh(state, mediaId);
    m_log.info("Started live refresh for " + mediaId);
}

// Arms a single tick. The delay is worked out anew each time, so it follows the number of segments
// and the unchanged count; the timer object is reused for the media.
void SessionDownloadEngine::scheduleLiveRefresh(const StatePtr &state, const std::string &mediaId)
{
    const auto segments = state->segmentsByMedia.count(mediaId)
                              ? state->segmentsByMedia.at(mediaId).size()
                              : std::size_t{0};
    const auto delay = liveRefreshDelay(segments, state->unchangedRefreshes[mediaId]);
    auto &timer = state->liveRefreshTimers[mediaId];
    // The state owns the timer, so the callback holds the state weakly; a strong pointer would
    // keep both alive after the download is dropped.
    if (!timer)
        timer = m_deps.timers->createTimer(
            [this, alive = m_alive, weak = std::weak_ptr(state), mediaId] {
                const auto live = weak.lock();
                if (!*alive || !live)
                    return;
                m_tasks.start(liveRefreshTick(alive, live, mediaId));
            });
    timer->start(delay);
}

// Runs one refresh and arms the next. A skipped or failed refresh keeps the chain going; it ends
// when the engine is gone, the state is retired or the timer has been removed.
QCoro::Task<void> SessionDownloadEngine::liveRefreshTick(std::shared_ptr<bool> alive,
                                                         StatePtr state, std::string mediaId)
{
    if (state->retired) {
        stopLiveRefresh(*state, mediaId);
        co_return;
    }
    const auto format =
        state->formatByMedia.count(mediaId) ? state->formatByMedia.at(mediaId) : std::string{};
    // A resolution, refresh or cloud fetch of this playlist is under way: skip this tick.
    if (!isPlaylistLocked(mediaId, format)) {
        try {
            std::function<QCoro::Task<bool>()> action = [this, state, mediaId]() {
                return refreshLivePlaylistLocked(state, mediaId);
            };
            auto refreshing = withPlaylistFetchLock<bool>(mediaId, format, std::move(action));
            // An exception is caught and logged here, as it would otherwise skip the scheduling
            // below and end the refresh for good.
            co_await std::move(refreshing);
        } catch (const std::exception &error) {
            if (*alive)
                m_log.warning("Live refresh tick failed for " + mediaId,
                              ErrorInfo("exception", error.what()));
        }
    }
    if (!*alive || state->retired)
        co_return;
    // refreshLivePlaylistLocked removes the timer when it finds the end tag. Without this test,
    // scheduleLiveRefresh would create a new one and go on polling a finished recording.
    if (state->liveRefreshTimers.count(mediaId))
        scheduleLiveRefresh(state, mediaId);
}

// Returns true only if a changed playlist was taken over. The media must have been resolved
// before, since the lookup of its format throws otherwise.
QCoro::Task<bool> SessionDownloadEngine::refreshLivePlaylistLocked(StatePtr state,
                                                                   std::string mediaId)
{
    auto alive = m_alive;
    const auto format = state->formatByMedia.at(mediaId);
    std::optional<SegmentRequestHeaders> headers;
    if (const auto found = state->headersByMedia.find(mediaId);
        found != state->headersByMedia.end())
        headers = found->second;
    auto fetching = fetchPlaylist(format, headers, mediaId, state->remoteUrlsByMedia[mediaId],
                                  std::string{canonicalPlaylist});
    const auto text = co_await std::move(fetching);
    if (!*alive || state->retired)
        co_return false;
    if (!text) {
        const auto &failure = text.failure();
        // An unavailable source is logged at info level and other failures as warnings, except a
        // refusal for size, which notePlaylistAnswer has already logged.
        if (failure.kind() == FailureKind::SourceUnavailable)
            m_log.info("Live refresh fetch failed for " + mediaId + ": " +
                       failure.message().value_or(failure.kindName()));
        else if (!isPlaylistRefusedForSize(failure)) // told once, with its back-off
            m_log.warning("Live refresh fetch failed for " + mediaId);
        co_return false;
    }
    // Comparing the raw text first spares a parse on ticks that bring nothing new.
    if (*text == state->lastPlaylistTextByMedia[mediaId]) {
        countUnchangedRefresh(*state, mediaId);
        co_return false;
    }
    auto parsing = m_deps.downloader.parsePlaylistInBackground(*text);
    const auto parsed = co_await std::move(parsing);
    if (!*alive || state->retired)
        co_return false;
    if (!parsed) {
        m_log.warning("Live refresh parse failed for " + mediaId);
        co_return false;
    }
    auto &current = state->segmentsByMedia[mediaId];
    // A shorter open answer must not shrink the known list, so it is dropped and counted as
    // unchanged, which can slow the polling. A shorter one with an end tag is accepted.
    if (!parsed->hasEndTag && parsed->segments.size() < current.size()) {
        m_log.info("Ignoring a shorter open playlist for " + mediaId + " (" +
                   std::to_string(parsed->segments.size()) + " < " +
                   std::to_string(current.size()) + " segments)");
        countUnchangedRefresh(*state, mediaId);
        co_return false;
    }
    state->unchangedRefreshes[mediaId] = 0;
    state->lastPlaylistTextByMedia[mediaId] = *text;
    state->targetDurationByMedia[mediaId] = parsed->targetDuration;
    state->manifestFinalByMedia[mediaId] = parsed->hasEndTag;
    state->legacyManifestByMedia[mediaId] = looksLikeBoundedLegacyManifest(*parsed);
    // Names listed before are queued or done already, and delivered ones are on disk. Going from
    // 50 to 53 listed segments therefore queues the 3 new ones, unless one is already delivered.
    std::set<std::string> known;
    for (const auto &segment : current)
        known.insert(segment.filename);
    const auto &delivered = state->deliveredByMedia[mediaId];
    std::size_t queued = 0;
    for (const auto &segment : parsed->segments)
        if (!known.count(segment.filename) && !delivered.count(segment.filename)) {
            enqueue(*state, {mediaId, segment});
            ++queued;
        }
    current = parsed->segments;
    if (queued > 0) {
        m_log.info("Live refresh: " + std::to_string(queued) + " new segments for " + mediaId);
        // A recording that grew is downloading again, even if everything before was complete:
        // that shows at once instead of after the hold of a lower status.
        state->statusHoldExpired = true;
    }
    if (parsed->hasEndTag) {
        m_log.info("Live refresh stopped for " + mediaId + ": end tag found");
        // Removing the timer is what tells liveRefreshTick not to arm another tick.
        stopLiveRefresh(*state, mediaId);
    }
    emitProgress(*state);
    if (!state->queue.isEmpty())
        pumpGlobalWorkers();
    co_return true;
}

// Tests for equality, so the change to slow polling is logged once, at the fifth unchanged answer,
// and not on each later one.
void SessionDownloadEngine::countUnchangedRefresh(ActiveDownloadState &state,
                                                  const std::string &mediaId)
{
    const int count = ++state.unchangedRefreshes[mediaId];
    if (count == unchangedRefreshesBeforeQuiet)
        m_log.info("Live refresh for " + mediaId + " unchanged " + std::to_string(count) +
                   " times; polling every " + std::to_string(quietLiveRefreshFloor.count()) +
                   " s until the recording grows or ends");
}

// Erasing the timer entry both drops the pending tick and marks the refresh as stopped for a tick
// still running.
void SessionDownloadEngine::stopLiveRefresh(ActiveDownloadState &state, const std::string &mediaId)
{
    state.liveRefreshTimers.erase(mediaId);
    state.unchangedRefreshes.erase(mediaId);
}

} // namespace zavro
