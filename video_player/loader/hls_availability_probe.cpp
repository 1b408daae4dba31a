#include "video_player/loader/hls_availability_probe.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace zavro {

using std::chrono::milliseconds;

namespace {

LiveStreamUnavailableReason reasonForStatus(std::optional<int> status)
{
    if (!status)
        return LiveStreamUnavailableReason::NetworkError;
    if (*status == 401 || *status == 403)
        return LiveStreamUnavailableReason::AuthorizationFailed;
    if (*status == 404 || *status == 410)
        return LiveStreamUnavailableReason::UpstreamGone;
    return LiveStreamUnavailableReason::Timeout;
}

milliseconds waitAfterAttempt(int attempt)
{
    if (attempt == 1)
        return milliseconds{250};
    if (attempt == 2)
        return milliseconds{500};
    return milliseconds{1000};
}

std::string statusText(std::optional<int> status)
{
    return status ? std::to_string(*status) : std::string("null");
}

QCoro::Task<ProbeAnswer> requestOnce(std::string url, milliseconds timeout,
                                     std::map<std::string, std::string> headers)
{
    const ZavroLogger log("HlsAvailabilityProbe.http");
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(int(timeout.count()));
    request.setRawHeader("range", "bytes=0-0");
    request.setRawHeader("cache-control", "no-cache");
    for (const auto &[name, value] : headers)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    QPointer<QNetworkReply> reply = manager.get(request);
    // The body is read and dropped as it arrives: the probe only wants the status.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply)
            reply->skip(reply->bytesAvailable());
    });
    co_await qCoro(reply.data(), &QNetworkReply::finished);
    ProbeAnswer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        answer.statusCode = status.toInt();
        answer.noSource = reply->rawHeader("x-zavro-no-source") == "1";
    } else {
        const auto text = reply->errorString().toStdString();
        log.debug("HLS probe attempt failed: " +
                  std::string(reply->error() == QNetworkReply::TimeoutError ? "TimeoutException"
                                                                            : "SocketException"));
        answer.error = std::make_exception_ptr(SocketException(text));
    }
    reply->abort();
    reply->deleteLater();
    co_return answer;
}

} // namespace

ProbeHttpClient qtProbeHttpClient()
{
    return &requestOnce;
}

HlsAvailabilityProbe::HlsAvailabilityProbe(PlayerClock clock, ProbeHttpClient client)
    : m_clock(std::move(clock)), m_client(std::move(client)), m_log("HlsAvailabilityProbe")
{}

QCoro::Task<std::optional<ProbeProgress>>
HlsAvailabilityProbe::probe(std::string url, std::shared_ptr<ProbeCancelToken> token,
                            std::map<std::string, std::string> headers,
                            std::function<void(const ProbeProgress &)> onProgress)
{
    // Copies: the probe may outlive its loader's frame.
    const auto clock = m_clock;
    const auto client = m_client;
    const auto log = m_log;
    const auto started = clock.now();
    const auto elapsedNow = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(clock.now() - started);
    };
    const auto publish = [&](const ProbeProgress &progress) {
        if (onProgress)
            onProgress(progress);
    };
    std::optional<int> lastStatus;
    for (int index = 0;; ++index) {
        if (token->cancelled) {
            log.debug("HLS probe cancelled.");
            co_return std::nullopt;
        }
        const auto elapsed = elapsedNow();
        if (elapsed >= budget) {
            log.info("HLS probe budget exhausted after " +
                     std::to_string(std::chrono::duration_cast<milliseconds>(elapsed).count()) +
                     " ms, lastStatus=" + statusText(lastStatus));
            const ProbeProgress failed = ProbeFailed{reasonForStatus(lastStatus), lastStatus};
            publish(failed);
            co_return failed;
        }
        const auto remaining = std::chrono::duration_cast<milliseconds>(budget - elapsed);
        const auto timeout = remaining < attemptLimit ? remaining : milliseconds(attemptLimit);
        const auto answer = co_await client(url, timeout, headers);
        if (token->cancelled) {
            log.debug("HLS probe cancelled mid-flight.");
            co_return std::nullopt;
        }
        const int attempt = index + 1;
        const auto status = answer.statusCode;
        if (answer.noSource) {
            log.info("HLS probe fail-fast: proxy reports no reachable source (attempt " +
                     std::to_string(attempt) + ")");
            const ProbeProgress failed =
                ProbeFailed{LiveStreamUnavailableReason::NoReachableSource, status};
            publish(failed);
            co_return failed;
        }
        if (status && *status >= 200 && *status <= 299) {
            log.debug(
                "HLS probe ready after " + std::to_string(attempt) + " attempt(s), " +
                std::to_string(std::chrono::duration_cast<milliseconds>(elapsedNow()).count()) +
                " ms");
            publish(ProbeReady{});
            co_return ProbeReady{};
        }
        if (status && (*status == 401 || *status == 403)) {
            log.info("HLS probe failed permanently: status=" + std::to_string(*status) +
                     ", attempt=" + std::to_string(attempt));
            const ProbeProgress failed =
                ProbeFailed{LiveStreamUnavailableReason::AuthorizationFailed, status};
            publish(failed);
            co_return failed;
        }
        publish(
            ProbeWaiting{attempt, std::chrono::duration_cast<milliseconds>(elapsedNow()), status});
        if (token->cancelled) {
            log.debug("HLS probe cancelled.");
            co_return std::nullopt;
        }
        co_await sleepFor(clock, waitAfterAttempt(attempt));
        if (status)
            lastStatus = status;
    }
}

} // namespace zavro
