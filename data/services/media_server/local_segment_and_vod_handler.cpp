/*
 * Answers requests for downloaded recordings from disk, or with 404 when it has nothing suitable
 * to serve. answer() resolves the file through the path resolver, streams a segment as it is, and
 * passes a playlist through clampPlaylistView(). Whether a named source can still deliver more
 * decides how strictly segments are checked, whether an end tag is forced and whether a partial
 * copy is served. offlineViewDuration() measures the view that is served when no source can add to
 * it.
 */
#include "data/services/media_server/local_segment_and_vod_handler.h"

#include "core/format/hls_extinf.h"
#include "core/format/text_lines.h"
#include "core/format/trim.h"

#include "data/services/media_cache/media_cache_path_resolver.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zavro {

namespace {

bool startsWith(const std::string &text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string joinLines(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines)
        text += line + "\n";
    return text;
}

/// The last path segment of a segment URI, without query or fragment.
std::string fileNameOf(const std::string &uri)
{
    // The query goes first because it may contain a slash itself: "a/1.ts?p=x/y" gives "1.ts".
    auto path = uri.substr(0, uri.find_first_of("?#"));
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Lines before the first "#EXTINF:" are kept as the header. After it, tags wait in `pending` until
// their segment's URI shows whether they are kept or dropped. If 1.ts and 3.ts are on disk but
// 2.ts is not, the result ends after 1.ts: keeping 3.ts would leave a gap in the playback.
ClampedPlaylist clampPlaylistView(const std::string &playlist,
                                  const std::function<bool(const std::string &)> &isAvailable,
                                  bool forceEndList)
{
    std::vector<std::string> kept;
    std::vector<std::string> pending;
    bool hadEndList = false;
    bool positiveMediaSequence = false;
    bool truncated = false;
    bool inSegments = false;
    for (const auto view : TextLines(playlist)) {
        const std::string line(view);
        const auto text = trimmed(line);
        // Taken out wherever it stands and added again below when the result should end. The test
        // comes before the `truncated` check, so an end tag after a missing segment is still
        // noticed.
        if (text == hlsEndListTag) {
            hadEndList = true;
            continue;
        }
        if (startsWith(text, hlsMediaSequenceTag)) {
            std::int64_t sequence = 0;
            const auto rest = trimmed(text.substr(hlsMediaSequenceTag.size()));
            const auto [ptr, error] =
                std::from_chars(rest.data(), rest.data() + rest.size(), sequence);
            // The whole value must be a number: "12x" or one too large for 64 bits leaves this
            // false.
            positiveMediaSequence =
                error == std::errc{} && ptr == rest.data() + rest.size() && sequence > 0;
        }
        if (!inSegments) {
            if (startsWith(text, hlsExtinfTag)) {
                pending.push_back(line);
                inSegments = true;
            } else {
                kept.push_back(line);
            }
            continue;
        }
        if (truncated)
            continue;
        if (!text.empty() && text[0] != '#') {
            if (isAvailable(fileNameOf(text))) {
                kept.insert(kept.end(), pending.begin(), pending.end());
                kept.push_back(line);
                pending.clear();
            } else {
                pending.clear();
                truncated = true;
            }
            continue;
        }
        // Tags that follow the last URI never reach `kept`, because nothing empties `pending` into
        // it after the loop.
        pending.push_back(line);
    }
    while (!kept.empty() && trimmed(kept.back()).empty())
        kept.pop_back();
    ClampedPlaylist result;
    result.truncated = truncated;
    if (forceEndList || (hadEndList && !truncated)) {
        kept.emplace_back(hlsEndListTag);
        // A forced end tag does not make a copy complete. A media sequence above 0 means that the
        // playlist does not start at the first segment, so it does not count as complete either.
        result.complete = hadEndList && !truncated && !positiveMediaSequence;
    } else {
        // The VOD type promises players that the playlist will not change, which does not hold for
        // a view that may still grow.
        std::erase_if(kept, [](const auto &line) { return trimmed(line) == hlsOnDemandTypeLine; });
    }
    result.text = joinLines(kept);
    return result;
}

std::string
clampPlaylistToDownloadedPrefix(const std::string &playlist,
                                const std::function<bool(const std::string &)> &isAvailable)
{
    return clampPlaylistView(playlist, isAvailable, false).text;
}

std::chrono::microseconds playlistDuration(const std::string &playlist)
{
    std::int64_t total = 0;
    for (const auto line : TextLines(playlist)) {
        const auto text = trimmed(line);
        // The bound keeps the conversion inside 64 bits (below 1e15 microseconds per entry) and
        // also drops NaN, which fails the comparison. A duration of 9.009 adds 9009000.
        if (const auto seconds = hlsExtinfSeconds(text); seconds && std::abs(*seconds) < 1e9)
            total += static_cast<std::int64_t>(std::llround(*seconds * 1e6));
    }
    return std::chrono::microseconds{total};
}

std::unique_ptr<MediaBodyStream> fileBody(const std::filesystem::path &file)
{
    auto device = std::make_unique<QFile>(QString::fromStdString(file.string()));
    if (!device->open(QIODevice::ReadOnly))
        return nullptr;
    auto body = std::make_unique<MediaBodyStream>();
    // The size is read before the device is moved into the body; answer() sends it as the content
    // length.
    body->length = device->size();
    body->device = std::move(device);
    return body;
}

QCoro::Task<MediaResponse>
LocalSegmentAndVodHandler::handle(std::shared_ptr<const MediaRequest> request)
{
    co_return answer(*request);
}

MediaResponse LocalSegmentAndVodHandler::answer(const MediaRequest &request) const
{
    const auto &segments = request.pathSegments;
    // Only the last three path segments count, as media id, format and file name; anything before
    // them is ignored.
    if (segments.size() < 3)
        return MediaResponse::text(404, "");
    const auto &mediaId = segments[segments.size() - 3];
    const auto &formatType = segments[segments.size() - 2];
    const auto &name = segments.back();
    if (name == "live.m3u8" || name == "stream.m3u8")
        return MediaResponse::text(404, "");
    const bool isPlaylist = name.ends_with(".m3u8");
    if (isPlaylist && name != "vod.m3u8")
        return MediaResponse::text(404, "");
    const auto fileName =
        isPlaylist ? std::string{MediaCachePathResolver::offlinePlaylistName} : name;
    // Three outcomes: a failure is thrown and leaves through handle(), an empty result means there
    // is no such file and gives 404, and otherwise there is a path.
    const auto file = m_paths.resolveFile(fileName, formatType, mediaId);
    if (!file)
        throw FailureException(file.failure());
    if (!*file)
        return MediaResponse::text(404, "");

    if (!isPlaylist) {
        // A file whose content does not look like MPEG-TS is declined as if it were absent.
        if (!isLikelyMpegTsSegment(**file))
            return MediaResponse::text(404, "");
        auto body = fileBody(**file);
        if (!body)
            return MediaResponse::text(404, "");
        MediaResponse response;
        response.headers = {{"content-type", "video/mp2t"},
                            {"content-length", std::to_string(*body->length)}};
        response.stream = std::move(body);
        return response;
    }

    const auto text = MediaCachePathResolver::readStoredPlaylist(**file);
    if (!text)
        return MediaResponse::text(404, "");
    const auto named = explicitSources(request);
    const bool grows = canStillGrow(named);
    const auto view = clampPlaylistView(
        *text,
        [&](const std::string &segment) {
            // When no source can add anything, the content of each segment is checked too, and the
            // view ends before the first bad one. While the copy can grow, it is enough that the
            // file exists.
            if (!grows)
                return isValidSegment(segment, formatType, mediaId);
            const auto found = m_paths.resolveFile(segment, formatType, mediaId);
            return found && found->has_value();
        },
        !grows);
    // Declines only a copy that is incomplete while the request names sources and one of them may
    // still deliver. A request without named sources gets the partial view, without an end tag if
    // it can grow.
    if (view.complete || !grows || !named)
        return MediaResponse::text(200, view.text, playlistResponseHeaders());
    return MediaResponse::text(404, "");
}

std::optional<std::vector<std::string>>
LocalSegmentAndVodHandler::explicitSources(const MediaRequest &request) const
{
    const auto header = request.header(sourceHeader);
    if (!header)
        return std::nullopt;
    const auto decoded = decodeSourceHeader(*header);
    if (!decoded) {
        m_log.warning("Ignoring malformed remote header for a local VOD playlist");
        return std::nullopt;
    }
    // Valid JSON of another shape, or an empty object, counts as naming no sources and is not
    // logged.
    if (!decoded.value().is_object() || decoded.value().empty())
        return std::nullopt;
    std::vector<std::string> sources;
    for (const auto &item : decoded.value().items())
        sources.push_back(item.key());
    return sources;
}

// One usable source is enough. Without named sources "server" is assumed: with {"server": false}
// the result is false and the playlist gets a forced end tag, while a named "recorder" missing
// from that map gives true.
bool LocalSegmentAndVodHandler::canStillGrow(
    const std::optional<std::vector<std::string>> &named) const
{
    const auto sources = named.value_or(std::vector<std::string>{"server"});
    return std::any_of(sources.begin(), sources.end(), [&](const std::string &source) {
        const auto known = m_availability.find(source);
        return known == m_availability.end() || known->second;
    });
}

bool LocalSegmentAndVodHandler::isValidSegment(const std::string &fileName,
                                               const std::string &formatType,
                                               const std::string &mediaId) const
{
    const auto file = m_paths.resolveFile(fileName, formatType, mediaId);
    return file && *file && isLikelyMpegTsSegment(**file);
}

std::optional<std::chrono::microseconds>
LocalSegmentAndVodHandler::offlineViewDuration(const std::string &mediaId,
                                               const std::string &formatType) const
{
    const auto file =
        m_paths.resolveFile(MediaCachePathResolver::offlinePlaylistName, formatType, mediaId);
    if (!file || !*file)
        return std::nullopt;
    const auto text = MediaCachePathResolver::readStoredPlaylist(**file);
    if (!text)
        return std::nullopt;
    // The same segment check and forced end tag as in answer() when nothing can grow, so the
    // length covers just the segments such a view lists and not those after a gap.
    const auto view = clampPlaylistView(
        *text,
        [&](const std::string &segment) { return isValidSegment(segment, formatType, mediaId); },
        true);
    return playlistDuration(view.text);
}

} // namespace zavro
