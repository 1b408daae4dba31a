#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// What the fake sync APIs of the box and the cloud share: their JSON answers, and what reached
/// their peer on 127.0.0.1, read back per path. The peer is the fake's own, or one it shares with
/// another fake so that both answer at one address.
class FakeSyncApi
{
public:
    FakeSyncApi(const FakeSyncApi &) = delete;
    FakeSyncApi &operator=(const FakeSyncApi &) = delete;

    /// A JSON answer; a null body sends none.
    static FakeReply reply(int status, const nlohmann::ordered_json &body = {},
                           std::vector<std::pair<std::string, std::string>> headers = {})
    {
        FakeReply answer;
        answer.status = status;
        answer.headers = std::move(headers);
        if (!body.is_null()) {
            answer.headers.emplace_back("content-type", "application/json");
            answer.body = QByteArray::fromStdString(body.dump());
        }
        return answer;
    }
    /// An error answer `{"code": code}`.
    static FakeReply refusal(int status, const std::string &code)
    {
        return reply(status, nlohmann::ordered_json{{"code", code}});
    }

    FakeHttpPeer &peer() { return *m_peer; }
    std::string baseUrl() const { return m_peer->baseUrl(); }
    int count(const std::string &path) const { return m_peer->requestCount(path); }
    std::vector<RecordedRequest> requests(const std::string &path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto &request : m_peer->requests())
            if (request.path() == path)
                found.push_back(request);
        return found;
    }
    /// The bodies of the calls to `path`, parsed with their key order kept.
    std::vector<nlohmann::ordered_json> bodies(const std::string &path) const
    {
        std::vector<nlohmann::ordered_json> found;
        for (const auto &request : requests(path))
            found.push_back(nlohmann::ordered_json::parse(request.body.toStdString()));
        return found;
    }

protected:
    FakeSyncApi() : m_own(std::make_unique<FakeHttpPeer>()), m_peer(m_own.get()) {}
    explicit FakeSyncApi(FakeHttpPeer &peer) : m_peer(&peer) {}
    ~FakeSyncApi() = default;

    /// The text at `key`, or empty when it is absent or not a text.
    static std::string text(const nlohmann::ordered_json &object, const char *key)
    {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string{};
    }
    /// The node of a clock text ("<millis>:<counter>:<node>").
    static std::string nodeOf(const std::string &hlc)
    {
        const auto first = hlc.find(':');
        const auto second = first == std::string::npos ? first : hlc.find(':', first + 1);
        return second == std::string::npos ? std::string{} : hlc.substr(second + 1);
    }

    std::unique_ptr<FakeHttpPeer> m_own;
    FakeHttpPeer *m_peer;
};

} // namespace zavro::test
