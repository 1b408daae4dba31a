/*
 * Fetches the signed-in user's roster slots in one authenticated GET and turns every outcome into
 * a claim API result. The token is asked for anew on each call, the request goes through the
 * `sendRosterRequest` helper shared with the claim API, and the status is judged before the body
 * is parsed.
 */
#include "data/services/roster/my_profile_api.h"

#include "core/json/bounded_json.h"
#include "data/repositories/server/my_roster_slots_fetch.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

namespace zavro {

MyProfileApi::MyProfileApi(RosterTokenProvider tokens, std::shared_ptr<HttpClient> http)
    : m_tokens(std::move(tokens)), m_http(std::move(http))
{}

QCoro::Task<ClaimApiResult<MyRosterSnapshot>> MyProfileApi::mySlots()
{
    std::optional<std::string> token;
    // A missing provider leaves `token` unset, which then counts as signed out just like an empty
    // token.
    if (m_tokens) {
        auto asking = m_tokens();
        token = co_await std::move(asking);
    }
    if (!token || token->empty())
        co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = "/api/v1/persons/me/roster-slots";
    request.headers.emplace_back("Authorization", "Bearer " + *token);
    auto sending = sendRosterRequest(m_http, std::move(request), m_logger, "mySlots failed");
    const auto answer = co_await std::move(sending);
    // Status 0 is the helper's sign that no usable answer came, which covers server errors from
    // 500 up as well as transport failures.
    if (answer.status == 0)
        co_return ClaimApiErr{RosterClaimErrorReason::network};
    if (answer.status == 401)
        co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    if (answer.status != 200)
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    // A 200 with a blank body is a success with a default snapshot; the parser never sees it.
    if (answer.body.trimmed().isEmpty())
        co_return ClaimApiOk<MyRosterSnapshot>{};
    const auto parsed =
        BoundedJson::parse(std::string_view(answer.body.constData(), answer.body.size()));
    // Joins a parse failure and a shape failure into one `Result`, so both are logged and answered
    // in the same place.
    auto snapshot =
        parsed ? myRosterSnapshotFrom(parsed.value()) : Result<MyRosterSnapshot>(parsed.failure());
    if (!snapshot) {
        m_logger.warning("mySlots answered with another shape", snapshot.failure());
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    co_return ClaimApiOk<MyRosterSnapshot>{std::move(snapshot).value()};
}

} // namespace zavro
