#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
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

    AdminState m_admin;
    std::string m_recorderId;
    std::string m_version;
    FakeHttpPeer m_peer;

    // ---- Remote controls: the admin input API ----
public:
    /// What the box's admin input API keeps while `emulateInputApi` answers for it; devices,
    /// scopes and the active scope are in the box's wire format.
    struct InputState
    {
        nlohmann::ordered_json profiles = nlohmann::ordered_json::array();
        nlohmann::ordered_json actions = nlohmann::ordered_json::array();
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        nlohmann::ordered_json scopes = {{"orgs", nlohmann::ordered_json::array()},
                                         {"entities", nlohmann::ordered_json::array()}};
        nlohmann::ordered_json activeScope;
        /// The "synced" flag of a model assignment's answer.
        bool profileSyncs = true;
        bool learnEnabled = false;
        nlohmann::ordered_json learnEvents = nlohmann::ordered_json::array();
        std::int64_t nextCursor = 1;
        /// Paths whose answers wait for `peer().releaseHeld()`.
        std::set<std::string> held;
        /// Paths answered 503 without a body, as a box that cannot serve them.
        std::set<std::string> failing;
    };
    /// Answers the admin input paths from `input()` (profiles, actions, devices with names,
    /// models, take-over and removal, bindings and the learn mode); every other request goes on
    /// to what answered before.
    void emulateInputApi(InputState state)
    {
        m_input = std::move(state);
        auto before = m_peer.responder;
        m_peer.responder = [this,
                            before](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (auto answer = inputAnswer(request)) {
                if (m_input.failing.contains(request.path()))
                    answer = FakeReply{.status = 503};
                answer->hold = m_input.held.contains(request.path());
                return answer;
            }
            return before ? before(request) : std::nullopt;
        };
    }
    InputState &input() { return m_input; }
    /// A button press on a remote, as the learn mode reports it while it is on.
    void pressButton(const std::string &deviceKey, const std::string &buttonKey)
    {
        if (!m_input.learnEnabled)
            return;
        m_input.learnEvents.push_back({{"cursor", m_input.nextCursor++},
                                       {"device_key", deviceKey},
                                       {"button_key", buttonKey},
                                       {"gesture", "single"}});
    }
    /// A remote in the box's wire format: `buttons` keys "<deviceKey>/btn/<n>", none bound.
    static nlohmann::ordered_json inputDevice(const std::string &deviceKey, std::string name,
                                              bool online, int buttons = 4)
    {
        auto list = nlohmann::ordered_json::array();
        for (int n = 1; n <= buttons; ++n)
            list.push_back({{"button_key", deviceKey + "/btn/" + std::to_string(n)},
                            {"name", "Taste " + std::to_string(n)},
                            {"bindings", nlohmann::ordered_json::array()}});
        return {{"device_key", deviceKey},
                {"name", std::move(name)},
                {"online", online},
                {"buttons", std::move(list)}};
    }

