#pragma once

#include "core/stream/stream.h"
#include "domain/features/inbox/hls_playlist_fetcher.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace zavro {

class TimerSource;

/// Whether a playlist still grows (live) or is finished (on demand).
enum class HlsMode { Live, Vod };
const char *hlsModeName(HlsMode mode);
enum class HlsProbeError { NotFound, Network, Malformed };
const char *hlsProbeErrorName(HlsProbeError error);

struct HlsProbeOk
{
    HlsMode mode = HlsMode::Vod;
    bool operator==(const HlsProbeOk &) const = default;
};
struct HlsProbeFailure
{
    HlsProbeError error = HlsProbeError::Network;
    bool operator==(const HlsProbeFailure &) const = default;
};
using HlsProbeResult = std::variant<HlsProbeOk, HlsProbeFailure>;

/// Tells a live HLS playlist from a finished one by its text alone, once or until it finishes.
/// Main thread only; a process-wide service.
class HlsModeProbe
{
public:
    static constexpr auto defaultPollInterval = std::chrono::seconds{10};

    HlsModeProbe(std::shared_ptr<HlsPlaylistFetcher> fetcher,
                 std::chrono::milliseconds pollInterval = defaultPollInterval,
                 std::shared_ptr<TimerSource> timers = {});

    /// One fetch, then `classify`.
    QCoro::Task<HlsProbeResult> probe(std::string url);

    /// The first probe's result; when it is live, the stream then polls every interval, one
    /// request at a time, and reports only the finished result (then closes). Failures while
    /// polling are skipped. Any other first result closes the stream at once. Cancelling the
    /// subscription stops the polling after the wait or fetch under way. One listener.
    Stream<HlsProbeResult> watch(std::string url);

    /// A body without "#EXTM3U" is malformed. A playlist is finished when it carries
    /// "#EXT-X-ENDLIST" or declares "#EXT-X-PLAYLIST-TYPE:VOD"; every other playlist is live,
    /// also a growing recording whose first segment is still in the window.
    static HlsProbeResult classify(const HlsFetchResult &fetched);

private:
    struct Watch;

    std::shared_ptr<HlsPlaylistFetcher> m_fetcher;
    std::chrono::milliseconds m_pollInterval;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace zavro
