#pragma once

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_push_server.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

    /// What the box's set-up and admin API keeps while `emulateAdminApi` answers for it.
    struct AdminState
    {
        bool provisioned = true;
        std::string name;
        std::string email;
        std::string password = "admin-pw";
        std::string adminToken = "box-admin-token";
        /// Set once the box is online through its router; none before.
        std::optional<std::string> linkCode;
        /// The organisations authorised on the box, in order.
        std::vector<std::pair<std::string, std::string>> orgs;
        /// Answer /api/authorize-org with this status (200 takes the organisation).
        int authorizeStatus = 200;
        /// Reject these organisation ids at /api/authorize-org.
        std::vector<std::string> rejectOrgs;
    };
    /// Answers the set-up and admin API from `admin()`: the set-up status and the first set-up
    /// (which provisions the box once), the admin sign-in by password, the organisations
    /// authorised on the box, and a health answer that says whether the box needs its set-up.
    /// Other paths keep their scripts.
    void emulateAdminApi(AdminState state)
    {
        m_admin = std::move(state);
        answerHealth(currentHealth());
        m_peer.responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            return adminAnswer(request);
        };
    }
    AdminState &admin() { return m_admin; }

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

    /// What the box's voice API keeps while `emulateVoice` answers for it.
    struct VoiceMemberState
    {
        std::string peerId;
        std::string name;
        bool listenOnly = false;
        std::string token;
    };
    struct VoiceChannelState
    {
        std::string sessionId;
        std::string channelId;
        std::string name;
        bool isDefault = false;
        std::int64_t rev = 0;
        std::vector<VoiceMemberState> members;
    };
    struct VoiceState
    {
        std::vector<VoiceChannelState> channels;
        /// Heartbeats are refused (401) while set: the box forgot the membership.
        bool refuseHeartbeats = false;
        /// Every signal relayed, as the box broadcast it.
        std::vector<nlohmann::ordered_json> signals;
        int nextPeer = 1;
    };
    /// Answers the voice API ("/api/voice/...") from `voice()` and broadcasts its events
    /// ("voice:roster", "voice:speaking", "voice:signal", ...) on "voice.<sessionId>" of `push`
    /// to every connection; a signal is relayed to all, as the box's public channel does. Other
    /// paths go to the responder that was there before.
    void emulateVoice(FakePushServer &push)
    {
        m_push = &push;
        auto previous = m_peer.responder;
        m_peer.responder = [this,
                            previous](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (request.path().rfind("/api/voice/", 0) == 0)
                return voiceAnswer(request);
            return previous ? previous(request) : std::nullopt;
        };
    }
    VoiceState &voice() { return m_voice; }
    VoiceChannelState &addVoiceChannel(std::string sessionId, std::string name,
                                       bool isDefault = false)
    {
        VoiceChannelState channel;
        channel.sessionId = std::move(sessionId);
        channel.channelId = "ch-" + std::to_string(m_voice.channels.size() + 1);
        channel.name = std::move(name);
        channel.isDefault = isDefault;
        m_voice.channels.push_back(std::move(channel));
        return m_voice.channels.back();
    }
    /// Sends one voice event of a session as the box would.
    void sendVoiceEvent(const std::string &sessionId, const std::string &name,
                        const nlohmann::ordered_json &data)
    {
        if (!m_push)
            return;
        const nlohmann::ordered_json frame{
            {"event", name}, {"channel", "voice." + sessionId}, {"data", data.dump()}};
        m_push->broadcastText(QString::fromStdString(frame.dump()));
    }
    static nlohmann::ordered_json voiceChannelJson(const VoiceChannelState &channel)
    {
        nlohmann::ordered_json members = nlohmann::ordered_json::array();
        for (const auto &m : channel.members)
            members.push_back({{"peerId", m.peerId},
                               {"name", m.name},
                               {"role", "member"},
                               {"userId", "user-" + m.peerId},
                               {"listenOnly", m.listenOnly}});
        return {{"channelId", channel.channelId},
                {"name", channel.name},
                {"isDefault", channel.isDefault},
                {"rev", channel.rev},
                {"members", members}};
    }

    FakeHttpPeer &peer() { return m_peer; }
    quint16 port() const { return m_peer.port(); }
    std::string baseUrl() const { return m_peer.baseUrl(); }
    const std::string &recorderId() const { return m_recorderId; }

