/*
 * Carries out the roster claim operations against the cloud: previewing a claim link, taking a
 * slot, registering oneself and unlinking a slot. Each operation checks its inputs first, sends
 * one request through `sendRosterRequest`, maps the status to a reason and, where the answer
 * matters, reads the body with a static parser that yields none for an unusable shape. The token
 * provider, the client factory and the send helper are free functions, so other roster services
 * can use them too. Failures come back as `ClaimApiErr` values.
 */
#include "data/services/roster/roster_claim_api.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "domain/features/account/server_repo.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Applies to connecting and to receiving separately, for clients made by `rosterApiHttpClient`.
constexpr auto timeout = std::chrono::seconds{10};

/// The string under `key`; none when missing or null. Another type throws (caught by the
/// readers, which then refuse the whole answer).
std::optional<std::string> optionalString(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::invalid_argument(std::string(key) + " is not a text");
    return it->get<std::string>();
}

// A blank body counts as an empty object, while invalid JSON or another top-level type, such as
// `[]`, gives none. The callers differ on the blank case: `previewFrom` refuses it for lack of
// "data", whereas `claimResultFrom` carries on with it.
std::optional<Json> parsedObject(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return Json::object();
    auto parsed = BoundedJson::parse(std::string_view(body.constData(), body.size()));
    if (!parsed || !parsed.value().is_object())
        return std::nullopt;
    return std::move(parsed).value();
}

// Takes the pointer by value so that the coroutine itself keeps the repository alive across the
// await. A failed read, an absent session and an empty token all end as none, so callers cannot
// tell them apart.
QCoro::Task<std::optional<std::string>> storedToken(std::shared_ptr<ServerRepo> server)
{
    if (!server)
        co_return std::nullopt;
    auto reading = server->getAuthSession();
    const auto stored = co_await std::move(reading);
    if (!stored || !stored.value() || stored.value()->token.empty())
        co_return std::nullopt;
    co_return std::string(stored.value()->token);
}

// The token is inserted without encoding, so callers must have passed it through `isClaimToken`
// first.
std::string claimPath(const std::string &token, const char *suffix)
{
    return "/api/v1/claim/" + token + suffix;
}

} // namespace

// The provider shares ownership of the repository and reads the session again on every call, so a
// token renewed in between is picked up. A null `server` still gives a callable provider, one that
// answers none.
RosterTokenProvider storedAccessTokenOf(std::shared_ptr<ServerRepo> server)
{
    return [server] { return storedToken(server); };
}

// Sets no default headers, which is why each operation adds its own "Authorization" and
// "Content-Type".
Result<std::shared_ptr<HttpClient>> rosterApiHttpClient(const std::string &apiBaseUrl)
{
    HttpClientOptions options;
    options.baseUrl = apiBaseUrl;
    options.timeouts.connect = timeout;
    options.timeouts.receive = timeout;
    return HttpClient::create(std::move(options));
}

// Reduces an outcome to a status and a body. A 404 reported as an `HttpError` is returned as 404
// with its body, while a 503 or a lost connection is logged and returned as the default answer,
// which callers recognise by status 0. `http` must not be null. `logger` is held by reference
// across the await, so its owner has to outlive the task.
QCoro::Task<RosterHttpAnswer> sendRosterRequest(std::shared_ptr<HttpClient> http,
                                                HttpRequest request, const ZavroLogger &logger,
                                                std::string failureMessage)
{
    auto sending = http->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    if (const auto *response = std::get_if<HttpResponse>(&outcome))
        co_return RosterHttpAnswer{response->status, response->body};
    const auto &error = std::get<HttpError>(outcome);
    // Every status below 500 is an answer the operation maps itself.
    if (error.response && error.response->status > 0 && error.response->status < 500)
        co_return RosterHttpAnswer{error.response->status, error.response->body};
    // HttpError::toString redacts the URL, so a claim token in the path never reaches the log.
    logger.warning(failureMessage, ErrorInfo("HttpError", error.toString()));
    co_return RosterHttpAnswer{};
}

RosterClaimApi::RosterClaimApi(std::shared_ptr<HttpClient> http, RosterTokenProvider tokens)
    : m_http(std::move(http)), m_tokens(std::move(tokens))
{}

