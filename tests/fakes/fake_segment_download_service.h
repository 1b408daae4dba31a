#pragma once

#include "core/async/shared_outcome.h"
#include "domain/features/downloads/segment_download_service.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

/// A segment downloader whose transfers the test answers: every call is recorded, and its answer
/// is scripted (`answer`) or held until the test settles it. A held call answers Cancelled when
/// its cancellation fires. The registered path answers "not registered" unless `registered`.
class FakeSegmentDownloadService final : public SegmentDownloadService
{
public:
    struct Call
    {
        bool registeredPath = false;
        std::string mediaId;
        std::string baseUrl;
        std::string segment;
        std::chrono::milliseconds at{0};
        std::shared_ptr<SegmentRequestCancellation> cancellation;
        std::function<void()> onProgress;
        std::shared_ptr<SharedOutcome<Result<std::int64_t>>> outcome;
    };
    /// None holds the call; a result answers it at once.
    using Script = std::function<std::optional<Result<std::int64_t>>(const Call &)>;

    Script answer = [](const Call &) { return std::optional<Result<std::int64_t>>(376); };
    bool registered = false;
    std::function<std::chrono::milliseconds()> now = [] { return std::chrono::milliseconds{0}; };
    std::vector<Call> calls;

    /// Settles every held call with `result`; calls already answered stay as they are.
    void settleHeld(const Result<std::int64_t> &result)
    {
        for (auto &call : calls)
            call.outcome->complete(result);
    }

    QCoro::Task<Result<std::int64_t>>
    downloadSegment(std::shared_ptr<SegmentRequestCancellation> cancellation, std::string,
                    std::optional<SegmentRequestHeaders>, std::string mediaId,
                    std::function<void()> onProgress, std::string baseUrl,
                    std::string segment) override
    {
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
        if (!registered)
            co_return std::nullopt;
        auto outcome = record(true, std::move(cancellation), std::move(mediaId),
                              std::move(onProgress), std::move(baseUrl), std::move(segment));
        auto waiting = SharedOutcome<Result<std::int64_t>>::wait(outcome);
        auto result = co_await std::move(waiting);
        co_return std::optional<Result<std::int64_t>>(std::move(result));
    }
    QCoro::Task<Result<std::string>> downloadPlaylist(std::string,
                                                      std::optional<SegmentRequestHeaders>,
                                                      std::string, std::string, std::string,
                                                      std::optional<std::string>) override
    {
        co_return Failure::unsupportedOperation();
    }
    Result<PlaylistParseResult> parsePlaylistContent(const std::string &) const override
    {
        return Failure::unsupportedOperation();
    }
    std::optional<std::string> readLocalPlaylist(const std::string &, const std::string &,
                                                 const std::string &) override
    {
        return std::nullopt;
    }
    Result<void> writeLocalPlaylist(const std::string &, const std::string &, const std::string &,
                                    const std::string &) override
    {
        return {};
    }
    Result<void> deleteLocalPlaylist(const std::string &, const std::string &,
                                     const std::string &) override
    {
        return {};
    }
    QCoro::Task<bool> recoverAuthorization(std::string, MediaSource) override { co_return false; }
    QCoro::Task<std::optional<std::string>> resolveCloudPlaylistUrl(std::string) override
    {
        co_return std::nullopt;
    }
    Result<void> deleteAllMedia() override { return {}; }
    Result<void> deleteMediaDirectory(const std::string &) override { return {}; }

private:
    std::shared_ptr<SharedOutcome<Result<std::int64_t>>>
    record(bool registeredPath, std::shared_ptr<SegmentRequestCancellation> cancellation,
           std::string mediaId, std::function<void()> onProgress, std::string baseUrl,
           std::string segment)
    {
        auto outcome = std::make_shared<SharedOutcome<Result<std::int64_t>>>();
        Call call{registeredPath, std::move(mediaId), std::move(baseUrl),    std::move(segment),
                  now(),          cancellation,       std::move(onProgress), outcome};
        if (cancellation)
            cancellation->onCancel([weak = std::weak_ptr(outcome)] {
                if (const auto live = weak.lock())
                    live->complete(Failure::cancelled("cancelled"));
            });
        if (auto scripted = answer(call))
            outcome->complete(std::move(*scripted));
        calls.push_back(std::move(call));
        return outcome;
    }
};

} // namespace zavro::test
