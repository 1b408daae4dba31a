/*
 * Runs download transfers as coroutines on one HTTP client and translates their errors into
 * failures. A segment body goes chunk by chunk through a sink that checks the size bound, then the
 * storage budget, and only then writes to the file; a playlist body is returned whole from memory.
 * The budget counters are shared by the transfers of this object, while a TransferLimit belongs to
 * its caller, who reads from it why a transfer stopped and passes it to releaseBudget when the
 * file is given up or written again. The failure mappers take the error a transfer returned.
 */
#include "data/services/download/download_transport.h"

#include "core/async/timer_source.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/transport_failure.h"

#include <QFile>
#include <QString>

#include <algorithm>

namespace zavro {

namespace fs = std::filesystem;

DownloadTransport::DownloadTransport(std::shared_ptr<TimerSource> timers,
                                     std::function<std::optional<StorageBudget>()> storageBudget)
    : m_timers(std::move(timers)), m_storageBudget(std::move(storageBudget))
{
    // These are the client's own limits; the silence watch in streamTo runs beside them and is
    // restarted by each accepted chunk.
    HttpClientOptions http;
    http.timeouts.connect = connectTimeout;
    http.timeouts.receive = receiveTimeout;
    // An absolute-URL client: no base, so no credential header ever leaves with a request.
    m_http = HttpClient::create(std::move(http), m_timers).value();
}

// Body sinks hold a copy of this flag, so a chunk arriving after this point is refused before the
// sink touches a member.
DownloadTransport::~DownloadTransport()
{
    *m_alive = false;
}

bool DownloadTransport::isRejection(const HttpError &error)
{
    // An error that carries no HTTP status gives an empty optional here and so does not count as a
    // rejection.
    const auto status = httpStatusOf(error);
    return status && (*status == 401 || *status == 403);
}

// Counts the bytes before they are written and leaves the count unchanged when it refuses. With a
// headroom of 1000 and 900 already counted, a chunk of 100 still fits, while one of 150 fails and
// is reported as 50 bytes over.
std::optional<Failure> DownloadTransport::reserveBudget(std::int64_t bytes)
{
    const auto reading = m_storageBudget ? m_storageBudget() : std::nullopt;
    if (reading != m_budgetReading) {
        // A new reading measured the folder afresh, with what was stored before it.
        m_budgetReading = reading;
        m_bytesSinceReading = 0;
    }
    // Without a reading, or with one that has no headroom figure, bytes are still counted but not
    // refused.
    const auto headroom = reading ? reading->headroomBytes() : std::nullopt;
    if (headroom && m_bytesSinceReading + bytes > *headroom)
        return Failure::storageBudgetExceeded(m_bytesSinceReading + bytes - *headroom,
                                              "The segment stopped at the storage budget");
    m_bytesSinceReading += bytes;
    return std::nullopt;
}

// The result is clamped at zero because a new reading may have reset the count in the middle of
// the transfer: 300 bytes written, 100 of them since the reading, gives max(0, 100 - 300) = 0.
// Zeroing `written` makes a second call for the same limit subtract nothing and lets a retry count
// from the start.
void DownloadTransport::releaseBudget(TransferLimit &limit)
{
    m_bytesSinceReading = std::max<std::int64_t>(0, m_bytesSinceReading - limit.written);
    limit.written = 0;
}

QCoro::Task<std::optional<HttpError>>
DownloadTransport::streamTo(std::string url, fs::path path, HttpHeaders headers,
                            std::shared_ptr<SegmentRequestCancellation> cancellation,
                            std::function<void()> onProgress, std::shared_ptr<TransferLimit> limit)
{
    // One token serves both the caller's cancellation and the silence timer; the `silenced` flag
    // tells the two apart once the send has ended.
    auto token = std::make_shared<HttpCancelToken>();
    // The id is kept so that the callback can be taken off again on the early return as well as
    // after the send.
    std::optional<int> cancelId;
    if (cancellation)
        cancelId = cancellation->onCancel([token] { token->cancel(); });

    // Shared by the timer, the sink and the code after the wait. The window is the limit now in
    // force: 40000 ms until the first chunk is written, 30000 ms from then on.
    struct Silence
    {
        bool silenced = false;
        std::chrono::milliseconds window = firstChunkSilence;
    };
    auto silence = std::make_shared<Silence>();
    auto silenceTimer = m_timers->createTimer([silence, token] {
        silence->silenced = true;
        token->cancel();
    });
    // Started before the request goes out, so the first window also covers connecting and waiting
    // for the answer.
    silenceTimer->start(silence->window);

    QFile file(QString::fromStdString(path.string()));
    // Truncating matters for a retry onto the same path: the bytes of the refused first answer
    // must not stay in the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (cancelId && cancellation)
            cancellation->removeCallback(*cancelId);
        HttpError error;
        error.kind = TransportErrorKind::unknown;
        error.message = "Cannot create the segment file";
        error.cause = TransportCause::other;
        co_return error;
    }
    // The sink only borrows the timer, as it borrows `file`; both stay owned by this coroutine's
    // frame.
    auto *timerRaw = silenceTimer.get();
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.cancelToken = token;
    // The bounds hold while the body streams: a peer cannot fill the disk before the check.
    request.bodySink = [this, alive = m_alive, &file, limit, timerRaw, silence,
                        onProgress](const QByteArray &chunk) {
        // This test has to come first, because the budget check below goes through `this`.
        if (!*alive)
            return false;
        // With a bound of 1000 and 900 written, a chunk of 100 passes and one of 101 stops the
        // transfer unwritten. The bound is checked before the budget so that a chunk refused here
        // takes nothing from it.
        if (limit->written + chunk.size() > limit->maxBytes) {
            limit->stopped = Failure::decoding("The segment is larger than its bound of " +
                                               std::to_string(limit->maxBytes) + " bytes");
            return false;
        }
        if (auto over = reserveBudget(chunk.size())) {
            limit->stopped = std::move(over);
            return false;
        }
        // Added before the write, so that `written` matches what reserveBudget took even when the
        // write falls short, and releaseBudget hands the whole chunk back.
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
    // The flush result is only looked at after the transport error: when both went wrong, the
    // transport error is the one reported.
    const bool flushed = file.flush();
    file.close();
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        // A cancel raised by the silence timer is recast as a receive timeout, while the caller's
        // own cancel keeps its kind. A stall after the first chunk reads "no data for 30000 ms".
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

// The order of the tests decides the result: throttling first, then an outage, then the general
// mapping. Rejections, cancellations and a 404 keep their mapped kind; the remaining kinds end as
// a network failure.
Failure DownloadTransport::segmentFailure(const HttpError &error, const std::string &segment,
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
                   std::to_string(httpStatusOf(error).value_or(0)));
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

// This timer is started once and not restarted by incoming data, so a body that trickles in
// steadily is also cut off after 20 seconds.
QCoro::Task<std::variant<QByteArray, HttpError>>
DownloadTransport::fetchPlaylistBody(std::string url, HttpHeaders headers)
{
    auto token = std::make_shared<HttpCancelToken>();
    auto budget = m_timers->createTimer([token] { token->cancel(); });
    budget->start(playlistFetchBudget);
    HttpRequest request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.cancelToken = token;
    auto sending = m_http->send(std::move(request));
    auto outcome = co_await std::move(sending);
    budget->stop();
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        // The token is handed only to the budget timer and the request, so a cancel is put down to
        // the budget.
        if (error->kind == TransportErrorKind::cancel)
            error->message = "playlist fetch exceeded its budget";
        co_return *error;
    }
    co_return std::get<HttpResponse>(outcome).body;
}

Failure DownloadTransport::playlistFailure(const HttpError &error,
                                           const std::string &remoteFilename,
                                           const std::string &mediaId) const
{
    // An oversized body is told apart first, because the tests below would treat it as an ordinary
    // transport error and lose that reason.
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
    // Only rejections keep their kind here. A NotFound or Cancelled mapping, which segmentFailure
    // passes on, becomes a network failure for a playlist.
    if (mapped.kind() == FailureKind::Unauthorized ||
        mapped.kind() == FailureKind::PermissionDenied)
        return mapped;
    return Failure::network(error.message.value_or(transportErrorKindName(error.kind)));
}

} // namespace zavro
