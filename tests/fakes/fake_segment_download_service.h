/*
 * A download call becomes a record holding a shared outcome, which the script may complete at
 * once; the coroutine then waits on that outcome, whoever completes it. Tests therefore find the
 * call in `calls` or `playlistCalls` while it is still open and can settle it there, through its
 * cancellation or through `settleHeld`. Playlist text saved by a download and text written
 * directly end up in the same `localFiles` map, keyed by media id and file name. Scripts must be
 * set before the call they answer, as they are consulted once, when it arrives.
 */
#pragma once

#include "core/async/shared_outcome.h"
#include "domain/features/downloads/segment_download_service.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// A segment downloader whose transfers the test answers: every call is recorded, and its answer
/// is scripted (`answer`) or held until the test settles it. A held call answers Cancelled when
/// its cancellation fires. The registered path answers "not registered" unless `registered`.
/// Playlists are scripted the same way (`playlistAnswer`, none by default), local playlist files
/// live in `localFiles`, and the parser reads the plain HLS lines the tests write.
class FakeSegmentDownloadService final : public SegmentDownloadService
{
public:
    struct Call
    {
        bool registeredPath = false;
        std::string mediaId;
        std::string baseUrl;
        std::string segment;
        // Read from `now` when the call arrives, so it stays zero until a test supplies a clock.
        std::chrono::milliseconds at{0};
        std::shared_ptr<SegmentRequestCancellation> cancellation;
        // Only kept here: the fake reports no progress of its own, so a test that needs some calls
        // this itself.
        std::function<void()> onProgress;
        // Shared with the waiting coroutine; completing it is what ends a held call.
        std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome;
    };
    /// None holds the call; a result answers it at once.
    using Script = std::function<std::optional<Result<std::int64_t>>(const Call &)>;

    struct PlaylistCall
    {
        std::string mediaId;
        std::string baseUrl;
        std::string remoteFilename;
        std::optional<std::string> saveAs;
        std::chrono::milliseconds at{0};
        std::shared_ptr<SharedOutcome<Result<std::string>>> outcome;
    };
    using PlaylistScript = std::function<std::optional<Result<std::string>>(const PlaylistCall &)>;

    // Succeeds at once by default, so a test that wants held calls replaces this with a script
    // returning none.
    Script answer = [](const Call &) { return std::optional<Result<std::int64_t>>(376); };
    PlaylistScript playlistAnswer = [](const PlaylistCall &) {
        return std::optional<Result<std::string>>(Failure::notFound("no playlist scripted"));
    };
    bool registered = false;
    std::function<std::chrono::milliseconds()> now = [] { return std::chrono::milliseconds{0}; };
    std::vector<Call> calls;
    std::vector<PlaylistCall> playlistCalls;
    /// Media id, "/", file name to the text.
    std::map<std::string, std::string> localFiles;
    std::optional<std::string> cloudPlaylistUrl;
    /// Authorisation refreshes asked, in order; answered by `recoverAnswer` (false without one),
    /// or held until the test completes `heldRecovery`.
    std::vector<std::pair<std::string, MediaSource>> recoveries;
    std::function<bool(const std::string &, MediaSource)> recoverAnswer;
    std::shared_ptr<SharedOutcome<bool>> heldRecovery;

    /// A playlist of `count` two-second segments "<prefix><i>.ts" from `first` on.
    static std::string playlist(int count, bool closed, const std::string &prefix = "seg",
                                int first = 0)
    {
        // With count 2, first 3 and the default prefix the segments are seg3.ts and seg4.ts.
        // Without `closed` the end tag is left out, which the parser reports as `hasEndTag` false.
        std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
        for (int i = first; i < first + count; ++i)
            text += "#EXTINF:2.0,\n" + prefix + std::to_string(i) + ".ts\n";
        if (closed)
            text += "#EXT-X-ENDLIST\n";
        return text;
    }

    /// Settles every held call with `result`; calls already answered stay as they are.
    void settleHeld(const Result<std::int64_t> &result)
    {
        for (auto &call : calls)
            call.outcome->complete(result);
        // A playlist outcome carries text and cannot take `result`, so held playlists end as
        // cancelled even when the segments succeed. A held recovery is not settled here; the test
        // completes that one itself.
        for (auto &call : playlistCalls)
            call.outcome->complete(Failure::cancelled("test over"));
    }

