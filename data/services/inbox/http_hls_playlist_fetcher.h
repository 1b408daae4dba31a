#pragma once

#include "core/log/zavro_logger.h"
#include "domain/features/inbox/hls_playlist_fetcher.h"

#include <memory>

namespace zavro {

class HttpClient;

/// GETs an HLS playlist over HTTP(S) for the mode probe. Every status is an answer here: 404 is
/// "not found", any other status outside 2xx, a transport fault or time-out is a network error.
/// Main thread only.
class HttpHlsPlaylistFetcher : public HlsPlaylistFetcher
{
public:
    /// Without a client it makes its own: 5 s to connect, 5 s of silence while receiving.
    explicit HttpHlsPlaylistFetcher(std::shared_ptr<HttpClient> client = {});
    ~HttpHlsPlaylistFetcher() override;

    QCoro::Task<HlsFetchResult> fetch(std::string url) override;

private:
    std::shared_ptr<HttpClient> m_client;
    ZavroLogger m_logger{"HttpHlsPlaylistFetcher"};
};

} // namespace zavro
