#include "data/services/remote/router/glinet_api.h"

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "core/platform/secure_store.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QHostAddress>
#include <QNetworkInterface>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

constexpr auto routerPasswordKey = "glinet_router_password";
/// The router's answer to a session it does not accept.
constexpr std::int64_t sessionRefusedStatus = 6;

std::string hexDigest(QCryptographicHash::Algorithm algorithm, const std::string &text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), algorithm)
        .toHex()
        .toStdString();
}

/// A text member that must be there.
std::string requiredText(const Json &object, const char *key, const char *step)
{
    if (!object.is_object())
        throw GlinetError(GlinetError::Kind::malformed, std::string(step) + ": no object");
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        throw GlinetError(GlinetError::Kind::malformed,
                          std::string(step) + ": " + key + " missing or not a text");
    return found->get<std::string>();
}

} // namespace

Json GlinetWanStatus::toMap() const
{
    return Json{{"online", online}};
}

GlinetWanStatus GlinetWanStatus::fromMap(const Json &map)
{
    return GlinetWanStatus{map.value("online", false)};
}

std::string GlinetWanStatus::toString() const
{
    return std::string("GlinetWanStatus(online: ") + (online ? "true" : "false") + ")";
}

Json GlinetWifiNetwork::toMap() const
{
    return Json{{"ssid", ssid}, {"signal", signal}, {"encrypted", encrypted}};
}

GlinetWifiNetwork GlinetWifiNetwork::fromMap(const Json &map)
{
    return GlinetWifiNetwork{map.value("ssid", std::string{}), map.value("signal", std::int64_t{0}),
                             map.value("encrypted", false)};
}

std::string GlinetWifiNetwork::toString() const
{
    return "GlinetWifiNetwork(ssid: " + ssid + ", signal: " + std::to_string(signal) +
           ", encrypted: " + (encrypted ? "true" : "false") + ")";
}

RouterPasswordStore::RouterPasswordStore(std::shared_ptr<SecureStore> store)
    : m_store(std::move(store))
{}

QCoro::Task<std::optional<std::string>> RouterPasswordStore::read()
{
    if (!m_store)
        co_return std::nullopt;
    auto reading = m_store->read(routerPasswordKey);
    auto stored = co_await std::move(reading);
    if (!stored || !stored.value() || stored.value()->empty())
        co_return std::nullopt;
    std::optional<std::string> password = *stored.value();
    co_return password;
}

QCoro::Task<bool> RouterPasswordStore::write(std::string password)
{
    if (!m_store || password.empty())
        co_return false;
    auto writing = m_store->write(routerPasswordKey, std::move(password));
    const auto written = co_await std::move(writing);
    co_return written.ok();
}

QCoro::Task<> RouterPasswordStore::forget()
{
    if (!m_store)
        co_return;
    auto removing = m_store->remove(routerPasswordKey);
    co_await std::move(removing);
}

GlinetApi::GlinetApi(GlinetApiOptions options) : m_options(std::move(options))
{
    HttpClientOptions client;
    client.baseUrl = m_options.baseUrl;
    client.allowsLocalNetworkHttp = true;
    client.defaultHeaders = {{"accept", "application/json"}, {"content-type", "application/json"}};
    client.timeouts.connect = 10s;
    client.timeouts.receive = 10s;
    client.timeouts.send = 10s;
    if (auto created = HttpClient::create(std::move(client), m_options.timers))
        m_client = std::move(created).value();
}

GlinetApi::~GlinetApi() = default;

std::string GlinetApi::loginHash(const std::string &password, const std::string &salt,
                                 const std::string &nonce)
{
    const auto p = hexDigest(QCryptographicHash::Md5, password);
    const auto s = hexDigest(QCryptographicHash::Sha256, salt + ":" + p);
    return hexDigest(QCryptographicHash::Sha256, "root:" + s + ":" + nonce);
}

QCoro::Task<Json> GlinetApi::rpc(Json params, bool *unauthorized)
{
    if (!m_client)
        throw GlinetError(GlinetError::Kind::transport, "the router address is not usable");
    Json body;
    body["jsonrpc"] = "2.0";
    body["id"] = m_nextId++;
    body["method"] = "call";
    body["params"] = std::move(params);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = "/rpc";
    request.body = QByteArray::fromStdString(body.dump());
    auto sending = m_client->send(std::move(request));
    HttpOutcome outcome = co_await std::move(sending);
    if (auto *error = std::get_if<HttpError>(&outcome)) {
        const int status = error->response ? error->response->status : 0;
        if (unauthorized)
            *unauthorized = status == 401;
        throw GlinetError(GlinetError::Kind::transport,
                          std::string("router request failed (status=") + std::to_string(status) +
                              ", type=" + transportErrorKindName(error->kind) + ")");
    }
    const auto &response = std::get<HttpResponse>(outcome);
    auto parsed = BoundedJson::parse(std::string_view{
        response.body.constData(), static_cast<std::size_t>(response.body.size())});
    if (!parsed || !parsed.value().is_object())
        throw GlinetError(GlinetError::Kind::malformed, "the router answer is not a JSON object");
    const Json answer = std::move(parsed).value();
    const auto result = answer.find("result");
    if (result == answer.end() || !result->is_array() || result->empty() ||
        !(*result)[0].is_number_integer())
        throw GlinetError(GlinetError::Kind::malformed, "the router answer has no status");
    co_return *result;
}

