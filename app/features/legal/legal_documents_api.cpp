/*
 * Fetches one legal document from the cloud and reduces what can go wrong to a Failure. The
 * constructor builds the HTTP client, and fetchActive() sends the request, parses the body within
 * bounds and hands it to readLegalDocument(). A fetch may outlast its object, so it shares the
 * `m_alive` flag with the destructor and checks it before touching members again.
 */
#include "app/features/legal/legal_documents_api.h"

#include "core/json/bounded_json.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QUrl>

#include <chrono>

namespace zavro {

namespace {

using namespace std::chrono_literals;

// The page waits on the answer with a spinner; a stalled cloud ends in the retry view.
constexpr HttpTimeouts legalTimeouts{10s, 15s, 15s};

} // namespace

LegalDocumentsApi::LegalDocumentsApi(std::string apiBaseUrl, std::shared_ptr<TimerSource> timers)
{
    HttpClientOptions options;
    options.baseUrl = std::move(apiBaseUrl);
    options.timeouts = legalTimeouts;
    options.defaultHeaders.emplace_back("Accept", "application/json");
    auto http = HttpClient::create(std::move(options), std::move(timers));
    // Without a client the object still exists; `m_http` stays null and a fetch answers with a
    // network failure.
    if (http)
        m_http = std::move(http).value();
    else
        m_log.warning("legal documents cannot be fetched", http.failure());
}

// Fetches still waiting hold the same flag and see false when they resume.
LegalDocumentsApi::~LegalDocumentsApi()
{
    *m_alive = false;
}

QCoro::Task<Result<LegalDocument>> LegalDocumentsApi::fetchActive(std::string language,
                                                                  LegalDocumentType type)
{
    // Names the document in log lines, for example "privacy/de".
    const std::string what = std::string(legalDocumentSlug(type)) + "/" + language;
    if (!m_http) {
        m_log.warning("legal fetch network error for " + what + ": no client");
        co_return Failure::network("no cloud client");
    }
    HttpRequest request;
    request.method = HttpMethod::Get;
    // Privacy in "de" gives "/api/v1/legal/privacy?language=de"; the client adds the base URL. The
    // language is encoded so it cannot add parameters.
    request.url = std::string("/api/v1/legal/") + legalDocumentSlug(type) + "?language=" +
                  QUrl::toPercentEncoding(QString::fromStdString(language)).toStdString();
    // Flag and client are copied before the wait, as members may be gone after it.
    const auto alive = m_alive;
    auto http = m_http;
    auto sending = http->send(std::move(request));
    const HttpOutcome outcome = co_await std::move(sending);
    // Must precede any use of `m_log` below, which belongs to the object.
    if (!*alive)
        co_return Failure::cancelled("the legal documents client went away");
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        m_log.warning("legal fetch network error for " + what,
                      ErrorInfo("HttpError", error->toString()));
        co_return Failure::network(transportErrorKindName(error->kind));
    }
    const auto &response = std::get<HttpResponse>(outcome);
    const auto parsed = BoundedJson::parseAs(
        "legal document answer", std::string_view(response.body.constData(), response.body.size()));
    // A body that is literally null parses well but holds no document, so it fails like unreadable
    // JSON; just the latter has a message to log.
    if (!parsed || parsed->is_null()) {
        m_log.warning("legal fetch returned no readable body for " + what +
                      (parsed ? std::string{} : ": " + parsed.failure().message().value_or("")));
        co_return Failure::unknown("empty legal document");
    }
    // Within the reader's depth, so the copy into the reader's own form cannot overflow.
    const nlohmann::json body(parsed.value());
    auto document = readLegalDocument(body, type);
    // The page sees a decoding failure as unknown with its message kept. It is logged as an error,
    // the cases above as warnings.
    if (!document) {
        m_log.error("legal fetch failed for " + what, document.failure());
        co_return Failure::unknown(document.failure().message());
    }
    co_return document;
}

} // namespace zavro
