#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "domain/features/roster/roster_claim.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class HttpClient;
class ServerRepo;
struct HttpRequest;

/// Yields the signed-in user's access token, none when nobody is signed in.
using RosterTokenProvider = std::function<QCoro::Task<std::optional<std::string>>()>;

/// The token of the account session as stored at each call: none without one, when it is empty
/// or when it cannot be read.
RosterTokenProvider storedAccessTokenOf(std::shared_ptr<ServerRepo> server);

/// A client for the account pages' own calls to the cloud API at `apiBaseUrl`, bounded by 10 s
/// to connect and 10 s of a silent answer.
Result<std::shared_ptr<HttpClient>> rosterApiHttpClient(const std::string &apiBaseUrl);

/// How one exchange of the account pages' clients ended: an answer with a status below 500, or
/// a transport failure (connection, time-out, 500 and above), already logged as a warning.
struct RosterHttpAnswer
{
    /// Zero for a transport failure.
    int status = 0;
    QByteArray body;
};
QCoro::Task<RosterHttpAnswer> sendRosterRequest(std::shared_ptr<HttpClient> http,
                                                HttpRequest request, const ZavroLogger &logger,
                                                std::string failureMessage);

/// The client of the roster claim endpoints: the public preview of a claim token, claiming a
/// slot, self registration, and unlinking the user from a slot. Tokens and slot ids are checked
/// before they go into a path; the preview is asked for without credentials. Main thread only;
/// owned by the page that made it.
class RosterClaimApi
{
public:
    /// `http` has the API base URL as its own.
    RosterClaimApi(std::shared_ptr<HttpClient> http, RosterTokenProvider tokens);

    QCoro::Task<ClaimApiResult<ClaimPreview>> lookup(std::string token);
    QCoro::Task<ClaimApiResult<ClaimResult>> selectSlot(std::string slotId, std::string token);
    /// "number" and "position" are sent only when not empty.
    QCoro::Task<ClaimApiResult<ClaimResult>> selfRegister(std::string name, std::string number,
                                                          std::string position, std::string token);
    QCoro::Task<ClaimApiResult<>> unlink(std::string slotId);

    /// The preview under "data" of a lookup answer; none when the answer lacks "data", "org" or
    /// "entity" objects or holds a value of another type than expected.
    static std::optional<ClaimPreview> previewFrom(const QByteArray &body);
    /// The slot under "data" of a claim answer (a missing "data" reads as an empty object); none
    /// for a body that is no JSON object or a number or position that is no text.
    static std::optional<ClaimResult> claimResultFrom(const QByteArray &body);

private:
    QCoro::Task<std::optional<std::string>> accessToken();

    std::shared_ptr<HttpClient> m_http;
    RosterTokenProvider m_tokens;
    ZavroLogger m_logger{"RosterClaimApi"};
};

} // namespace zavro
