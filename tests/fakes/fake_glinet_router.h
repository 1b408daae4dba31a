#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zavro::test {

/// The travel router's JSON-RPC API on 127.0.0.1: "challenge" and "login" as user "root" with the
/// digest of `password`, then "router" calls under the session it issued ("get_status",
/// "scan_wifi", "set_repeater"). It keeps every request's JSON and answers a call with an unknown
/// session with status 6. The test scripts the networks, the WAN answers and refusals.
class FakeGlinetRouter
{
public:
    explicit FakeGlinetRouter(std::string password = "router-pw") : m_password(std::move(password))
    {
        m_peer.responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (request.path() != "/rpc")
                return std::nullopt;
            return answer(
                nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false));
        };
    }

    std::string baseUrl() const { return m_peer.baseUrl(); }
    FakeHttpPeer &peer() { return m_peer; }

    /// The digest the router expects (its own computation of it).
    static std::string hashFor(const std::string &password, const std::string &salt,
                               const std::string &nonce)
    {
        const auto hex = [](QCryptographicHash::Algorithm a, const std::string &t) {
            return QCryptographicHash::hash(QByteArray::fromStdString(t), a).toHex().toStdString();
        };
        const auto p = hex(QCryptographicHash::Md5, password);
        const auto s = hex(QCryptographicHash::Sha256, salt + ":" + p);
        return hex(QCryptographicHash::Sha256, "root:" + s + ":" + nonce);
    }

    /// Every JSON-RPC request in arrival order.
    std::vector<nlohmann::ordered_json> calls;
    nlohmann::ordered_json networks = nlohmann::ordered_json::array();
    /// The "online" flags of successive get_status answers; the last one repeats. Empty: false.
    std::deque<bool> wanOnline;
    /// get_status answers a 500 this many times first.
    int wanFailures = 0;
    /// Answer every router call with status 6, even under a fresh session.
    bool refuseEverySession = false;
    /// The next this many calls get status 6.
    int expireSessions = 0;
    /// Answer a call without payload: "result": [0].
    bool bareResult = false;
    std::vector<std::pair<std::string, std::string>> repeaterJoins;
    int logins = 0;

private:
    static FakeReply json(const nlohmann::ordered_json &body, int status = 200)
    {
        return FakeReply{.status = status,
                         .headers = {{"content-type", "application/json"}},
                         .body = QByteArray::fromStdString(body.dump())};
    }
    FakeReply result(const nlohmann::ordered_json &id, nlohmann::ordered_json list)
    {
        return json({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(list)}});
    }
    FakeReply answer(const nlohmann::ordered_json &request)
    {
        calls.push_back(request);
        if (!request.is_object() || !request.contains("params") || !request["params"].is_array())
            return json({{"error", "bad request"}}, 400);
        const auto &id = request["id"];
        const auto &params = request["params"];
        if (params.size() == 3 && params[0] == "" && params[1] == "challenge") {
            m_nonce = "nonce-" + std::to_string(calls.size());
            return result(id, {0, {{"alg", 1}, {"nonce", m_nonce}, {"salt", "salt-1"}}});
        }
        if (params.size() == 3 && params[0] == "" && params[1] == "login") {
            if (params[2].value("hash", "") != hashFor(m_password, "salt-1", m_nonce))
                return result(id, {-32000});
            ++logins;
            m_sid = "sid-" + std::to_string(logins);
            return result(id, {0, {{"sid", m_sid}}});
        }
        if (params.size() != 4 || params[0] != m_sid || refuseEverySession || expireSessions > 0) {
            if (expireSessions > 0)
                --expireSessions;
            return result(id, {6});
        }
        if (bareResult)
            return result(id, {0});
        const std::string method = params[2];
        if (method == "get_status") {
            if (wanFailures > 0) {
                --wanFailures;
                return json({{"error", "busy"}}, 500);
            }
            bool online = false;
            if (!wanOnline.empty()) {
                online = wanOnline.front();
                if (wanOnline.size() > 1)
                    wanOnline.pop_front();
            }
            return result(id, {0, {{"wan", {{"online", online}}}}});
        }
        if (method == "scan_wifi")
            return result(id, {0, networks});
        if (method == "set_repeater") {
            repeaterJoins.emplace_back(params[3].value("ssid", ""),
                                       params[3].value("password", ""));
            return result(id, {0});
        }
        return result(id, {-32601});
    }

    std::string m_password;
    std::string m_nonce;
    std::string m_sid;
    FakeHttpPeer m_peer;
};

} // namespace zavro::test
