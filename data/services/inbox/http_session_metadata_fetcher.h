#pragma once

#include "domain/features/inbox/session_metadata.h"

#include "core/log/zavro_logger.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;
class HttpClient;
class TimerSource;

/// The session metadata document as the cloud hands it on from the recording box. The box may
/// write member names in camel case; both forms are read, the snake-case one first.
class SessionMetadataDocument
{
public:
    /// The document with every camel-case member also under its snake-case name where that is
    /// missing (for the videos too, when "videos" is an array).
    static nlohmann::ordered_json normalised(const nlohmann::ordered_json &body);
    /// Decodes a normalised document. Every member is required except the two teams and a
    /// video's playlist and metadata URLs; times are ISO-8601 texts (local without a zone) or
    /// epoch milliseconds. A missing or wrongly typed member fails (Decoding) naming it.
    static Result<SessionMetadata> decode(const nlohmann::ordered_json &document);
};

/// Fetches GET <cloud>/api/v1/sessions/<id>/metadata with the signed-in account's bearer over a
/// client of its own (5 s to receive the answer). Never fails but by one of the four results:
/// signed out, transport errors, 5xx and unexpected statuses are Network; 401, 403 and 404 are
/// NotFound. Main thread only.
class HttpSessionMetadataFetcher final : public SessionMetadataFetcher
{
public:
    using TokenProvider = std::function<std::optional<std::string>()>;

    /// `apiBaseUrl` may end in one "/".
    HttpSessionMetadataFetcher(std::string apiBaseUrl, TokenProvider token,
                               std::shared_ptr<TimerSource> timers = {});
    /// The token of the account session that `auth` holds at each fetch.
    static TokenProvider tokenOf(std::shared_ptr<AuthStateRepository> auth);

    QCoro::Task<SessionMetadataFetchResult> fetch(std::string sessionId) override;

private:
    std::string m_baseUrl;
    TokenProvider m_token;
    Result<std::shared_ptr<HttpClient>> m_client;
    ZavroLogger m_logger{"HttpSessionMetadataFetcher"};
};

} // namespace zavro
