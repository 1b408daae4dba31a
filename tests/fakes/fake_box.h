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
    void answerCameras(const nlohmann::ordered_json &cameras)
    {
        m_peer.scriptJson("/api/cameras", 200, cameras.dump());
    }
    void answerRecordings(const nlohmann::ordered_json &recordings)
    {
        m_peer.scriptJson("/api/recordings", 200, recordings.dump());
    }
    /// As a guest box: every request without this "X-Guest-Key" is answered 401.
    void requireGuestKey(std::string key)
    {
        m_peer.responder =
            [key = std::move(key)](const RecordedRequest &request) -> std::optional<FakeReply> {
            const auto sent = request.headers.find("x-guest-key");
            if (sent != request.headers.end() && sent->second == key)
                return std::nullopt;
            FakeReply refused;
            refused.status = 401;
            refused.body = R"({"error":"guest_key_invalid"})";
            refused.headers = {{"content-type", "application/json"}};
            return refused;
        };
    }

    /// A camera in the box's wire format, ready, with one stream.
    static nlohmann::ordered_json camera(std::int64_t id, std::string name, std::string streamUrl,
                                         std::string status = "ready")
    {
        return {{"id", id},
                {"identifier", "cam-" + std::to_string(id)},
                {"status", std::move(status)},
                {"type", "rtsp"},
                {"name", std::move(name)},
                {"recording_mode", "manual"},
                {"rotation", 0},
                {"recording_intent", false},
                {"runtime_state", "idle"},
                {"restart_attempts", 0},
                {"streams", {{{"type", "main"}, {"url", std::move(streamUrl)}}}},
                {"width", 1280},
                {"height", 720}};
    }
    /// A recording in the box's wire format of the camera, session and playlists given.
    static nlohmann::ordered_json recording(std::string uuid, const nlohmann::ordered_json &camera,
                                            std::string sessionId, std::string startTime,
                                            std::string type, std::string url, std::string urlVod)
    {
        return {{"id", 1},
                {"uuid", std::move(uuid)},
                {"type", std::move(type)},
                {"start_time", std::move(startTime)},
                {"duration", 605.0},
                {"width", 1280},
                {"height", 720},
                {"rotation", 0},
                {"data", {{"session_id", std::move(sessionId)}, {"entity_id", "team-a"}}},
                {"url", std::move(url)},
                {"url_vod", std::move(urlVod)},
                {"camera", camera},
                {"thumbnail", ""},
                {"latency", 1.5},
                {"video_format", "h264"}};
    }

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
