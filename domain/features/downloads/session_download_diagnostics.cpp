/*
 * Builds a JSON support document about a session's offline copy. For each HLS video it joins the
 * media model, the latest known download progress and the locally stored playlist, then adds the
 * session's mark, its status and the reachability of the sources. What could not be learned is
 * written as null instead of failing the export, while a thrown standard exception or the engine's
 * end becomes a failure. Progress is taken once at the start, so all entries describe the same
 * moment of the download.
 */
#include "domain/features/downloads/session_download_diagnostics.h"

#include "core/time/iso_time.h"
#include "domain/features/downloads/download_progress_publisher.h"
#include "domain/features/downloads/download_source_reachability.h"
#include "domain/features/downloads/download_status_service.h"
#include "domain/features/downloads/playlist_resolver.h"
#include "domain/features/downloads/session_media_sync.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Finds the progress entry of a video, or null. The pointer leads into the given session progress,
// so it is valid only while that object lives unchanged.
const MediaDownloadProgress *progressOf(const std::optional<SessionDownloadProgress> &session,
                                        const Media &media)
{
    if (!session)
        return nullptr;
    // An entry may carry either id: for a video with uuid m1 and recording id r1, an entry named
    // r1 matches too. The first match in list order wins.
    for (const auto &entry : session->media)
        if (entry.mediaId == media.uuid ||
            (media.recordingId && entry.mediaId == *media.recordingId))
            return &entry;
    return nullptr;
}

// Each segment's duration is converted to whole milliseconds before it is added, so the total can
// differ slightly from converting the exact sum. An empty playlist gives a count and duration of 0
// and null for both segment names.
Json playlistSummary(const PlaylistParseResult &playlist)
{
    std::int64_t durationMs = 0;
    for (const auto &segment : playlist.segments)
        durationMs += wholeMillisecondsOf(segment.duration);
    Json summary = Json::object();
    summary["referencedSegmentCount"] = playlist.segments.size();
    summary["firstSegment"] =
        playlist.segments.empty() ? Json() : Json(playlist.segments.front().filename);
    summary["lastSegment"] =
        playlist.segments.empty() ? Json() : Json(playlist.segments.back().filename);
    summary["durationMs"] = durationMs;
    summary["hasEndTag"] = playlist.hasEndTag;
    return summary;
}

/// Only names, counts, flags and times: no URL, header or grant ever enters the document.
Json mediaObject(const Media &media, const MediaDownloadProgress *progress,
                 const std::optional<PlaylistParseResult> &playlist)
{
    // The format is dereferenced without a check here, so the caller must pass only media that has
    // one.
    Json object = Json::object();
    object["mediaId"] = media.uuid;
    object["recordingId"] = media.recordingId ? Json(*media.recordingId) : Json();
    object["formatType"] = media.format->type;
    object["startedAt"] = formatIsoTimeUtc(media.startTime);
    object["modelDurationMs"] = media.duration ? Json(media.duration->count()) : Json();
    object["isRecording"] = media.isRecording;
    object["isLive"] = media.isLive;
    Json sources = Json::array();
    // Lists each source once, in order of first appearance: URLs from server, recorder, server
    // give two names.
    std::vector<MediaSource> seen;
    for (const auto &remote : media.format->remoteUrls)
        if (std::find(seen.begin(), seen.end(), remote.source) == seen.end()) {
            seen.push_back(remote.source);
            sources.push_back(mediaSourceName(remote.source));
        }
    object["remoteSourceTypes"] = std::move(sources);
    // Null means that no progress is known for the video, which differs from a known value such as
    // 0 bytes.
    object["downloadStatus"] =
        progress ? Json(std::string(downloadStatusName(progress->status))) : Json();
    object["downloadedBytes"] = progress ? Json(progress->bytesDownloaded) : Json();
    object["manifestIsFinal"] = progress ? Json(progress->manifestIsFinal) : Json();
    object["legacyManifest"] = progress ? Json(progress->isLegacyManifest) : Json();
    object["invalidSegmentCount"] = progress ? Json(progress->invalidSegmentCount) : Json();
    // An empty array says that progress is known but nothing is playable yet; null says that there
    // is no progress at all.
    if (progress) {
        Json ranges = Json::array();
        for (const auto &range : progress->downloadedRanges)
            ranges.push_back(Json{{"startMs", wholeMillisecondsOf(range.start)},
                                  {"endMs", wholeMillisecondsOf(range.end)}});
        object["playableRanges"] = std::move(ranges);
    } else {
        object["playableRanges"] = Json();
    }
    object["playlist"] = playlist ? playlistSummary(*playlist) : Json();
    return object;
}

} // namespace

