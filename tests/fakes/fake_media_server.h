#pragma once

#include "domain/features/media/media_server.h"

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// A media server that records the formats it was asked for; its formats name their inputs so
/// tests can tell them apart.
class FakeMediaServer : public MediaServer
{
public:
    QCoro::Task<Result<void>> start() override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> pause() override { co_return Result<void>{}; }
    QCoro::Task<Result<void>> resume() override { co_return Result<void>{}; }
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
        const auto primary = request.liveSource ? *request.liveSource : *request.vodSource;
        format.remoteUrls.push_back({primary, request.primarySource});
        for (const auto &[source, url] : request.additionalRemotes)
            format.remoteUrls.push_back({url, source});
        if (request.liveSource)
            format.liveUrl = "http://127.0.0.1:7000/" + request.mediaId + "/live";
        return format;
    }

    std::uint16_t port() const override { return 0; }
    Stream<MediaPlaybackFailure> failures() const override { return m_failures.stream(); }
    std::optional<std::chrono::microseconds> offlineViewDuration(const std::string &,
                                                                 const std::string &) const override
    {
        return std::nullopt;
    }
    Result<MediaFormat> registeredHlsMediaFormat(const std::string &,
                                                 const std::optional<std::string> &) const override
    {
        return Failure::notAvailable("MediaServer");
    }

    std::set<std::string> snapshots;
    mutable std::vector<ProxyHlsRequest> proxyRequests;
    StreamController<MediaPlaybackFailure> m_failures;
};

} // namespace zavro
