#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavro {

class HttpClient;
class SecureStore;
class TimerSource;

struct GlinetWanStatus
{
    bool online = false;
    bool operator==(const GlinetWanStatus &) const = default;
    nlohmann::ordered_json toMap() const;
    static GlinetWanStatus fromMap(const nlohmann::ordered_json &map);
    /// "GlinetWanStatus(online: true)".
    std::string toString() const;
};

struct GlinetWifiNetwork
{
    std::string ssid;
    /// dBm as the router reports it.
    std::int64_t signal = 0;
    bool encrypted = false;
    bool operator==(const GlinetWifiNetwork &) const = default;
    nlohmann::ordered_json toMap() const;
    static GlinetWifiNetwork fromMap(const nlohmann::ordered_json &map);
    /// "GlinetWifiNetwork(ssid: Club, signal: -60, encrypted: true)".
    std::string toString() const;
};

/// A router call that failed; its text names the step and the status, never an answer body.
class GlinetError : public std::runtime_error
{
public:
    enum class Kind {
        /// No answer, or an HTTP status outside 2xx.
        transport,
        /// The router refused the sign-in (no session in its answer), or no password is known.
        signInRefused,
        /// The router kept refusing the session after the renewals allowed.
        sessionRefused,
        /// An answer of the wrong shape.
        malformed,
    };
    GlinetError(Kind kind, const std::string &text) : std::runtime_error(text), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// The router's admin password: never built in, asked of the user on first use and kept in the
/// secure store. Main thread only.
class RouterPasswordStore
{
public:
    explicit RouterPasswordStore(std::shared_ptr<SecureStore> store);
    QCoro::Task<std::optional<std::string>> read();
    QCoro::Task<bool> write(std::string password);
    QCoro::Task<> forget();

private:
    std::shared_ptr<SecureStore> m_store;
};

struct GlinetApiOptions
{
    /// The router's LAN address; tests point it at a fake on loopback.
    std::string baseUrl = "http://192.168.8.1";
    /// The admin password of the router's user "root"; none when it is not known yet.
    std::function<QCoro::Task<std::optional<std::string>>()> password;
    /// How often one call may sign in again after the router refused its session.
    int sessionRenewals = 2;
    std::shared_ptr<TimerSource> timers;
};

/// The travel router's JSON-RPC client: signs in as "root" by challenge and digest (the password
/// never goes out in clear), scans Wi-Fi networks, joins one as its uplink and reads the WAN
/// state. Every failure is raised as a `GlinetError`. One per process, main thread only; the
/// session id and the request counter are shared by all callers.
class GlinetApi
{
public:
    explicit GlinetApi(GlinetApiOptions options = {});
    ~GlinetApi();

    QCoro::Task<> login();
    QCoro::Task<std::vector<GlinetWifiNetwork>> scanWifiNetworks();
    QCoro::Task<> connectToWifi(std::string ssid, std::string password);
    QCoro::Task<GlinetWanStatus> getWanStatus();

    /// The lowercase hex digest the router expects for this password, salt and nonce.
    static std::string loginHash(const std::string &password, const std::string &salt,
                                 const std::string &nonce);
    const std::optional<std::string> &sessionId() const { return m_sessionId; }

private:
    /// One JSON-RPC exchange; the answer's "result" list.
    QCoro::Task<nlohmann::ordered_json> rpc(nlohmann::ordered_json params, bool *unauthorized);
    /// A call under the session, renewed when the router refuses it; the payload or null.
    QCoro::Task<nlohmann::ordered_json> call(std::string method, nlohmann::ordered_json args);

    GlinetApiOptions m_options;
    std::shared_ptr<HttpClient> m_client;
    std::optional<std::string> m_sessionId;
    std::int64_t m_nextId = 1;
};

/// Whether this computer is on the travel router's network (192.168.8.x).
class NetworkDetector
{
public:
    /// The IPv4 addresses of this computer in dotted form; may throw.
    using AddressLister = std::function<std::vector<std::string>()>;
    /// Without a lister: the machine's own interfaces.
    explicit NetworkDetector(AddressLister list = {});
    /// Never fails: a listing error is logged and answers false.
    bool isOnGlinetNetwork() const;

private:
    AddressLister m_list;
};

} // namespace zavro