    QCoro::Task<Result<std::int64_t>>
    downloadSegment(std::shared_ptr<SegmentRequestCancellation> cancellation, std::string,
                    std::optional<SegmentRequestHeaders>, std::string mediaId,
                    std::function<void()> onProgress, std::string baseUrl, std::string segment,
                    std::chrono::microseconds) override
    {
        // Recording happens before the first suspension, so the call is already in `calls` when
        // the caller gets its task back. The unnamed arguments are not recorded.
        auto outcome = record(false, std::move(cancellation), std::move(mediaId),
                              std::move(onProgress), std::move(baseUrl), std::move(segment));
        auto waiting = SharedOutcome<Result<std::int64_t>>::wait(outcome);
        auto result = co_await std::move(waiting);
        co_return result;
    }
    QCoro::Task<std::optional<Result<std::int64_t>>>
    downloadRegisteredSegment(std::shared_ptr<SegmentRequestCancellation> cancellation,
                              std::string mediaId, std::function<void()> onProgress,
                              std::string baseUrl, std::string segment, MediaSource) override
    {
        // None means this path does not apply, unlike a failure of the transfer. Such a call
        // leaves no entry in `calls`.
        if (!registered)
            co_return std::nullopt;
        auto outcome = record(true, std::move(cancellation), std::move(mediaId),
                              std::move(onProgress), std::move(baseUrl), std::move(segment));
        auto waiting = SharedOutcome<Result<std::int64_t>>::wait(outcome);
        auto result = co_await std::move(waiting);
        co_return std::optional<Result<std::int64_t>>(std::move(result));
    }
    QCoro::Task<Result<std::string>>
    downloadPlaylist(std::string, std::optional<SegmentRequestHeaders>, std::string mediaId,
                     std::string remoteFilename, std::string baseUrl,
                     std::optional<std::string> saveAs) override
    {
        auto outcome = std::make_shared<SharedOutcome<Result<std::string>>>();
        // Copies the strings because `mediaId` and `saveAs` are needed again after the wait, to
        // store the text.
        PlaylistCall call{mediaId, baseUrl, remoteFilename, saveAs, now(), outcome};
        if (auto scripted = playlistAnswer(call))
            outcome->complete(std::move(*scripted));
        playlistCalls.push_back(std::move(call));
        auto waiting = SharedOutcome<Result<std::string>>::wait(outcome);
        auto result = co_await std::move(waiting);
        // Only a successful download asked to be saved reaches the local files: media "m1" saved
        // as "a.m3u8" gets the key "m1/a.m3u8", where `readLocalPlaylist` finds it.
        if (result && saveAs)
            localFiles[mediaId + "/" + *saveAs] = *result;
        co_return result;
    }
    QCoro::Task<Result<PlaylistParseResult>> parsePlaylistInBackground(std::string text) override
    {
        // Parses in the calling thread before the task is returned, so tests need no worker
        // thread.
        auto parsed = parsePlaylistContent(text);
        co_return parsed;
    }
    Result<PlaylistParseResult> parsePlaylistContent(const std::string &text) const override
    {
        PlaylistParseResult parsed;
        parsed.content = text;
        // Set by an #EXTINF line and used up by the next segment line; a name without a duration
        // before it is skipped.
        std::optional<std::chrono::milliseconds> duration;
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            // The last line may lack its newline. `start` then moves past the end of the text and
            // the loop stops.
            if (end == std::string::npos)
                end = text.size();
            const auto line = text.substr(start, end - start);
            start = end + 1;
            if (line.rfind("#EXTINF:", 0) == 0) {
                // The number parse stops at the comma, and adding 0.5 rounds to the nearest
                // millisecond: "2.0029," gives 2003, where plain truncation would give 2002.
                duration =
                    std::chrono::milliseconds(std::int64_t(std::stod(line.substr(8)) * 1000 + 0.5));
            } else if (line == "#EXT-X-ENDLIST") {
                parsed.hasEndTag = true;
            } else if (!line.empty() && line[0] != '#' && duration) {
                SegmentInfo segment;
                const auto query = line.find('?');
                const auto path = line.substr(0, query);
                // Drops the query and the directories: "a/b/seg3.ts?t=1" becomes "seg3.ts". With
                // no slash, `rfind` gives npos, and adding 1 wraps to 0, which keeps the whole
                // name.
                segment.filename = path.substr(path.rfind('/') + 1);
                // The position in this playlist, not the number in the name: a list starting at
                // seg5.ts gives that segment index 0.
                segment.index = std::int64_t(parsed.segments.size());
                segment.duration = *duration;
                // Only an absolute address is kept, with its query; a relative line leaves
                // `remoteUrl` unset.
                if (line.find("://") != std::string::npos)
                    segment.remoteUrl = line;
                parsed.segments.push_back(std::move(segment));
                duration.reset();
            }
        }
        // Headers alone do not count as a playlist, so the text of `playlist(0, true)` is a
        // decoding failure.
        if (parsed.segments.empty())
            return Failure::decoding("no segments");
        return parsed;
    }
    std::optional<std::string> readLocalPlaylist(const std::string &, const std::string &mediaId,
                                                 const std::string &fileName) override
    {
        const auto found = localFiles.find(mediaId + "/" + fileName);
        if (found == localFiles.end())
            return std::nullopt;
        return found->second;
    }
    Result<void> writeLocalPlaylist(const std::string &content, const std::string &fileName,
                                    const std::string &, const std::string &mediaId) override
    {
        localFiles[mediaId + "/" + fileName] = content;
        return {};
    }
    Result<void> deleteLocalPlaylist(const std::string &, const std::string &mediaId,
                                     const std::string &fileName) override
    {
        // Erasing a missing file also succeeds.
        localFiles.erase(mediaId + "/" + fileName);
        return {};
    }
    QCoro::Task<bool> recoverAuthorization(std::string mediaId, MediaSource source) override
    {
        recoveries.push_back({mediaId, source});
        if (heldRecovery) {
            // The local copy keeps the outcome alive while this call waits, even if the test
            // resets or replaces `heldRecovery`. A held recovery takes precedence over
            // `recoverAnswer`.
            auto held = heldRecovery;
            auto waiting = SharedOutcome<bool>::wait(held);
            const bool answer = co_await std::move(waiting);
            co_return answer;
        }
        if (recoverAnswer)
            co_return recoverAnswer(mediaId, source);
        co_return false;
    }
    QCoro::Task<std::optional<std::string>> resolveCloudPlaylistUrl(std::string) override
    {
        std::optional<std::string> url = cloudPlaylistUrl;
        co_return url;
    }
    Result<void> deleteAllMedia() override
    {
        // Counted before the scripted failure is looked at, so failed attempts show up too.
        // `localFiles` is left untouched.
        ++deletedAll;
        if (failDeletes)
            return *failDeletes;
        return {};
    }
    Result<void> deleteMediaDirectory(const std::string &mediaId) override
    {
        deletedMedia.push_back(mediaId);
        if (failDeletes)
            return *failDeletes;
        return {};
    }
    Result<void> deleteV2TrackData(const std::string &trackId) override
    {
        deletedTracks.push_back(trackId);
        return {};
    }
    std::vector<std::string> deletedMedia;
    std::vector<std::string> deletedTracks;
    // When set, `deleteAllMedia` and `deleteMediaDirectory` return it on each call until it is
    // cleared; deleting track data still succeeds.
    std::optional<Failure> failDeletes;
    int deletedAll = 0;

