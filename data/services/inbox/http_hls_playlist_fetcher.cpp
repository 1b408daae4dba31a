/*
 * Performs one GET per call and sorts the outcome into three results: playlist text, not found, or
 * network error. The constructor settles which HttpClient is used, and fetch then awaits that
 * client's send and reads the HttpError branch before the plain response. Failures are logged with
 * the URL, except a 404 and an empty body, which return silently.
 */
#include "data/services/inbox/http_hls_playlist_fetcher.h"

#include "data/services/remote/http_client.h"

namespace zavro {

namespace {

std::shared_ptr<HttpClient> ownClient()
{
    HttpClientOptions options;
    options.timeouts.connect = std::chrono::seconds{5};
    options.timeouts.receive = std::chrono::seconds{5};
    // A client without base URL always validates.
    return HttpClient::create(std::move(options)).value();
}

} // namespace

// A client handed in brings its own time-outs, since fetch sets none on the request; the 5 s
// limits hold only for the client made here.
HttpHlsPlaylistFetcher::HttpHlsPlaylistFetcher(std::shared_ptr<HttpClient> client)
    : m_client(client ? std::move(client) : ownClient())
{}

HttpHlsPlaylistFetcher::~HttpHlsPlaylistFetcher() = default;

QCoro::Task<HlsFetchResult> HttpHlsPlaylistFetcher::fetch(std::string url)
{
    HttpRequest request;
    request.method = HttpMethod::Get;
    // Copied, not moved, because the log lines after the await still need the URL.
    request.url = url;
    // The client lives as long as this fetcher, a process-wide service; the exchange keeps its
    // own reference while it runs.
    auto client = m_client;
    auto sending = client->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        // An error that carries a response means the server did answer, so its status decides;
        // without one the exchange itself failed.
        if (error->response) {
            if (error->response->status == 404)
                co_return HlsFetchNotFound{};
            m_logger.info("HLS fetch HTTP " + std::to_string(error->response->status) + " for " +
                          url);
            co_return HlsFetchNetworkError{};
        }
        m_logger.info("HLS fetch failed for " + url,
                      ErrorInfo{transportErrorKindName(error->kind), error->toString()});
        co_return HlsFetchNetworkError{};
    }
    const auto &response = std::get<HttpResponse>(outcome);
    if (response.status < 200 || response.status > 299) {
        m_logger.info("HLS fetch HTTP " + std::to_string(response.status) + " for " + url);
        co_return HlsFetchNetworkError{};
    }
    // A 204, or a 200 with no bytes, ends as a network error, so HlsFetchOk always carries some
    // text.
    if (response.body.isEmpty())
        co_return HlsFetchNetworkError{};
    co_return HlsFetchOk{response.body.toStdString()};
}

} // namespace zavro
