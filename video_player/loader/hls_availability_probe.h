#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"
#include "video_player/async/player_clock.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

/// Not available yet; the probe goes on. `status` is none when the request failed.
struct ProbeWaiting
{
    int attempt = 1;
    std::chrono::milliseconds elapsed{0};
    std::optional<int> status;
    bool operator==(const ProbeWaiting &) const = default;
};
/// The playlist answered with a 2xx status.
struct ProbeReady
{
    bool operator==(const ProbeReady &) const = default;
};
/// The probe gave up.
struct ProbeFailed
{
    LiveStreamUnavailableReason reason = LiveStreamUnavailableReason::NetworkError;
    std::optional<int> lastStatus;
    bool operator==(const ProbeFailed &) const = default;
};
/// Progress of the availability probe of a live playlist.
using ProbeProgress = std::variant<ProbeWaiting, ProbeReady, ProbeFailed>;

/// Stops a probe before its next request and after each answer.
struct ProbeCancelToken
{
    bool cancelled = false;
    void cancel() { cancelled = true; }
};

/// One probe request's outcome: the status, whether the media server said that no source is
/// reachable, or the error when there was no answer.
struct ProbeAnswer
{
    std::exception_ptr error;
    bool noSource = false;
    std::optional<int> statusCode;
};

/// One attempt: GET the URL with a timeout and headers.
using ProbeHttpClient =
    std::function<QCoro::Task<ProbeAnswer>(std::string url, std::chrono::milliseconds timeout,
                                           std::map<std::string, std::string> headers)>;

/// The probe's request over Qt's network stack: a ranged one-byte GET with caches forbidden, the
/// body discarded as it arrives, no redirects, the connection closed afterwards.
ProbeHttpClient qtProbeHttpClient();

/// Polls one HLS playlist URL until it answers with a 2xx status, answers 401 or 403, the media
/// server reports that no source is reachable, or its budget of 30 s is used up. Main thread.
class HlsAvailabilityProbe
{
public:
    static constexpr auto budget = std::chrono::seconds{30};
    static constexpr auto attemptLimit = std::chrono::seconds{12};

    HlsAvailabilityProbe(PlayerClock clock, ProbeHttpClient client = qtProbeHttpClient());

    /// Hands every event to `onProgress` and answers the terminal one; none when cancelled.
    QCoro::Task<std::optional<ProbeProgress>>
    probe(std::string url, std::shared_ptr<ProbeCancelToken> token,
          std::map<std::string, std::string> headers,
          std::function<void(const ProbeProgress &)> onProgress);

private:
    PlayerClock m_clock;
    ProbeHttpClient m_client;
    ZavroLogger m_log;
};

} // namespace zavro