private:
    std::shared_ptr<SharedOutcome<Result<std::int64_t>>>
    record(bool registeredPath, std::shared_ptr<SegmentRequestCancellation> cancellation,
           std::string mediaId, std::function<void()> onProgress, std::string baseUrl,
           std::string segment)
    {
        auto outcome = std::make_shared<SharedOutcome<Result<std::int64_t>>>();
        // The cancellation is copied, not moved, because the hook below still needs it. The
        // outcome is shared with the caller, which waits on it.
        Call call{registeredPath, std::move(mediaId), std::move(baseUrl),    std::move(segment),
                  now(),          cancellation,       std::move(onProgress), outcome};
        // The hook holds the outcome weakly, so a cancellation that outlives the call does not
        // keep it alive. It is in place before the script runs, so a script may fire the
        // cancellation itself.
        if (cancellation)
            cancellation->onCancel([weak = std::weak_ptr(outcome)] {
                if (const auto live = weak.lock())
                    live->complete(Failure::cancelled("cancelled"));
            });
        // The script runs before the call is stored, so `calls.size()` inside it is the number of
        // earlier calls: a script that fails when it sees 2 fails the third call. None leaves the
        // outcome open.
        if (auto scripted = answer(call))
            outcome->complete(std::move(*scripted));
        calls.push_back(std::move(call));
        return outcome;
    }
};

} // namespace zavro::test
