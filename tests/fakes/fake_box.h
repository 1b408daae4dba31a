#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace zavro::test {

/// The recorder box on 127.0.0.1 at a free port: answers /api/health, /api/info, /api/cameras and
/// /api/recordings in the box's wire format, and records what reached it through `peer()`.
class FakeBox
{
public:
    explicit FakeBox(std::string recorderId = "box-fake-1", std::string version = "3.2.0")
        : m_recorderId(std::move(recorderId)), m_version(std::move(version))
    {
        answerHealth(health());
        m_peer.scriptJson(
            "/api/info", 200,
            nlohmann::ordered_json{{"node_id", m_recorderId}, {"version", m_version}}.dump());
        m_peer.scriptJson("/api/cameras", 200, "[]");
        m_peer.scriptJson("/api/recordings", 200, "[]");
    }

    /// The health answer the box gives by default: a set-up community box.
    nlohmann::ordered_json health() const
    {
        return {{"recorderId", m_recorderId},   {"name", "Fake box"},  {"needsSetup", false},
                {"softwareVersion", m_version}, {"mode", "community"}, {"protocol_version", 1}};
    }
    void answerHealth(const nlohmann::ordered_json &json)
    {
        m_peer.scriptJson("/api/health", 200, json.dump());
    }
    void answerHealth(FakeReply reply) { m_peer.script("/api/health", std::move(reply)); }

    FakeHttpPeer &peer() { return m_peer; }
    quint16 port() const { return m_peer.port(); }
    std::string baseUrl() const { return m_peer.baseUrl(); }
    const std::string &recorderId() const { return m_recorderId; }

private:
    std::string m_recorderId;
    std::string m_version;
    FakeHttpPeer m_peer;
};

} // namespace zavro::test