private:
    nlohmann::ordered_json *inputDeviceByKey(const std::string &key)
    {
        for (auto &device : m_input.devices)
            if (device.value("device_key", "") == key)
                return &device;
        return nullptr;
    }
    nlohmann::ordered_json *inputButtonByKey(const std::string &key)
    {
        for (auto &device : m_input.devices)
            for (auto &button : device["buttons"])
                if (button.value("button_key", "") == key)
                    return &button;
        return nullptr;
    }
    std::optional<FakeReply> inputAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        const auto path = request.path();
        if (path.rfind("/api/admin/input/", 0) != 0)
            return std::nullopt;
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        const auto text = [&](const char *key) {
            return body.is_object() && body.contains(key) && body[key].is_string()
                       ? body[key].get<std::string>()
                       : std::string{};
        };
        const auto &method = request.method;
        if (path == "/api/admin/input/profiles" && method == "GET")
            return jsonReply(200, {{"profiles", m_input.profiles}});
        if (path == "/api/admin/input/actions" && method == "GET")
            return jsonReply(200, {{"actions", m_input.actions}});
        if (path == "/api/admin/input/devices" && method == "GET") {
            Json answer{{"devices", m_input.devices}, {"scopes", m_input.scopes}};
            if (!m_input.activeScope.is_null())
                answer["active_scope"] = m_input.activeScope;
            return jsonReply(200, answer);
        }
        if (path == "/api/admin/input/devices/name" && method == "PUT") {
            auto *device = inputDeviceByKey(text("device_key"));
            if (!device)
                return jsonReply(404, {{"error", "unknown_device"}});
            (*device)["custom_name"] = text("name");
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/input/devices/profile" && method == "PUT") {
            auto *device = inputDeviceByKey(text("device_key"));
            if (!device)
                return jsonReply(404, {{"error", "unknown_device"}});
            if (m_input.profileSyncs)
                (*device)["profile_id"] = text("profile_id");
            return jsonReply(200, {{"synced", m_input.profileSyncs}});
        }
        if (path == "/api/admin/input/devices/adopt" && method == "POST") {
            auto *device = inputDeviceByKey(text("device_key"));
            auto *source = inputDeviceByKey(text("source_device_key"));
            if (!device || !source)
                return jsonReply(404, {{"error", "unknown_device"}});
            Json adopted = *source;
            adopted["device_key"] = text("device_key");
            adopted["online"] = (*device)["online"];
            *device = adopted;
            const auto sourceKey = text("source_device_key");
            for (auto it = m_input.devices.begin(); it != m_input.devices.end(); ++it)
                if (it->value("device_key", "") == sourceKey) {
                    m_input.devices.erase(it);
                    break;
                }
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/input/devices" && method == "DELETE") {
            const auto key = text("device_key");
            for (auto it = m_input.devices.begin(); it != m_input.devices.end(); ++it)
                if (it->value("device_key", "") == key) {
                    if (it->value("online", false))
                        return jsonReply(409, {{"error", "device_online"}});
                    m_input.devices.erase(it);
                    return jsonReply(200, {{"ok", true}});
                }
            return jsonReply(404, {{"error", "unknown_device"}});
        }
        if (path == "/api/admin/input/bindings" && (method == "PUT" || method == "DELETE")) {
            auto *button = inputButtonByKey(text("button_key"));
            if (!button)
                return jsonReply(404, {{"error", "unknown_button"}});
            const auto gesture = text("gesture");
            const auto scope = text("scope");
            auto &bindings = (*button)["bindings"];
            for (auto it = bindings.begin(); it != bindings.end(); ++it)
                if (it->value("gesture", "") == gesture && it->value("scope", "") == scope) {
                    bindings.erase(it);
                    break;
                }
            if (method == "DELETE")
                return jsonReply(200, {{"ok", true}});
            if (gesture == "hold" && button->contains("supports_hold") &&
                (*button)["supports_hold"] == false)
                return jsonReply(422, {{"error", "hold_unsupported"}});
            bool known = false;
            for (const auto &action : m_input.actions)
                known = known || action.value("id", "") == text("action_id");
            if (!known)
                return jsonReply(422, {{"error", "unknown_action"}});
            bindings.push_back({{"gesture", gesture},
                                {"action_id", text("action_id")},
                                {"scope", scope},
                                {"params", body.value("params", Json::object())},
                                {"enabled", true}});
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/input/learn" && method == "POST") {
            m_input.learnEnabled = body.is_object() && body.value("enabled", false);
            if (m_input.learnEnabled)
                m_input.learnEvents = Json::array();
            return jsonReply(200, {{"enabled", m_input.learnEnabled}});
        }
        if (path == "/api/admin/input/learn/events" && method == "GET") {
            const auto query = request.target.substr(request.target.find('?') + 1);
            std::int64_t since = 0;
            if (query.rfind("since=", 0) == 0)
                since = std::stoll(query.substr(6));
            Json events = Json::array();
            for (const auto &event : m_input.learnEvents)
                if (event.value("cursor", std::int64_t{0}) > since)
                    events.push_back(event);
            return jsonReply(200, {{"enabled", m_input.learnEnabled}, {"events", events}});
        }
        return jsonReply(404, {{"error", "not_found"}});
    }

    InputState m_input;
};

} // namespace zavro::test
