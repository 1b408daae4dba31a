/*
 * Finds the stream to play on another team's box from its address, a session id and a guest key.
 * resolve() reduces the address to an origin, builds an HTTP client for it, asks for the box's
 * identity and then its recordings, and picks one recording of the session. The helpers above it
 * parse the address, convert seconds and check playlists. Each step that fails ends the call with
 * a failure, so a stream is returned only with a playlist that passed the check.
 */
#include "data/repositories/box/guest_box_resolver_impl.h"

#include "core/config/base_globals.h"
#include "core/format/trim.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/box/zavro_box_api.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zavro {

namespace {

constexpr const char *noUsablePlaylist = "recording carries no usable playlist URL";

const ZavroLogger &logger()
{
    static const ZavroLogger log("GuestBoxResolverImpl");
    return log;
}

/// The scheme, host and port of the invitation's address; only "https://" keeps TLS, anything
/// else (no scheme, "http://") talks plain http as the box does on its own network.
struct GuestBoxOrigin
{
    std::string scheme;
    std::string hostAndPort;
};

// Only a leading scheme is interpreted, and the rest is cut at the first path, query or fragment
// sign. For "box:8080/live?a=1" no prefix matches, so the scheme stays "http" and the host part
// becomes "box:8080".
GuestBoxOrigin guestOriginOf(std::string_view box)
{
    GuestBoxOrigin origin{"http", {}};
    const auto startsWith = [&](std::string_view prefix) {
        // The size check keeps std::equal within the text. Only the box's side is lowered, so the
        // prefixes passed in must be lower case.
        return box.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), box.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (startsWith("https://")) {
        origin.scheme = "https";
        box.remove_prefix(8);
    } else if (startsWith("http://")) {
        box.remove_prefix(7);
    }
    origin.hostAndPort = std::string(box.substr(0, box.find_first_of("/?#")));
    return origin;
}

// Converts with rounding to the nearest millisecond, so 1.25 becomes 1250. Negative, infinite and
// NaN values give zero, the last two because llround has no defined result for them.
std::chrono::milliseconds fromSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return std::chrono::milliseconds{0};
    return std::chrono::milliseconds{std::llround(seconds * 1000.0)};
}

/// A playlist the player may open: http or https on the guest box's own host. A box that names
/// a file, another host or no scheme at all is not followed.
bool isUsablePlaylist(const std::string &url, const QString &boxHost)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    const auto scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Compares host names only, without regard to case; the port may differ from the one in the
    // invitation.
    return !parsed.host().isEmpty() && parsed.host().compare(boxHost, Qt::CaseInsensitive) == 0;
}

} // namespace

GuestBoxResolverImpl::GuestBoxResolverImpl(std::shared_ptr<const BaseGlobals> globals,
                                           std::shared_ptr<TimerSource> timers)
    : m_globals(std::move(globals)), m_timers(std::move(timers))
{}

// The strings are taken by value so that they live in the coroutine frame across the awaits.
// m_globals and m_timers are read before the first await.
QCoro::Task<Result<GuestLiveStream>>
GuestBoxResolverImpl::resolve(std::string boxHost, std::string boxSessionId, std::string guestKey)
{
    const auto origin = guestOriginOf(boxHost);
    HttpClientOptions options;
    options.baseUrl = origin.scheme + "://" + origin.hostAndPort + "/api";
    // The guest box stands on the opposing team's network and speaks no TLS there.
    options.allowsLocalNetworkHttp = true;
    options.defaultHeaders.emplace_back("accept", "application/json");
    if (m_globals) {
        try {
            options.defaultHeaders.emplace_back("User-Agent", m_globals->userAgent());
            options.defaultHeaders.emplace_back("App-Version", m_globals->appVersion());
        } catch (const GlobalsError &) {
            // Globals not filled yet: the box gets the request without them.
        }
    }
    options.defaultHeaders.emplace_back("X-Guest-Key", std::move(guestKey));
    options.timeouts.connect = timeout;
    options.timeouts.receive = timeout;
    auto client = HttpClient::create(std::move(options), m_timers);
    if (!client) {
        logger().info("guest box " + boxHost +
                      " has no usable address: " + client.failure().toString());
        co_return client.failure();
    }
    ZavroBoxApi api(std::move(client).value());

    // Asked first because the node id is needed both for the result and for the details of the
    // not-found failure.
    auto asking = api.getRecorderInfo();
    const auto info = co_await std::move(asking);
    if (!info) {
        logger().info("guest box " + boxHost +
                      " did not answer /info: " + info.failure().toString());
        co_return info.failure();
    }
    auto listing = api.getRecordings();
    const auto recordings = co_await std::move(listing);
    if (!recordings) {
        logger().info("guest box " + boxHost +
                      " refused /recordings: " + recordings.failure().toString());
        co_return recordings.failure();
    }

    // Holds pointers into `recordings`, which must therefore stay alive and unchanged until the
    // stream is filled in.
    std::vector<const RecordingResource *> candidates;
    for (const auto &recording : recordings.value())
        if (recording.data.sessionId == boxSessionId && !recording.abortedAt)
            candidates.push_back(&recording);
    // Equal starts keep the box's order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto *a, const auto *b) { return a->startTime > b->startTime; });
    if (candidates.empty()) {
        const auto support = guestBoxNotRecordingDetails({info.value().nodeId});
        co_return Failure::notFound("no recording for that session yet").withSupportData(support);
    }
    // The list runs from newest to oldest, so this finds the newest live recording. A live one
    // from 14:00 wins over a finished one from 15:00; without a live one the newest of any type is
    // taken.
    const auto live = std::find_if(candidates.begin(), candidates.end(),
                                   [](const auto *r) { return r->type == RecordingType::Live; });
    const RecordingResource &chosen = live != candidates.end() ? **live : *candidates.front();

    const auto boxHostName = QUrl(QString::fromStdString("http://" + origin.hostAndPort)).host();
    // The VOD address stands in only when the main one is empty. A main address that is present
    // but unusable fails the call instead of falling back.
    const std::string playlist = chosen.url.empty() ? chosen.urlVod : chosen.url;
    if (!isUsablePlaylist(playlist, boxHostName))
        co_return Failure::decoding(noUsablePlaylist);

    GuestLiveStream stream;
    stream.recorderId = info.value().nodeId;
    stream.recordingId = chosen.uuid;
    stream.name = chosen.camera.name;
    stream.isLive = chosen.type == RecordingType::Live;
    stream.startTime = chosen.startTime;
    if (chosen.duration)
        stream.duration = fromSeconds(*chosen.duration);
    stream.width = double(chosen.width);
    stream.height = double(chosen.height);
    stream.latency = fromSeconds(chosen.latency);
    stream.playlistUrl = playlist;
    // The VOD playlist is optional: one that is blank or unusable is left out, and the stream is
    // still returned.
    const auto vod = trimmedUnicode(chosen.urlVod);
    if (!vod.empty() && isUsablePlaylist(vod, boxHostName))
        stream.vodPlaylistUrl = vod;
    co_return stream;
}

} // namespace zavro
