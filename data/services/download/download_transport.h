#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "data/services/http_headers.h"
#include "domain/features/downloads/segment_download_service.h"
#include "domain/models/download/download_records.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class HttpClient;
class TimerSource;
struct HttpError;

/// The downloads' traffic over one absolute-URL HTTP client, which never sends a credential of
/// its own: segment bodies streamed into a file under a silence watch, a size bound and the
/// storage budget, playlist bodies fetched within their budget, and the transport errors of
/// either turned into the failure the download engine acts on. The budget counts the bytes
/// written since its latest reading until a transfer hands them back. A transfer that ends after
/// its owner is gone writes nothing more. Main thread only; owned by the segment downloader.
class DownloadTransport
{
public:
    static constexpr auto connectTimeout = std::chrono::seconds{10};
    static constexpr auto receiveTimeout = std::chrono::seconds{30};
    static constexpr auto playlistFetchBudget = std::chrono::seconds{20};
    /// No byte yet after this long, or no further byte for `chunkSilence`, ends a transfer.
    static constexpr auto firstChunkSilence = std::chrono::seconds{40};
    static constexpr auto chunkSilence = std::chrono::seconds{30};

    /// Why a transfer was stopped by the downloader itself, not by the peer.
    struct TransferLimit
    {
        std::int64_t maxBytes = 0;
        /// Bytes written to the file, and so taken from the budget.
        std::int64_t written = 0;
        std::optional<Failure> stopped;
    };

    /// `storageBudget` gives the budget's latest reading; none (or no function) means no budget.
    DownloadTransport(std::shared_ptr<TimerSource> timers,
                      std::function<std::optional<StorageBudget>()> storageBudget);
    ~DownloadTransport();
    DownloadTransport(const DownloadTransport &) = delete;
    DownloadTransport &operator=(const DownloadTransport &) = delete;

    /// A 401 or 403 answer.
    static bool isRejection(const HttpError &error);

    /// Streams `url` into `path` under the silence watch, the size bound and the storage budget;
    /// the transport error, if any (a stop by the limit sets `limit->stopped`).
    QCoro::Task<std::optional<HttpError>>
    streamTo(std::string url, std::filesystem::path path, HttpHeaders headers,
             std::shared_ptr<SegmentRequestCancellation> cancellation,
             std::function<void()> onProgress, std::shared_ptr<TransferLimit> limit);
    /// Returns a transfer's bytes whose file was deleted.
    void releaseBudget(TransferLimit &limit);
    /// The body, or the error; a fetch past `playlistFetchBudget` is cancelled.
    QCoro::Task<std::variant<QByteArray, HttpError>> fetchPlaylistBody(std::string url,
                                                                       HttpHeaders headers);

    Failure segmentFailure(const HttpError &error, const std::string &segment,
                           const std::string &mediaId) const;
    Failure playlistFailure(const HttpError &error, const std::string &remoteFilename,
                            const std::string &mediaId) const;

private:
    /// Takes `bytes` more of the storage budget; a failure once the downloads would pass the
    /// headroom of its latest reading.
    std::optional<Failure> reserveBudget(std::int64_t bytes);

    std::shared_ptr<TimerSource> m_timers;
    std::function<std::optional<StorageBudget>()> m_storageBudget;
    std::shared_ptr<HttpClient> m_http;
    /// Bytes written since the budget reading `m_budgetReading` was taken, stored or in flight.
    std::optional<StorageBudget> m_budgetReading;
    std::int64_t m_bytesSinceReading = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"DownloadTransport"};
};

} // namespace zavro