SessionDownloadDiagnostics::SessionDownloadDiagnostics(const SessionDownloadDependencies &deps,
                                                       const DownloadSourceReachability &sources,
                                                       const DownloadProgressPublisher &progress,
                                                       PlaylistResolver &playlists,
                                                       std::shared_ptr<bool> alive)
    : m_deps(deps), m_sources(sources), m_progress(progress), m_playlists(playlists),
      m_alive(std::move(alive))
{}

// The media and the session id are taken by value, so they stay valid in the coroutine frame
// across the waits.
QCoro::Task<Result<std::string>>
SessionDownloadDiagnostics::exportSessionDiagnostics(std::vector<Media> media,
                                                     std::string sessionId)
{
    auto alive = m_alive;
    try {
        // The latest value only: exporting never creates a progress stream.
        const auto latest = m_progress.latest(sessionId);
        Json list = Json::array();
        for (const auto &m : media) {
            if (!isHlsDownloadMedia(m))
                continue;
            // Stays empty when the id cannot name a download folder, no text could be read or the
            // text does not parse. The video is still listed, with a null playlist.
            std::optional<PlaylistParseResult> playlist;
            if (isDownloadableMediaId(m.uuid)) {
                auto reading = m_playlists.readLocalPlaylist(m.format->type, m.uuid, false);
                const auto text = co_await std::move(reading);
                if (!*alive)
                    co_return Failure::cancelled("The download engine is gone");
                if (text)
                    if (auto parsed = m_deps.downloader.parsePlaylistContent(*text))
                        playlist = std::move(*parsed);
            }
            list.push_back(mediaObject(m, progressOf(latest, m), playlist));
        }
        auto asking = m_deps.statusService->isSessionMarkedForDownload(sessionId);
        const auto marked = co_await std::move(asking);
        if (!*alive)
            co_return Failure::cancelled("The download engine is gone");
        // The ordered JSON type keeps keys in the order they are set, so the assignments below fix
        // the layout of the document.
        Json document = Json::object();
        document["schema"] = "zavro-offline-playback-diagnostics-v1";
        document["generatedAt"] = formatIsoTimeUtc(m_deps.wallClock());
        document["sessionId"] = sessionId;
        // Null when the mark could not be read, so an unknown answer is not mistaken for false.
        document["downloadDesired"] = marked ? Json(*marked) : Json();
        document["downloadStatus"] =
            latest ? Json(std::string(downloadStatusName(latest->status))) : Json();
        // Reachability is read after all the waits, so it matches the time in generatedAt and not
        // the moment the export began.
        document["sourceAvailability"] = Json{{"recorder", m_sources.recorderConnected()},
                                              {"server", m_sources.serverSourceReachable()}};
        document["media"] = std::move(list);
        // Indents by two spaces. It throws on a string that is not valid UTF-8, which the handler
        // below turns into a failure.
        std::string text = document.dump(2);
        co_return text;
    } catch (const std::exception &error) {
        // The log is a member, so it may be used only while the engine lives; the failure is
        // returned either way.
        if (*alive)
            m_log.warning("Support diagnostics export failed for " + sessionId,
                          ErrorInfo("exception", error.what()));
        co_return Failure::unknown(error.what());
    }
}

} // namespace zavro