QCoro::Task<> GlinetApi::login()
{
    std::optional<std::string> password;
    if (m_options.password) {
        auto asking = m_options.password();
        password = co_await std::move(asking);
    }
    if (!password)
        throw GlinetError(GlinetError::Kind::signInRefused, "the router password is not set");
    Json challengeArgs{{"username", "root"}};
    Json challengeParams = Json::array({"", "challenge", challengeArgs});
    auto challenging = rpc(std::move(challengeParams), nullptr);
    const Json challenge = co_await std::move(challenging);
    if (challenge.size() < 2)
        throw GlinetError(GlinetError::Kind::signInRefused, "the router gave no challenge");
    const auto &payload = challenge[1];
    if (payload.is_object() && payload.contains("alg") && !payload["alg"].is_number_integer())
        throw GlinetError(GlinetError::Kind::malformed, "challenge: alg is not an integer");
    const auto nonce = requiredText(payload, "nonce", "challenge");
    const auto salt = requiredText(payload, "salt", "challenge");
    Json loginArgs{{"username", "root"}, {"hash", loginHash(*password, salt, nonce)}};
    Json loginParams = Json::array({"", "login", loginArgs});
    auto signing = rpc(std::move(loginParams), nullptr);
    const Json signedIn = co_await std::move(signing);
    if (signedIn.size() < 2 || !signedIn[1].is_object() || !signedIn[1].contains("sid"))
        throw GlinetError(GlinetError::Kind::signInRefused, "the router refused the sign-in");
    m_sessionId = requiredText(signedIn[1], "sid", "login");
}

QCoro::Task<Json> GlinetApi::call(std::string method, Json args)
{
    if (!m_sessionId) {
        auto signing = login();
        co_await std::move(signing);
    }
    for (int renewals = 0;; ++renewals) {
        bool unauthorized = false;
        bool refused = false;
        std::optional<GlinetError> failed;
        Json result;
        try {
            Json params = Json::array({*m_sessionId, "router", method, args});
            auto calling = rpc(std::move(params), &unauthorized);
            result = co_await std::move(calling);
            refused = result[0].get<std::int64_t>() == sessionRefusedStatus;
        } catch (const GlinetError &e) {
            if (!unauthorized)
                throw;
            failed = e;
        }
        if (!refused && !failed)
            co_return result.size() > 1 ? result[1] : Json();
        // The router forgot the session (a reboot, a time-out): sign in once more and repeat,
        // a bounded number of times, so a router that refuses every session ends the call.
        m_sessionId.reset();
        if (renewals >= m_options.sessionRenewals) {
            if (failed)
                throw *failed;
            throw GlinetError(GlinetError::Kind::sessionRefused,
                              "the router refused the session of " + method);
        }
        auto signing = login();
        co_await std::move(signing);
    }
}

QCoro::Task<std::vector<GlinetWifiNetwork>> GlinetApi::scanWifiNetworks()
{
    Json args{{"ssid", ""}, {"band", "2g"}};
    auto calling = call("scan_wifi", std::move(args));
    const Json payload = co_await std::move(calling);
    std::vector<GlinetWifiNetwork> networks;
    if (payload.is_null())
        co_return networks;
    if (!payload.is_array())
        throw GlinetError(GlinetError::Kind::malformed, "scan: not a list");
    for (const auto &element : payload) {
        if (!element.is_object())
            throw GlinetError(GlinetError::Kind::malformed, "scan: an element is not an object");
        GlinetWifiNetwork network;
        if (const auto ssid = element.find("ssid"); ssid != element.end()) {
            if (!ssid->is_string())
                throw GlinetError(GlinetError::Kind::malformed, "scan: ssid is not a text");
            network.ssid = ssid->get<std::string>();
        }
        if (const auto signal = element.find("signal"); signal != element.end()) {
            if (!signal->is_number_integer())
                throw GlinetError(GlinetError::Kind::malformed, "scan: signal is not an integer");
            network.signal = signal->get<std::int64_t>();
        }
        if (const auto encryption = element.find("encryption"); encryption != element.end()) {
            if (!encryption->is_string())
                throw GlinetError(GlinetError::Kind::malformed, "scan: encryption is not a text");
            const auto text = encryption->get<std::string>();
            network.encrypted = !text.empty() && text != "none";
        }
        networks.push_back(std::move(network));
    }
    co_return networks;
}

QCoro::Task<> GlinetApi::connectToWifi(std::string ssid, std::string password)
{
    Json args{{"ssid", ssid}, {"password", password}, {"band", "2g"}};
    auto calling = call("set_repeater", std::move(args));
    co_await std::move(calling);
}

QCoro::Task<GlinetWanStatus> GlinetApi::getWanStatus()
{
    auto calling = call("get_status", Json::object());
    const Json payload = co_await std::move(calling);
    if (!payload.is_object() || !payload.contains("wan") || !payload["wan"].is_object())
        throw GlinetError(GlinetError::Kind::malformed, "status: wan is not an object");
    const auto &wan = payload["wan"];
    const auto online = wan.find("online");
    if (online != wan.end() && !online->is_boolean())
        throw GlinetError(GlinetError::Kind::malformed, "status: online is not a boolean");
    co_return GlinetWanStatus{online != wan.end() && online->get<bool>()};
}

NetworkDetector::NetworkDetector(AddressLister list) : m_list(std::move(list))
{
    if (!m_list)
        m_list = [] {
            std::vector<std::string> addresses;
            for (const auto &address : QNetworkInterface::allAddresses())
                if (address.protocol() == QAbstractSocket::IPv4Protocol)
                    addresses.push_back(address.toString().toStdString());
            return addresses;
        };
}

bool NetworkDetector::isOnGlinetNetwork() const
{
    try {
        for (const auto &address : m_list())
            if (address.starts_with("192.168.8."))
                return true;
        return false;
    } catch (const std::exception &e) {
        static const ZavroLogger log("NetworkDetector");
        log.warning("interface enumeration failed", ErrorInfo(e));
        return false;
    }
}

} // namespace zavro