// Folds a missing provider, no token and an empty token into none, so the operations need a single
// check before they build a bearer header.
QCoro::Task<std::optional<std::string>> RosterClaimApi::accessToken()
{
    if (!m_tokens)
        co_return std::nullopt;
    auto asking = m_tokens();
    auto token = co_await std::move(asking);
    if (!token || token->empty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<ClaimApiResult<ClaimPreview>> RosterClaimApi::lookup(std::string token)
{
    // Only a well-formed token goes into the path; anything else cannot be a claim link.
    if (!isClaimToken(token))
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = claimPath(token, "");
    // The preview is public: it is asked for without credentials even when someone is signed in.
    auto sending = sendRosterRequest(m_http, std::move(request), m_logger, "lookup failed");
    const auto answer = co_await std::move(sending);
    // Has to come before the range check below: 0 is under 400 and would otherwise reach the
    // parser as if it were an answer.
    if (answer.status == 0)
        co_return ClaimApiErr{RosterClaimErrorReason::network};
    if (answer.status == 404)
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    // Other error statuses share one reason, for example 410 or 429. Anything below 400 goes on to
    // the parser, which decides by the body's shape.
    if (answer.status >= 400)
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    auto preview = previewFrom(answer.body);
    if (!preview) {
        m_logger.warning("lookup answered with a preview of another shape");
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    co_return ClaimApiOk<ClaimPreview>{std::move(*preview)};
}

// Sign-in is checked before the link, so a signed-out user with a malformed token gets
// `notAuthenticated`. Neither case sends a request.
QCoro::Task<ClaimApiResult<ClaimResult>> RosterClaimApi::selectSlot(std::string slotId,
                                                                    std::string token)
{
    const auto bearer = co_await accessToken();
    if (!bearer)
        co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    if (!isClaimToken(token))
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = claimPath(token, "/select-slot");
    request.headers.emplace_back("Authorization", "Bearer " + *bearer);
    request.headers.emplace_back("Content-Type", "application/json");
    Json body = Json::object();
    // The slot id travels as a JSON string here, so the dump escapes it and no path encoding is
    // needed, unlike in `unlink`.
    body["roster_slot_id"] = slotId;
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    auto sending = sendRosterRequest(m_http, std::move(request), m_logger, "select-slot failed");
    const auto answer = co_await std::move(sending);
    // Just 200 leads on to the parser. A 201 would end as `unknown` here, although `selfRegister`
    // accepts it.
    switch (answer.status) {
    case 0: co_return ClaimApiErr{RosterClaimErrorReason::network};
    case 200: break;
    case 401: co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    case 404: co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    case 409: co_return ClaimApiErr{RosterClaimErrorReason::slotAlreadyClaimed};
    default: co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    auto result = claimResultFrom(answer.body);
    if (!result) {
        m_logger.warning("select-slot answered with a result of another shape");
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    co_return ClaimApiOk<ClaimResult>{std::move(*result)};
}

// Works like `selectSlot`, with the same order of checks and the same result parser, but sends the
// player's details instead of a slot id.
QCoro::Task<ClaimApiResult<ClaimResult>> RosterClaimApi::selfRegister(std::string name,
                                                                      std::string number,
                                                                      std::string position,
                                                                      std::string token)
{
    const auto bearer = co_await accessToken();
    if (!bearer)
        co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    if (!isClaimToken(token))
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = claimPath(token, "/self-register");
    request.headers.emplace_back("Authorization", "Bearer " + *bearer);
    request.headers.emplace_back("Content-Type", "application/json");
    Json body = Json::object();
    body["name"] = name;
    // Empty text means "not given", so the key is left out instead of being sent as "". With
    // number "7" and an empty position the body holds "name" and "number"; "name" is sent in every
    // case.
    if (!number.empty())
        body["number"] = number;
    if (!position.empty())
        body["position"] = position;
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    auto sending = sendRosterRequest(m_http, std::move(request), m_logger, "self-register failed");
    const auto answer = co_await std::move(sending);
    switch (answer.status) {
    case 0: co_return ClaimApiErr{RosterClaimErrorReason::network};
    // Both success statuses are read the same way, so the caller does not learn which of them
    // came.
    case 200:
    case 201: break;
    case 401: co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    case 403: co_return ClaimApiErr{RosterClaimErrorReason::selfRegistrationDisabled};
    case 404: co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    default: co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    auto result = claimResultFrom(answer.body);
    if (!result) {
        m_logger.warning("self-register answered with a result of another shape");
        co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
    co_return ClaimApiOk<ClaimResult>{std::move(*result)};
}

// Needs a signed-in user but no claim token, because the slot is addressed by its id. Success
// rests on the status alone; the answer's body is not read.
QCoro::Task<ClaimApiResult<>> RosterClaimApi::unlink(std::string slotId)
{
    const auto bearer = co_await accessToken();
    if (!bearer)
        co_return ClaimApiErr{RosterClaimErrorReason::notAuthenticated};
    // A slot id comes from the server's answer: it enters the path only as one encoded segment.
    const auto segment = encodePathSegment(slotId, "roster slot id");
    // An id that cannot be encoded names no reachable slot, so it gets the same reason as a 404,
    // without a request.
    if (!segment)
        co_return ClaimApiErr{RosterClaimErrorReason::slotNotFound};
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = "/api/v1/roster-slots/" + segment.value() + "/unlink";
    request.headers.emplace_back("Authorization", "Bearer " + *bearer);
    auto sending = sendRosterRequest(m_http, std::move(request), m_logger, "unlink failed");
    const auto answer = co_await std::move(sending);
    switch (answer.status) {
    case 0: co_return ClaimApiErr{RosterClaimErrorReason::network};
    case 200: co_return ClaimApiOk<std::monostate>{};
    case 404: co_return ClaimApiErr{RosterClaimErrorReason::slotNotFound};
    default: co_return ClaimApiErr{RosterClaimErrorReason::unknown};
    }
}

// Strict about the frame and lenient about the extras: "data", "org" and "entity" must be objects
// or the preview is refused, while a missing or wrongly typed list or count leaves its field at
// the default.
std::optional<ClaimPreview> RosterClaimApi::previewFrom(const QByteArray &body)
{
    const auto answer = parsedObject(body);
    if (!answer)
        return std::nullopt;
    try {
        const auto data = answer->find("data");
        if (data == answer->end() || !data->is_object())
            return std::nullopt;
        const auto org = data->find("org");
        const auto entity = data->find("entity");
        if (org == data->end() || !org->is_object() || entity == data->end() ||
            !entity->is_object())
            return std::nullopt;
        ClaimPreview preview;
        preview.org = ClaimOrg{jsonMemberText(*org, "id"), jsonMemberText(*org, "name")};
        preview.entity =
            ClaimEntity{jsonMemberText(*entity, "id"), jsonMemberText(*entity, "name")};
        if (const auto slots = data->find("unclaimedSlots");
            slots != data->end() && slots->is_array()) {
            for (const auto &item : *slots) {
                // An item that is not an object is skipped, but an object with a wrongly typed
                // member is not: `{"name": 7}` makes `optionalString` throw, and the whole preview
                // is refused.
                if (!item.is_object())
                    continue;
                preview.unclaimedSlots.push_back(UnclaimedSlot{
                    jsonMemberText(item, "id"), optionalString(item, "name"),
                    optionalString(item, "number"), optionalString(item, "position")});
            }
        }
        if (const auto taken = data->find("takenNumbers");
            taken != data->end() && taken->is_array()) {
            for (const auto &item : *taken) {
                if (item.is_null())
                    continue;
                // Shirt numbers are kept as text, whichever type the server uses: 7 becomes "7",
                // and "07" keeps its zero. Nulls and empty texts are dropped.
                auto text = item.is_string() ? item.get<std::string>() : item.dump();
                if (!text.empty())
                    preview.takenNumbers.push_back(std::move(text));
            }
        }
        if (const auto count = data->find("rosterSlotCount");
            count != data->end() && count->is_number()) {
            // Read as a double first because converting an out-of-range or NaN double to int is
            // undefined. NaN fails both comparisons, and the bounds fit a 32-bit int. A fraction
            // is cut off, so 12.9 gives 12.
            const double value = count->get<double>();
            // A count from a peer: only a finite value within range becomes an integer.
            if (value > -1e9 && value < 1e9)
                preview.rosterSlotCount = static_cast<int>(value);
        }
        const auto mode = data->find("selfRegistration");
        // A missing mode and one that is not text are both passed on as none, leaving the choice
        // to the converter. A wrong type here does not refuse the preview.
        preview.selfRegistration = selfRegistrationModeFromWire(
            mode != data->end() && mode->is_string() ? std::optional(mode->get<std::string>())
                                                     : std::nullopt);
        return preview;
    } catch (const std::exception &) {
        // Takes in the throws of `optionalString` and of the JSON library alike, so callers have
        // just an empty optional to handle and no exception crosses the coroutine.
        return std::nullopt;
    }
}

// Shared by `selectSlot` and `selfRegister`, and called after they have accepted the status. None
// makes them log a warning and answer `unknown`.
std::optional<ClaimResult> RosterClaimApi::claimResultFrom(const QByteArray &body)
{
    const auto answer = parsedObject(body);
    if (!answer)
        return std::nullopt;
    try {
        // Missing or null "data" is read as an empty object and not refused at once; "data" of
        // another type, such as a list, is refused.
        Json data = Json::object();
        if (const auto it = answer->find("data"); it != answer->end() && !it->is_null()) {
            if (!it->is_object())
                return std::nullopt;
            data = *it;
        }
        ClaimResult result;
        result.rosterSlotId = jsonMemberText(data, "rosterSlotId");
        result.entityId = jsonMemberText(data, "entityId");
        result.personId = jsonMemberText(data, "personId");
        // These two must be text, null or absent. A JSON number such as 7 throws and refuses the
        // whole result, unlike in "takenNumbers", where it is turned into text.
        result.number = optionalString(data, "number");
        result.position = optionalString(data, "position");
        const auto state = data.find("approvalState");
        // As with the preview's mode, a state that is not text is treated as absent, and the
        // converter picks the value for it.
        result.approvalState = rosterSlotApprovalStateFromWire(
            state != data.end() && state->is_string() ? std::optional(state->get<std::string>())
                                                      : std::nullopt);
        return result;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace zavro
