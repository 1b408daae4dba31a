#pragma once

#include "domain/features/media/media_server.h"
#include "tests/core/async/gate.h"

#include <map>
#include <optional>

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// A media server that records the calls and the formats it was asked for; its formats name their
/// inputs so tests can tell them apart, or, with `passesSourcesThrough`, a proxy format plays its
/// VOD and live sources straight away (for a real player over a loopback fixture). A start waits at
/// `startGate` when set and answers `startFailure` when set.
class FakeMediaServer : public MediaServer
{
public:
    QCoro::Task<Result<void>> start() override
    {
        calls.push_back("start");
        if (startGate)
            co_await *startGate;
        if (startFailure)
            co_return Result<void>(*startFailure);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> pause() override
    {
        calls.push_back("pause");
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> resume() override
    {
        calls.push_back("resume");
        co_return Result<void>{};
    }
    bool hasLocalSnapshot(const std::string &mediaId, const std::string &) const override
    {
        return snapshots.contains(mediaId);
    }
    MediaFormat localHlsMediaFormat(const std::string &mediaId,
                                    const std::string &type) const override
    {
        return MediaFormat{type,
                           "http://127.0.0.1:7000/" + mediaId + "/" + type + "/vod.m3u8",
                           {},
                           std::nullopt,
                           std::map<std::string, std::string>{{"x-media-id", mediaId}}};
    }
    std::optional<MediaFormat> proxyHlsMediaFormat(const ProxyHlsRequest &request) const override
    {
        proxyRequests.push_back(request);
        if (!request.vodSource && !request.liveSource)
            return std::nullopt;
        MediaFormat format;
        format.type = request.type;
        format.url = "http://127.0.0.1:7000/" + request.mediaId + "/" + request.type + "/proxy";
        if (passesSourcesThrough && request.vodSource)
            format.url = *request.vodSource;
        const auto primary = request.liveSource ? *request.liveSource : *request.vodSource;
        format.remoteUrls.push_back({primary, request.primarySource});
        for (const auto &[source, url] : request.additionalRemotes)
            format.remoteUrls.push_back({url, source});
        if (request.liveSource)
            format.liveUrl = passesSourcesThrough
                                 ? *request.liveSource
                                 : "http://127.0.0.1:7000/" + request.mediaId + "/live";
        return format;
    }

    std::uint16_t port() const override { return 0; }
    Stream<MediaPlaybackFailure> failures() const override { return m_failures.stream(); }
    std::optional<std::chrono::microseconds> offlineViewDuration(const std::string &mediaId,
                                                                 const std::string &) const override
    {
        const auto found = offlineViews.find(mediaId);
        return found == offlineViews.end() ? std::nullopt : std::optional(found->second);
    }
    /// Any URL: the fake serves no registry, it only shapes the format.
    Result<MediaFormat>
    registeredHlsMediaFormat(const std::string &url,
                             const std::optional<std::string> &liveUrl) const override
    {
        return MediaFormat{"HlsHevc", url, {}, liveUrl, {}};
    }

    std::vector<std::string> calls;
    std::optional<Failure> startFailure;
    test::Gate *startGate = nullptr;
    std::set<std::string> snapshots;
    /// The playable length of each media id's local copy.
    std::map<std::string, std::chrono::microseconds> offlineViews;
    mutable std::vector<ProxyHlsRequest> proxyRequests;
    bool passesSourcesThrough = false;
    StreamController<MediaPlaybackFailure> m_failures;
};

} // namespace zavro