private:
    static FakeReply jsonReply(int status, const nlohmann::ordered_json &body)
    {
        return FakeReply{.status = status,
                         .headers = {{"content-type", "application/json"}},
                         .body = QByteArray::fromStdString(body.dump())};
    }
    nlohmann::ordered_json currentHealth() const
    {
        auto json = health();
        json["needsSetup"] = !m_admin.provisioned;
        return json;
    }
    std::optional<FakeReply> adminAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        const auto path = request.path();
        if (path == "/api/setup/status") {
            Json status{{"provisioned", m_admin.provisioned}};
            if (m_admin.provisioned) {
                status["recorder_id"] = m_recorderId;
                if (m_admin.linkCode)
                    status["link_code"] = *m_admin.linkCode;
                if (!m_admin.email.empty())
                    status["admin_email"] = m_admin.email;
            }
            return jsonReply(200, status);
        }
        if (path == "/api/setup" && request.method == "POST") {
            if (m_admin.provisioned)
                return jsonReply(409, {{"error", "already_provisioned"}});
            m_admin.provisioned = true;
            m_admin.name = body.value("name", "");
            m_admin.email = body.value("email", "");
            m_admin.password = body.value("password", "");
            answerHealth(currentHealth());
            return jsonReply(200,
                             {{"admin_token", m_admin.adminToken}, {"recorder_id", m_recorderId}});
        }
        if (path == "/api/admin/login" && request.method == "POST") {
            if (body.is_object() && body.value("password", "") == m_admin.password)
                return jsonReply(200, {{"token", m_admin.adminToken}});
            return jsonReply(401, {{"error", "wrong_password"}});
        }
        if (path == "/api/authorize-org" && request.method == "POST") {
            const std::string orgId = body.is_object() ? body.value("orgId", "") : "";
            for (const auto &rejected : m_admin.rejectOrgs)
                if (rejected == orgId)
                    return jsonReply(403, {{"error", "rejected"}});
            if (m_admin.authorizeStatus == 200 || m_admin.authorizeStatus == 201)
                m_admin.orgs.emplace_back(orgId, body.value("orgName", ""));
            return jsonReply(m_admin.authorizeStatus, Json::object());
        }
        if (path == "/api/authorized-orgs" && request.method == "GET") {
            Json orgs = Json::array();
            for (const auto &[id, name] : m_admin.orgs)
                orgs.push_back({{"org_id", id}, {"name", name}});
            return jsonReply(200, {{"orgs", orgs}});
        }
        return std::nullopt;
    }

    VoiceChannelState *voiceChannel(const std::string &channelId)
    {
        for (auto &channel : m_voice.channels)
            if (channel.channelId == channelId)
                return &channel;
        return nullptr;
    }
    void sendRoster(const VoiceChannelState &channel)
    {
        auto json = voiceChannelJson(channel);
        sendVoiceEvent(
            channel.sessionId, "voice:roster",
            {{"channelId", channel.channelId}, {"rev", channel.rev}, {"members", json["members"]}});
    }
    std::optional<FakeReply> voiceAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        const auto path = request.path().substr(std::string("/api/voice/").size());
        const auto slash = path.find('/');
        const auto second = path.find('/', slash + 1);
        if (slash == std::string::npos || second == std::string::npos)
            return jsonReply(404, {{"error", "not_found"}});
        const auto kind = path.substr(0, slash);
        const auto id = path.substr(slash + 1, second - slash - 1);
        const auto action = path.substr(second + 1);
        if (kind == "sessions" && action == "channels") {
            if (request.method == "POST") {
                auto &created = addVoiceChannel(id, body.is_object() ? body.value("name", "") : "");
                sendVoiceEvent(
                    id, "voice:channel",
                    {{"channelId", created.channelId}, {"name", created.name}, {"closed", false}});
                return jsonReply(200, voiceChannelJson(created));
            }
            Json list = Json::array();
            for (const auto &channel : m_voice.channels)
                if (channel.sessionId == id)
                    list.push_back(voiceChannelJson(channel));
            return jsonReply(200, {{"channels", list}});
        }
        auto *channel = kind == "channels" ? voiceChannel(id) : nullptr;
        if (!channel)
            return jsonReply(404, {{"error", "unknown_channel"}});
        const auto header = request.headers.find("x-voice-member-token");
        const std::string token = header == request.headers.end() ? "" : header->second;
        auto member = std::find_if(
            channel->members.begin(), channel->members.end(),
            [&](const VoiceMemberState &m) { return !token.empty() && m.token == token; });
        if (action == "join") {
            const bool listenOnly = body.is_object() && body.value("listenOnly", false);
            const std::string name = body.is_object() ? body.value("name", "") : "";
            if (member == channel->members.end()) {
                const int n = m_voice.nextPeer++;
                channel->members.push_back(
                    {"peer-" + std::to_string(n), name, listenOnly, "token-" + std::to_string(n)});
                member = channel->members.end() - 1;
            } else {
                member->listenOnly = listenOnly;
                member->name = name;
            }
            ++channel->rev;
            const auto answer = voiceChannelJson(*channel);
            Json joined{{"peerId", member->peerId},
                        {"memberToken", member->token},
                        {"members", answer["members"]},
                        {"rev", channel->rev}};
            sendRoster(*channel);
            return jsonReply(200, joined);
        }
        if (member == channel->members.end())
            return jsonReply(401, {{"error", "unknown_member"}});
        if (action == "leave") {
            channel->members.erase(member);
            ++channel->rev;
            sendRoster(*channel);
            return jsonReply(200, Json::object());
        }
        if (action == "heartbeat") {
            if (m_voice.refuseHeartbeats)
                return jsonReply(401, {{"error", "unknown_member"}});
            return jsonReply(200, Json::object());
        }
        if (action == "speaking") {
            sendVoiceEvent(channel->sessionId, "voice:speaking",
                           {{"channelId", channel->channelId},
                            {"peerId", member->peerId},
                            {"speaking", body.is_object() && body.value("speaking", false)}});
            return jsonReply(200, Json::object());
        }
        if (action == "signal" && body.is_object()) {
            Json signal{{"channelId", channel->channelId},
                        {"kind", body.value("kind", "")},
                        {"from", member->peerId},
                        {"to", body.value("to", "")},
                        {"payload", body.value("payload", "")}};
            m_voice.signals.push_back(signal);
            sendVoiceEvent(channel->sessionId, "voice:signal", signal);
            return jsonReply(200, Json::object());
        }
        return jsonReply(404, {{"error", "not_found"}});
    }

    AdminState m_admin;
    VoiceState m_voice;
    FakePushServer *m_push = nullptr;
    std::string m_recorderId;
    std::string m_version;
    FakeHttpPeer m_peer;
};

} // namespace zavro::test
