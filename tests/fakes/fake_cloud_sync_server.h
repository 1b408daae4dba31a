#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// The cloud sync API on 127.0.0.1: POST /api/v1/sync/hello, delta, ack and bootstrap with
/// scripted JSON answers (a sequence per call is used up in order, its last answer repeats), and
/// every request's headers (in arrival order) and body recorded. Unscripted calls answer 404.
class FakeCloudSyncServer
{
public:
    static constexpr const char *hello = "/api/v1/sync/hello";
    static constexpr const char *delta = "/api/v1/sync/delta";
    static constexpr const char *ack = "/api/v1/sync/ack";
    static constexpr const char *bootstrap = "/api/v1/sync/bootstrap";

    /// A JSON answer; a null body sends none.
    static FakeReply reply(int status, const nlohmann::ordered_json &body = {})
    {
        FakeReply answer;
        answer.status = status;
        if (!body.is_null()) {
            answer.headers.emplace_back("content-type", "application/json");
            answer.body = QByteArray::fromStdString(body.dump());
        }
        return answer;
    }
    /// A hello answer of a server speaking this wire version (6 or 7), with an empty page.
    static nlohmann::ordered_json helloPage(int wire)
    {
        nlohmann::ordered_json page = nlohmann::ordered_json::object();
        page["capabilities"] =
            nlohmann::ordered_json::array({wire >= 7 ? "crdt_wire_v7" : "crdt_wire_v6"});
        page["version_vector"] = nlohmann::ordered_json::object();
        page["changes"] = nlohmann::ordered_json::array();
        return page;
    }
    /// An error answer `{"code": code}`.
    static FakeReply refusal(int status, const std::string &code)
    {
        return reply(status, nlohmann::ordered_json{{"code", code}});
    }

    std::string baseUrl() const { return m_peer.baseUrl(); }
    FakeHttpPeer &peer() { return m_peer; }

    void answer(const std::string &path, FakeReply reply) { m_peer.script(path, std::move(reply)); }
    void answer(const std::string &path, int status, const nlohmann::ordered_json &body = {})
    {
        m_peer.script(path, reply(status, body));
    }
    void answerSequence(const std::string &path, std::vector<FakeReply> replies)
    {
        m_peer.scriptSequence(path, std::move(replies));
    }
    /// A hello that negotiates `wire` and empty delta and ack answers.
    void acceptAll(int wire)
    {
        answer(hello, 200, helloPage(wire));
        auto page = helloPage(wire);
        page["snapshot_generation"] = 0;
        answer(delta, 200, page);
        answer(ack, 200, nlohmann::ordered_json::object());
    }

    int count(const std::string &path) const { return m_peer.requestCount(path); }
    std::vector<RecordedRequest> requests(const std::string &path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto &request : m_peer.requests())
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
    /// The paths in the order they were called.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> paths;
        for (const auto &request : m_peer.requests())
            paths.push_back(request.path());
        return paths;
    }

private:
    FakeHttpPeer m_peer;
};

} // namespace zavro::test
