/*
 * Plays the recorder box over HTTP for tests: a local peer answers either from stored scripts or
 * from a responder function that reads state structs the test can change. The constructor and the
 * answer methods store scripts, while requireGuestKey and the emulate methods install responders.
 * requireGuestKey and the first emulateAdminApi call replace the responder outright; the voice,
 * input and recordings emulations wrap the one they find, so they have to be called afterwards,
 * and the one installed last is asked first. Voice and recording changes also go out as events
 * through the push server handed to emulateVoice.
 */
#pragma once

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_push_server.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>
#include <cstdint>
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
    // The id and version given here show up again in the health, info and set-up answers, and the
    // id is part of the ids of new recordings. The defaults suit a test with one box; two boxes in
    // one test need different ids to be told apart.
    explicit FakeBox(std::string recorderId = "box-fake-1", std::string version = "3.2.0")
        : m_recorderId(std::move(recorderId)), m_version(std::move(version))
    {
        // Scripts hold finished text, not a link to the state behind it. The health answer
        // therefore has to be stored again after each change that it should show, which is what
        // the answerHealth(currentHealth()) calls elsewhere do.
        answerHealth(health());
        m_peer.scriptJson(
            "/api/info", 200,
            nlohmann::ordered_json{{"node_id", m_recorderId}, {"version", m_version}}.dump());
        m_peer.scriptJson("/api/cameras", 200, "[]");
        m_peer.scriptJson("/api/recordings", 200, "[]");
    }

    /// The health answer the box gives by default: a set-up community box, with the fields of
    /// `setHealthFields` over it.
    nlohmann::ordered_json health() const
    {
        nlohmann::ordered_json json = {{"recorderId", m_recorderId}, {"name", "Fake box"},
                                       {"needsSetup", false},        {"softwareVersion", m_version},
                                       {"mode", "community"},        {"protocol_version", 1}};
        // The extra fields are laid over the defaults key by key, so a field with a default name
        // replaces it and a new one is added. With {"name": "Hall"} the name "Fake box" gives way
        // to "Hall" and the rest stays.
        for (const auto &[key, value] : m_healthFields.items())
            json[key] = value;
        return json;
    }
    /// Fields (a name, the teams) the health answer carries from now on, also after a set-up;
    /// whether the box needs its set-up still follows the emulated administration.
    void setHealthFields(nlohmann::ordered_json fields)
    {
        // The fields given replace the earlier set as a whole: a second call without the teams
        // takes the teams out of the answer again. The script is then built by currentHealth, so
        // an administered name still wins over a name given here.
        m_healthFields = std::move(fields);
        answerHealth(currentHealth());
    }
    // Replaces the whole health script with exactly this JSON. It lasts until the next call that
    // stores the health again, such as a set-up, a config change or setHealthFields, which go back
    // to the answer built from the state.
    void answerHealth(const nlohmann::ordered_json &json)
    {
        m_peer.scriptJson("/api/health", 200, json.dump());
    }
    // Takes a complete reply, for health answers that are not a plain 200 with JSON, such as
    // another status or a reply that is held back.
    void answerHealth(FakeReply reply) { m_peer.script("/api/health", std::move(reply)); }
    void answerCameras(const nlohmann::ordered_json &cameras)
    {
        m_peer.scriptJson("/api/cameras", 200, cameras.dump());
    }
    void answerRecordings(const nlohmann::ordered_json &recordings)
    {
        m_peer.scriptJson("/api/recordings", 200, recordings.dump());
    }
    /// GET /api/guest-wifi answers this guest Wi-Fi (without authorisation, as the box does);
    /// unscripted, the box has none (404).
    void answerGuestWifi(std::string ssid, std::string key)
    {
        // This is a script, so it counts only while no responder answers the path. Once
        // emulateAdminApi is in place, GET /api/guest-wifi is answered from settings() and this
        // text is not reached.
        m_peer.scriptJson("/api/guest-wifi", 200,
                          nlohmann::ordered_json{
                              {"guest_wifi", {{"ssid", std::move(ssid)}, {"key", std::move(key)}}}}
                              .dump());
    }
    /// As a guest box: every request without this "X-Guest-Key" is answered 401.
    void requireGuestKey(std::string key)
    {
        // The responder is assigned, not chained: emulations installed before this call no longer
        // answer. An emulation installed afterwards asks its own paths first, so those are
        // answered without a look at the guest key.
        m_peer.responder =
            [key = std::move(key)](const RecordedRequest &request) -> std::optional<FakeReply> {
            const auto sent = request.headers.find("x-guest-key");
            // Returning no reply hands the request on to the scripted answers, so a request with
            // the right key gets what it would get without the check.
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
        // The default is a box that is already set up. A test of the first set-up passes a state
        // with this false; the health answer then says needsSetup and POST /api/setup is accepted
        // once.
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
    /// The first call replaces the peer's responder instead of chaining it, so a responder set
    /// before (a live playlist) is gone: wrap the responder after this call. A second call only
    /// replaces the state: the answers emulated since (voice, recordings) stay.
    void emulateAdminApi(AdminState state)
    {
        m_admin = std::move(state);
        // The health is stored again on each call, also when the responder stays, because the new
        // state may differ in name or provisioned and the script would otherwise keep the old
        // values.
        answerHealth(currentHealth());
        // The installed responder reads m_admin at each request, so a new state takes effect
        // without a new responder. Assigning again would throw away the layers that emulateVoice,
        // emulateInputApi or emulateRecordings wrapped around it. If a test has cleared the
        // responder, it is put in again.
        if (m_adminEmulated && m_peer.responder)
            return;
        m_adminEmulated = true;
        // The lambda keeps a pointer to this box, so the box must stay at its address for as long
        // as the peer can take requests. The same holds for the responders of the other
        // emulations.
        m_peer.responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            return adminAnswer(request);
        };
    }
    // Changes through this reference are seen at once by the answers worked out per request, such
    // as the set-up status and the sign-in. The health answer is stored text: a changed name or
    // provisioned flag shows there only after the health is stored again, for instance by
    // setHealthFields.
    AdminState &admin() { return m_admin; }

    /// A camera in the box's wire format, ready, with one stream.
    static nlohmann::ordered_json camera(std::int64_t id, std::string name, std::string streamUrl,
                                         std::string status = "ready")
    {
        // The extra pair of braces around the stream makes "streams" an array with one object;
        // without it the JSON library would build a plain object. The fields recording_intent
        // "false", runtime_state "idle" and status "ready" are also what a start in
        // emulateRecordings asks for, so a camera with the default status can record straight
        // away.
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
        // The camera is embedded as a copy, so later changes to the camera do not reach the
        // recording. The numeric id is 1 for each recording built here; a test that tells
        // recordings apart does so by uuid or sets the id itself, as the emulated start does.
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
        // The peer id is public and goes out in rosters and events. The token is the member's
        // proof in the "x-voice-member-token" header and leaves the box only in the answer to that
        // member's own join.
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
        // Goes up by one with each join, repeated join and leave, and is sent with the roster, so
        // that a listener can order rosters. Speaking, heartbeats and signals leave it alone.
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
        // One counter for the channels of all sessions, so peer ids and tokens differ across the
        // whole box: the first join gives "peer-1" with "token-1", the next "peer-2" with
        // "token-2", also in another channel. Numbers are not used again after a leave.
        int nextPeer = 1;
    };
    /// Answers the voice API ("/api/voice/...") from `voice()` and broadcasts its events
    /// ("voice:roster", "voice:speaking", "voice:signal", ...) on "voice.<sessionId>" of `push`
    /// to every connection; a signal is relayed to all, as the box's public channel does. Other
    /// paths go to the responder that was there before.
    void emulateVoice(FakePushServer &push)
    {
        // Only the address is kept, so the push server has to outlive the box's use of it. It also
        // switches on the events of emulateRecordings, which have no push server of their own.
        m_push = &push;
        // The responder is copied before it is replaced. The lambda holds this copy, since calling
        // m_peer.responder from inside it would call itself without end.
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
        // The number is the count of channels of all sessions plus one: with two channels present
        // the new one is "ch-3". The ids stay unique as long as no channel is taken out of the
        // list.
        channel.channelId = "ch-" + std::to_string(m_voice.channels.size() + 1);
        channel.name = std::move(name);
        channel.isDefault = isDefault;
        m_voice.channels.push_back(std::move(channel));
        // The reference points into the vector, so adding another channel can leave it dangling.
        // Use it before the next addVoiceChannel or emulated channel POST, or look the channel up
        // again through voice().
        return m_voice.channels.back();
    }
    /// Sends one voice event of a session as the box would.
    void sendVoiceEvent(const std::string &sessionId, const std::string &name,
                        const nlohmann::ordered_json &data)
    {
        // Without a push server the event is dropped silently, so addVoiceChannel and the state
        // can be used before emulateVoice has been called.
        if (!m_push)
            return;
        // The data travels as JSON text inside the JSON frame, so a listener parses twice: first
        // the frame, then its "data" string. The channel name carries the session id, for example
        // "voice.s1" for the session "s1".
        const nlohmann::ordered_json frame{
            {"event", name}, {"channel", "voice." + sessionId}, {"data", data.dump()}};
        m_push->broadcastText(QString::fromStdString(frame.dump()));
    }
    static nlohmann::ordered_json voiceChannelJson(const VoiceChannelState &channel)
    {
        // Starting from an explicit array keeps "members" an empty list for a channel without
        // members; a default-constructed value would be sent as null. The member tokens are left
        // out, as this JSON goes to all listeners.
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
        // Designated initialisers must follow the order in which FakeReply declares its fields, so
        // a field added here has to be put in its place.
        return FakeReply{.status = status,
                         .headers = {{"content-type", "application/json"}},
                         .body = QByteArray::fromStdString(body.dump())};
    }
    nlohmann::ordered_json currentHealth() const
    {
        // Later layers win: defaults, then the fields of setHealthFields, then the administration.
        // needsSetup is overwritten without condition, so a value for it in the extra fields has
        // no effect here, while an empty administered name leaves the name from the layers below.
        auto json = health();
        json["needsSetup"] = !m_admin.provisioned;
        // A box answers with the name it was given at its set-up or by its administrator.
        if (!m_admin.name.empty())
            json["name"] = m_admin.name;
        return json;
    }
    std::optional<FakeReply> adminAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        // Parsing is told not to throw, as a GET comes with an empty body. A body that does not
        // parse gives a discarded value, which is not an object; that is why several branches ask
        // is_object() before they read a field.
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        const auto path = request.path();
        if (path == "/api/setup/status") {
            Json status{{"provisioned", m_admin.provisioned}};
            // A box that is not provisioned tells only that. The recorder id is added after the
            // set-up, and the link code and e-mail only when the state has them, so a client can
            // tell "not yet online" by the missing link_code.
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
            // The set-up works once. A second POST gets 409 and changes nothing, so the name and
            // password of the first one stand.
            if (m_admin.provisioned)
                return jsonReply(409, {{"error", "already_provisioned"}});
            m_admin.provisioned = true;
            m_admin.name = body.value("name", "");
            m_admin.email = body.value("email", "");
            // The password from the set-up replaces the default of AdminState, so a later sign-in
            // has to use it. A field missing from the body is stored as an empty string.
            m_admin.password = body.value("password", "");
            answerHealth(currentHealth());
            // The set-up hands out the same token as the sign-in. It is the value authorised()
            // compares with, so a client can go on to the settings without signing in first.
            return jsonReply(200,
                             {{"admin_token", m_admin.adminToken}, {"recorder_id", m_recorderId}});
        }
        if (path == "/api/admin/login" && request.method == "POST") {
            if (body.is_object() && body.value("password", "") == m_admin.password)
                return jsonReply(200, {{"token", m_admin.adminToken}});
            return jsonReply(401, {{"error", "wrong_password"}});
        }
        if (path == "/api/authorize-org" && request.method == "POST") {
            // The list of rejected ids is looked at before authorizeStatus, so one organisation
            // can get 403 while others are taken in the same test.
            const std::string orgId = body.is_object() ? body.value("orgId", "") : "";
            for (const auto &rejected : m_admin.rejectOrgs)
                if (rejected == orgId)
                    return jsonReply(403, {{"error", "rejected"}});
            // 201 takes the organisation just as 200 does; with another status the list stays as
            // it was and only the status is returned. An organisation authorised twice is listed
            // twice, since there is no check for duplicates.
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
        // The settings and network paths come last. If they have no answer either, the empty
        // result leaves the request to the scripts.
        if (auto answer = administrationAnswer(request))
            return answer;
        return std::nullopt;
    }

public:
    // The box's settings and networks as `emulateAdminApi` answers them: name, e-mail, upload
    // and auto-update, the admin password, the access point, the uplink and the guest Wi-Fi.
    // Every call under /api/admin needs the admin token; the guest Wi-Fi read needs none.
    struct SettingsState
    {
        // With no value the answer is an empty object with status 200, unlike autoUpdate, whose
        // missing value gives 404.
        std::optional<bool> uploadEnabled = true;
        /// The auto-update answer; none answers 404 (a box without the endpoint).
        std::optional<nlohmann::ordered_json> autoUpdate =
            nlohmann::ordered_json{{"enabled", true}, {"available_update", nullptr}};
        /// Statuses the next auto-update changes and update starts get (200 when empty).
        std::vector<int> autoUpdateChangeStatuses;
        // This one status answers each update start. The list above is used up by changes of the
        // auto-update setting alone.
        int updateStartStatus = 200;
        int updateStarts = 0;
        std::optional<std::string> networkMode = std::string("glinet");
        /// The access point's read answer; `apReadStatus` other than 200 answers `apReadError`.
        nlohmann::ordered_json ap = {{"ssid", "Zavro-Box"},
                                     {"live_ssid", "Zavro-Box"},
                                     {"guest_ssid", "Zavro-Box-Guest"},
                                     {"managed", true},
                                     {"mode", "glinet"},
                                     {"channel", 6},
                                     {"state", {{"status", "applied"}, {"attempts", 1}}}};
        // Reading and changing the access point fail independently: this status affects the GET,
        // apUpdateStatus the PATCH.
        int apReadStatus = 200;
        nlohmann::ordered_json apReadError = nlohmann::ordered_json::object();
        /// Status and body of the access-point change; 200 applies it.
        int apUpdateStatus = 200;
        std::string apUpdateBody;
        // The status word in the answer to an accepted change. It is not written to ap["state"],
        // so a test that wants the next read to report another state sets that field itself.
        std::string apUpdateResultStatus = "applied";
        // Stays without a value until a change carries a password, so a test can tell "the
        // password was not sent" from "an empty one was sent".
        std::optional<std::string> apPassword;
        nlohmann::ordered_json scan = nlohmann::ordered_json::array();
        int scanStatus = 200;
        std::vector<std::pair<std::string, bool>> saved;
        bool uplinkOnline = false;
        std::optional<std::string> uplinkSsid;
        std::string uplinkState = "idle";
        /// After the radio is switched on, the status request of this number finds the uplink
        /// joined to the first saved network; 0 never joins.
        int joinAtStatusRequest = 1;
        // This counter and joinPending below are bookkeeping of the power and status requests; the
        // power request sets both anew.
        int statusRequestsSincePowerOn = 0;
        bool joinPending = false;
        bool powered = true;
        /// The box's own refusal of a join ("wrong_password", ...); none joins.
        std::optional<std::string> connectError;
        std::optional<std::string> forgetError;
        std::optional<std::string> powerError;
        std::optional<std::string> guestSsid = std::string("Zavro-Box-Guest");
        std::string guestKey = "48213377";
        /// A rotation's new key shows from the guest read of this number after it on (1: at once).
        int rotationVisibleAtRead = 1;
        // The keys handed out by successive rotations, in order. When the list is used up, a key
        // is made from the rotation count: with this single entry the first rotation gives
        // "90517264" and the second "10000002".
        std::vector<std::string> rotationKeys = {"90517264"};
        bool rotationFails = false;
        int rotations = 0;
        // The key of a rotation that reads do not show yet. It moves to guestKey when enough reads
        // have come in, so guestKey is what a guest would be told now.
        std::optional<std::string> pendingKey;
        int readsSinceRotation = 0;
    };
    SettingsState &settings() { return m_settings; }

private:
    bool authorised(const RecordedRequest &request) const
    {
        const auto sent = request.headers.find("authorization");
        // The whole header value is compared, so the scheme has to be spelled "Bearer" with one
        // blank. Changing admin().adminToken makes the earlier token invalid from the next request
        // on.
        return sent != request.headers.end() && sent->second == "Bearer " + m_admin.adminToken;
    }
    static FakeReply statusReply(int status, const std::string &body)
    {
        // The body is sent as it is and need not be JSON, which allows an error with plain text or
        // none. The content type is set only when there is something to describe.
        FakeReply reply{.status = status, .body = QByteArray::fromStdString(body)};
        if (!body.empty())
            reply.headers = {{"content-type", "application/json"}};
        return reply;
    }
    static FakeReply refusal(const std::optional<std::string> &error)
    {
        return jsonReply(400, {{"error", error.value_or("refused")}});
    }
    nlohmann::ordered_json uplinkStatusJson() const
    {
        nlohmann::ordered_json status{{"online", m_settings.uplinkOnline},
                                      {"state", m_settings.uplinkState}};
        if (m_settings.uplinkSsid)
            status["ssid"] = *m_settings.uplinkSsid;
        return status;
    }
    void joinUplink(const std::string &ssid, bool encrypted)
    {
        auto &st = m_settings;
        st.uplinkOnline = true;
        st.uplinkSsid = ssid;
        st.uplinkState = "connected";
        // A network already saved keeps its place and its encrypted flag, so joining it again
        // neither doubles the entry nor changes it. The place matters because the join after
        // power-on takes the first saved network.
        const bool known = std::any_of(st.saved.begin(), st.saved.end(),
                                       [&](const auto &entry) { return entry.first == ssid; });
        if (!known)
            st.saved.emplace_back(ssid, encrypted);
    }
    std::optional<FakeReply> administrationAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        auto &st = m_settings;
        const auto path = request.path();
        const auto &method = request.method;
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        if (path == "/api/guest-wifi" && method == "GET") {
            // Reads count only while a rotated key is waiting. With rotationVisibleAtRead = 3 the
            // first two reads still give the old key and the third gives the new one; with 1 the
            // first read shows it already. This happens before the check for a guest network, so
            // reads without one count too.
            if (st.pendingKey && ++st.readsSinceRotation >= st.rotationVisibleAtRead) {
                st.guestKey = *st.pendingKey;
                st.pendingKey.reset();
            }
            if (!st.guestSsid)
                return jsonReply(200, Json::object());
            return jsonReply(200,
                             {{"guest_wifi", {{"ssid", *st.guestSsid}, {"key", st.guestKey}}}});
        }
        // A path has to be in this list to be checked for the token and to reach the branches
        // below; a new branch without its entry here would not be reached. The guest Wi-Fi read
        // stands above the list because it needs no token.
        static const char *const paths[] = {"/api/admin/info",
                                            "/api/admin/config",
                                            "/api/admin/password",
                                            "/api/admin/settings/upload",
                                            "/api/admin/settings/auto-update",
                                            "/api/admin/update/start",
                                            "/api/admin/network-mode",
                                            "/api/admin/wifi",
                                            "/api/admin/uplink/scan",
                                            "/api/admin/uplink/saved",
                                            "/api/admin/uplink/status",
                                            "/api/admin/uplink/connect",
                                            "/api/admin/uplink/connect-saved",
                                            "/api/admin/uplink/forget-saved",
                                            "/api/admin/uplink/power",
                                            "/api/admin/guest-wifi/rotate"};
        if (std::none_of(std::begin(paths), std::end(paths),
                         [&](const char *known) { return path == known; }))
            return std::nullopt;
        // The token is checked before the method. A listed path with a method that has no branch
        // therefore gets 401 without the token, and with it is left to the scripts.
        if (!authorised(request))
            return jsonReply(401, {{"error", "unauthorized"}});
        if (path == "/api/admin/info" && method == "GET")
            return jsonReply(200, {{"name", m_admin.name},
                                   {"email", m_admin.email},
                                   {"node_id", m_recorderId},
                                   {"version", m_version}});
        if (path == "/api/admin/config" && method == "PATCH") {
            // Both fields are replaced together: a body with only a name empties the e-mail. An
            // emptied name brings the default name, or that of setHealthFields, back into the
            // health answer.
            m_admin.name = body.value("name", "");
            m_admin.email = body.value("email", "");
            answerHealth(currentHealth());
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/password" && method == "POST") {
            // A wrong current password is 403 with its own error code, so a client can tell it
            // from the 401 of a missing token. A change leaves the admin token as it is, so the
            // signed-in client stays signed in.
            if (body.value("current_password", "") != m_admin.password)
                return jsonReply(403, {{"error", "invalid_password"}});
            m_admin.password = body.value("new_password", "");
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/settings/upload") {
            // A change gives the setting a value even when it had none, so the endpoint answers
            // "enabled" from then on. A body without "enabled" changes nothing and simply reads
            // the setting back.
            if (method == "PATCH" && body.is_object() && body.contains("enabled"))
                st.uploadEnabled = body["enabled"].get<bool>();
            if (!st.uploadEnabled)
                return jsonReply(200, Json::object());
            return jsonReply(200, {{"enabled", *st.uploadEnabled}});
        }
        if (path == "/api/admin/settings/auto-update") {
            if (!st.autoUpdate)
                return jsonReply(404, {{"error", "not_found"}});
            if (method == "PATCH") {
                int status = 200;
                // Each change takes one status from the front. With {503} the first PATCH is
                // refused and leaves "enabled" as it was, and the second one goes through with
                // 200. Reads do not use up the list.
                if (!st.autoUpdateChangeStatuses.empty()) {
                    status = st.autoUpdateChangeStatuses.front();
                    st.autoUpdateChangeStatuses.erase(st.autoUpdateChangeStatuses.begin());
                }
                if (status != 200)
                    return jsonReply(status, {{"error", "refused"}});
                (*st.autoUpdate)["enabled"] = body.value("enabled", false);
            }
            return jsonReply(200, *st.autoUpdate);
        }
        if (path == "/api/admin/update/start" && method == "POST") {
            // Counted before the status is chosen, so refused starts are in updateStarts as well.
            ++st.updateStarts;
            return jsonReply(st.updateStartStatus, Json::object());
        }
        if (path == "/api/admin/network-mode" && method == "GET") {
            if (!st.networkMode)
                return jsonReply(200, Json::object());
            return jsonReply(200, {{"mode", *st.networkMode}});
        }
        if (path == "/api/admin/wifi" && method == "GET") {
            if (st.apReadStatus != 200)
                return jsonReply(st.apReadStatus, st.apReadError);
            return jsonReply(200, st.ap);
        }
        if (path == "/api/admin/wifi" && method == "PATCH") {
            if (st.apUpdateStatus != 200)
                return statusReply(st.apUpdateStatus, st.apUpdateBody);
            const std::string ssid = body.value("ssid", "");
            st.ap["ssid"] = ssid;
            // The name is cut to 26 bytes before "-Guest" is added, which keeps the result within
            // the 32 bytes a Wi-Fi name may have: 26 + 6 = 32. "Hall" becomes "Hall-Guest". Only
            // the access point's own answer changes; the guest read goes on using guestSsid.
            st.ap["guest_ssid"] = ssid.substr(0, 26) + "-Guest";
            if (body.contains("channel"))
                st.ap["channel"] = body["channel"];
            if (body.contains("password"))
                st.apPassword = body.value("password", "");
            return jsonReply(200, {{"ssid", ssid},
                                   {"guest_ssid", st.ap["guest_ssid"]},
                                   {"status", st.apUpdateResultStatus}});
        }
        if (path == "/api/admin/uplink/scan" && method == "GET") {
            if (st.scanStatus != 200)
                return jsonReply(st.scanStatus, {{"error", "scan_failed"}});
            return jsonReply(200, {{"networks", st.scan}});
        }
        if (path == "/api/admin/uplink/saved" && method == "GET") {
            Json saved = Json::array();
            for (const auto &[ssid, encrypted] : st.saved)
                saved.push_back({{"ssid", ssid}, {"encrypted", encrypted}});
            return jsonReply(200, {{"networks", saved}});
        }
        if (path == "/api/admin/uplink/status" && method == "GET") {
            // Counts all status requests, also when no join is due; the next power request sets
            // the count back to 0.
            ++st.statusRequestsSincePowerOn;
            // The join happens at exactly one request. With joinAtStatusRequest = 3 the first two
            // requests after power-on still find no uplink and the third reports "connected". If
            // no network is saved at that moment the count runs past the number, and this power-on
            // joins nothing any more.
            if (st.joinPending && !st.saved.empty() && st.joinAtStatusRequest > 0 &&
                st.statusRequestsSincePowerOn == st.joinAtStatusRequest) {
                st.joinPending = false;
                joinUplink(st.saved.front().first, st.saved.front().second);
            }
            return jsonReply(200, uplinkStatusJson());
        }
        if (path == "/api/admin/uplink/connect" && method == "POST") {
            if (st.connectError)
                return refusal(st.connectError);
            // Whether the network is encrypted is taken from the presence of a password in the
            // request, not from the scan. The password itself is neither checked nor kept; a
            // refusal is scripted through connectError.
            joinUplink(body.value("ssid", ""), body.contains("password"));
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/uplink/connect-saved" && method == "POST") {
            if (st.connectError)
                return refusal(st.connectError);
            // The false matters only for a name that is not in the saved list, which is then added
            // as an open network. A saved one keeps the flag it has.
            joinUplink(body.value("ssid", ""), false);
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/uplink/forget-saved" && method == "POST") {
            if (st.forgetError)
                return refusal(st.forgetError);
            const std::string ssid = body.value("ssid", "");
            std::erase_if(st.saved, [&](const auto &entry) { return entry.first == ssid; });
            // Forgetting the network in use also ends the uplink; forgetting another one leaves
            // the connection alone. An uplink without a name equals no string, so the comparison
            // needs no extra check.
            if (st.uplinkSsid == ssid) {
                st.uplinkOnline = false;
                st.uplinkSsid.reset();
                st.uplinkState = "idle";
            }
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/uplink/power" && method == "POST") {
            if (st.powerError)
                return refusal(st.powerError);
            st.powered = body.value("enabled", false);
            st.statusRequestsSincePowerOn = 0;
            // Switching on only announces a join, which a later status request carries out.
            // Switching off cancels a waiting join and drops the connection at once, while the
            // saved networks stay.
            st.joinPending = st.powered;
            if (!st.powered) {
                st.uplinkOnline = false;
                st.uplinkSsid.reset();
                st.uplinkState = "idle";
            }
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/guest-wifi/rotate" && method == "POST") {
            // A failed rotation counts too and uses up its place in rotationKeys: if the first one
            // fails, the second takes the entry at index 1. The key in use stays valid after a
            // failure.
            ++st.rotations;
            if (st.rotationFails)
                return jsonReply(500, {{"error", "rotation_failed"}});
            const auto index = static_cast<std::size_t>(st.rotations - 1);
            st.pendingKey = index < st.rotationKeys.size()
                                ? st.rotationKeys[index]
                                : std::to_string(10000000 + st.rotations);
            // Counting starts again with each rotation. A second rotation before the first key was
            // shown replaces the waiting key, so that first key never appears in a read.
            st.readsSinceRotation = 0;
            return jsonReply(200, {{"ok", true}});
        }
        return std::nullopt;
    }

    SettingsState m_settings;
    // The pointer leads into the vector of channels and holds until a channel is added. Null means
    // that no channel has this id.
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
        // The rest of the path is read as kind/id/action: "sessions/s1/channels" gives "sessions",
        // "s1" and "channels". The caller has checked the prefix, so cutting off its length is in
        // range.
        const auto path = request.path().substr(std::string("/api/voice/").size());
        const auto slash = path.find('/');
        // Without a first slash, slash + 1 wraps round to 0 and this search finds nothing either,
        // so the test below covers both cases before the positions are used.
        const auto second = path.find('/', slash + 1);
        if (slash == std::string::npos || second == std::string::npos)
            return jsonReply(404, {{"error", "not_found"}});
        const auto kind = path.substr(0, slash);
        const auto id = path.substr(slash + 1, second - slash - 1);
        const auto action = path.substr(second + 1);
        if (kind == "sessions" && action == "channels") {
            if (request.method == "POST") {
                // A channel made by a request is never the default one. The reference is used up
                // to the answer below, with no other channel added in between.
                auto &created = addVoiceChannel(id, body.is_object() ? body.value("name", "") : "");
                sendVoiceEvent(
                    id, "voice:channel",
                    {{"channelId", created.channelId}, {"name", created.name}, {"closed", false}});
                return jsonReply(200, voiceChannelJson(created));
            }
            // A session without channels, or one the box has not heard of, gets an empty list with
            // 200 rather than a 404.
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
        // The member is found by token within this channel only, so a token from another channel
        // does not count here. An empty token matches nobody; otherwise a request without the
        // header would pass for a member that a test has entered without a token.
        auto member = std::find_if(
            channel->members.begin(), channel->members.end(),
            [&](const VoiceMemberState &m) { return !token.empty() && m.token == token; });
        if (action == "join") {
            const bool listenOnly = body.is_object() && body.value("listenOnly", false);
            const std::string name = body.is_object() ? body.value("name", "") : "";
            // A join with a known token updates that member and keeps its peer id, so a repeated
            // join makes no second entry. Without a known token a new member is added.
            if (member == channel->members.end()) {
                const int n = m_voice.nextPeer++;
                channel->members.push_back(
                    {"peer-" + std::to_string(n), name, listenOnly, "token-" + std::to_string(n)});
                // Adding to the vector may have moved its contents, so the iterator is taken anew
                // from the end, where the new member stands.
                member = channel->members.end() - 1;
            } else {
                member->listenOnly = listenOnly;
                member->name = name;
            }
            // The revision rises before the answer and the roster are built, so both carry the new
            // number.
            ++channel->rev;
            const auto answer = voiceChannelJson(*channel);
            Json joined{{"peerId", member->peerId},
                        {"memberToken", member->token},
                        {"members", answer["members"]},
                        {"rev", channel->rev}};
            // The roster goes out before the join's answer is returned, so a client may see itself
            // in a roster before it has learnt its own peer id.
            sendRoster(*channel);
            return jsonReply(200, joined);
        }
        // Everything below needs a membership, and this check comes before the action is looked
        // at: an unknown action is 401 for a stranger and 404 for a member.
        if (member == channel->members.end())
            return jsonReply(401, {{"error", "unknown_member"}});
        if (action == "leave") {
            // Erasing makes the iterator invalid, so this branch uses only the channel from here
            // on.
            channel->members.erase(member);
            ++channel->rev;
            sendRoster(*channel);
            return jsonReply(200, Json::object());
        }
        if (action == "heartbeat") {
            // Only the heartbeat is refused. The member stays in the list and other actions still
            // work, and a join with the old token returns the same peer.
            if (m_voice.refuseHeartbeats)
                return jsonReply(401, {{"error", "unknown_member"}});
            return jsonReply(200, Json::object());
        }
        if (action == "speaking") {
            // The speaking state is passed on and not kept, so someone who joins later does not
            // learn it from the roster. A body without the field counts as not speaking.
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
            // Signals are kept whether or not a push server takes them. The relay reaches the
            // sender too, so a listener has to compare "to" with its own peer id.
            m_voice.signals.push_back(signal);
            sendVoiceEvent(channel->sessionId, "voice:signal", signal);
            return jsonReply(200, Json::object());
        }
        return jsonReply(404, {{"error", "not_found"}});
    }

    AdminState m_admin;
    nlohmann::ordered_json m_healthFields = nlohmann::ordered_json::object();
    VoiceState m_voice;
    // Not owned, and null until emulateVoice is called; until then voice and recording events are
    // dropped.
    FakePushServer *m_push = nullptr;
    std::string m_recorderId;
    std::string m_version;
    FakeHttpPeer m_peer;
    bool m_adminEmulated = false;

    // ---- Remote controls: the admin input API ----
public:
    /// What the box's admin input API keeps while `emulateInputApi` answers for it; devices,
    /// scopes and the active scope are in the box's wire format.
    struct InputState
    {
        // The action list also decides which bindings are accepted: a binding to an id that is not
        // in it is refused. The profiles are only handed out.
        nlohmann::ordered_json profiles = nlohmann::ordered_json::array();
        nlohmann::ordered_json actions = nlohmann::ordered_json::array();
        nlohmann::ordered_json devices = nlohmann::ordered_json::array();
        nlohmann::ordered_json scopes = {{"orgs", nlohmann::ordered_json::array()},
                                         {"entities", nlohmann::ordered_json::array()}};
        // Null by default, in which case the devices answer leaves out "active_scope" altogether
        // instead of sending null.
        nlohmann::ordered_json activeScope;
        /// The "synced" flag of a model assignment's answer.
        bool profileSyncs = true;
        bool learnEnabled = false;
        nlohmann::ordered_json learnEvents = nlohmann::ordered_json::array();
        // Goes on rising when the learn mode is switched off and on, so a client that remembers
        // the last cursor misses no press and sees none twice.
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
            // The answer is worked out before the failing and held paths are looked at, so a
            // change sent to such a path is already in the state when the 503 or the delayed
            // answer arrives.
            if (auto answer = inputAnswer(request)) {
                if (m_input.failing.contains(request.path()))
                    answer = FakeReply{.status = 503};
                // Set after the 503 has replaced the answer, so a path in both sets gives a
                // delayed failure. Both sets compare the path without its query and regardless of
                // the method: "/api/admin/input/devices" covers the list and the removal.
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
        // A press while the learn mode is off is lost and uses up no cursor.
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
        // Numbering starts at 1: the device "r1" with two buttons gets "r1/btn/1" and "r1/btn/2".
        // inputButtonByKey searches all devices by this key alone, so device keys have to differ.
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
    // The pointer leads into m_input.devices and holds only until a device is added or removed, so
    // it must not be kept beyond the request.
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
        // The whole prefix belongs to this emulation. A path below it without a branch ends in the
        // 404 at the end and does not reach the earlier responder or a script.
        if (path.rfind("/api/admin/input/", 0) != 0)
            return std::nullopt;
        const auto body = Json::parse(request.body.toStdString(), nullptr, false);
        // Reads a text field and gives an empty string when the body is no object, the field is
        // missing or it is not a string. The lookups that follow then normally end in a 404
        // instead of an exception.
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
            // When the model does not sync, the device keeps its old profile and the answer is
            // still 200; a client has to read "synced" to notice.
            if (m_input.profileSyncs)
                (*device)["profile_id"] = text("profile_id");
            return jsonReply(200, {{"synced", m_input.profileSyncs}});
        }
        if (path == "/api/admin/input/devices/adopt" && method == "POST") {
            auto *device = inputDeviceByKey(text("device_key"));
            auto *source = inputDeviceByKey(text("source_device_key"));
            if (!device || !source)
                return jsonReply(404, {{"error", "unknown_device"}});
            // The device takes over everything from the source: name, model and buttons with their
            // bindings. Only its own key and online state are put back. The button keys come along
            // unchanged, so they still begin with the source's device key.
            Json adopted = *source;
            adopted["device_key"] = text("device_key");
            adopted["online"] = (*device)["online"];
            *device = adopted;
            const auto sourceKey = text("source_device_key");
            for (auto it = m_input.devices.begin(); it != m_input.devices.end(); ++it)
                if (it->value("device_key", "") == sourceKey) {
                    // The removal comes after the copy has been written, because erasing shifts
                    // the entries behind it and the two pointers would no longer fit. The loop
                    // ends at once, as the iterator is invalid now.
                    m_input.devices.erase(it);
                    break;
                }
            return jsonReply(200, {{"ok", true}});
        }
        if (path == "/api/admin/input/devices" && method == "DELETE") {
            const auto key = text("device_key");
            for (auto it = m_input.devices.begin(); it != m_input.devices.end(); ++it)
                if (it->value("device_key", "") == key) {
                    // Only a remote that is offline can be removed; one that is online gives 409
                    // and stays in the list. A missing "online" counts as offline.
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
            // A button has at most one binding for a pair of gesture and scope, so a PUT first
            // takes out the old one and then adds its own. "single" for one team and "single" for
            // another are separate bindings.
            for (auto it = bindings.begin(); it != bindings.end(); ++it)
                if (it->value("gesture", "") == gesture && it->value("scope", "") == scope) {
                    bindings.erase(it);
                    break;
                }
            // A removal answers 200 even if there was nothing to remove, so it can be repeated.
            if (method == "DELETE")
                return jsonReply(200, {{"ok", true}});
            // Only an explicit false refuses the hold gesture. A button without the field, like
            // those from inputDevice, accepts it.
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
            // Switching on starts with an empty list, while switching off keeps the events, so a
            // client can still fetch the last presses.
            if (m_input.learnEnabled)
                m_input.learnEvents = Json::array();
            return jsonReply(200, {{"enabled", m_input.learnEnabled}});
        }
        if (path == "/api/admin/input/learn/events" && method == "GET") {
            // Without a question mark, find gives npos and adding 1 wraps to 0, so query is the
            // whole target. That does not begin with "since=", and the cursor stays 0, which
            // returns all events.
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

    // ---- Recordings: starting and stopping them on the cameras ----
public:
    /// What the box keeps of its cameras and recordings while `emulateRecordings` answers for
    /// it, in the box's wire format.
    struct RecordingState
    {
        // A start reads recording_intent, runtime_state and status of the camera without defaults,
        // so each camera needs these fields with the right types. The cameras built by camera()
        // have them.
        nlohmann::ordered_json cameras = nlohmann::ordered_json::array();
        nlohmann::ordered_json recordings = nlohmann::ordered_json::array();
        /// The start and stop requests that reached the box, as "start <camera id>" and
        /// "stop <recording id>".
        std::vector<std::string> calls;
        // Gives a new recording both its numeric id and the end of its uuid. It is not set back by
        // another emulateRecordings call, and neither are the calls and the playlist.
        int nextRecording = 1;
        /// The playlist a new recording streams from; empty gives each its own path.
        std::string playlistUrl;
    };
    /// Answers GET /api/cameras and /api/recordings from `recordingState()`, and starts and
    /// stops recordings as the box does: POST /api/cameras/{id}/recording/start with the
    /// session and team in its body makes the camera record into a new live recording, POST
    /// /api/recordings/{id}/stop finishes it and frees the camera. Both need a bearer (the admin
    /// token or a user's), and both announce the change on the box's "sync" channel when a push
    /// server is attached. Other paths go to the responder that was there before.
    void emulateRecordings(nlohmann::ordered_json cameras, nlohmann::ordered_json recordings)
    {
        m_recording.cameras = std::move(cameras);
        m_recording.recordings = std::move(recordings);
        // Requests that recordingAnswer does not take go on to this earlier responder. The two GET
        // lists are always taken, so scripts from answerCameras and answerRecordings are no longer
        // reached.
        auto previous = m_peer.responder;
        m_peer.responder = [this,
                            previous](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (auto answer = recordingAnswer(request))
                return answer;
            return previous ? previous(request) : std::nullopt;
        };
    }
    RecordingState &recordingState() { return m_recording; }

private:
    static std::string nowIso()
    {
        // UTC with milliseconds, and Qt writes the closing "Z". The stop parses this text again,
        // and the "Z" keeps the duration right in any local time zone.
        const auto now = QDateTime::currentDateTimeUtc();
        return now.toString(Qt::ISODateWithMs).toStdString();
    }
    nlohmann::ordered_json *cameraById(std::int64_t id)
    {
        for (auto &camera : m_recording.cameras)
            if (camera.value("id", std::int64_t{-1}) == id)
                return &camera;
        return nullptr;
    }
    void announceRecordings()
    {
        // The push server comes from emulateVoice; a test that waits for "recording:status" has to
        // call that as well.
        if (!m_push)
            return;
        // The event says only that something has changed. Its data is an empty object, so a
        // listener has to fetch the recordings again.
        const nlohmann::ordered_json frame{
            {"event", "recording:status"}, {"channel", "sync"}, {"data", "{}"}};
        m_push->broadcastText(QString::fromStdString(frame.dump()));
    }
    std::optional<FakeReply> recordingAnswer(const RecordedRequest &request)
    {
        using Json = nlohmann::ordered_json;
        const auto path = request.path();
        if (request.method == "GET" && path == "/api/cameras")
            return jsonReply(200, m_recording.cameras);
        if (request.method == "GET" && path == "/api/recordings")
            return jsonReply(200, m_recording.recordings);
        if (request.method != "POST")
            return std::nullopt;
        static const std::string camerasPrefix = "/api/cameras/";
        static const std::string startSuffix = "/recording/start";
        static const std::string recordingsPrefix = "/api/recordings/";
        static const std::string stopSuffix = "/stop";
        const auto endsWith = [&](const std::string &suffix) {
            return path.size() > suffix.size() &&
                   path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        };
        // Both ends of the path are checked and the part between them is the id:
        // "/api/cameras/7/recording/start" gives "7". Other POSTs go on to the earlier responder.
        const bool start = path.rfind(camerasPrefix, 0) == 0 && endsWith(startSuffix);
        const bool stop = path.rfind(recordingsPrefix, 0) == 0 && endsWith(stopSuffix);
        if (!start && !stop)
            return std::nullopt;
        // The token's value is not compared, because a user's token is accepted just like the
        // admin's; there only has to be something after "Bearer ". The two GET lists above need no
        // token.
        const auto bearer = request.headers.find("authorization");
        if (bearer == request.headers.end() ||
            bearer->second.size() <= std::string("Bearer ").size())
            return jsonReply(401, {{"error", "unauthorized"}});
        if (start) {
            const auto idText = path.substr(
                camerasPrefix.size(), path.size() - camerasPrefix.size() - startSuffix.size());
            // Noted before the camera is looked up, so refused starts are in the list too. A
            // request without a bearer is not, as it has been answered already.
            m_recording.calls.push_back("start " + idText);
            std::int64_t id = -1;
            // std::stoll throws for text that is not a number and for one that is too large; both
            // get the same 404 as an unknown camera.
            try {
                id = std::stoll(idText);
            } catch (const std::exception &) {
                return jsonReply(404, {{"error", "camera not found"}});
            }
            auto *camera = cameraById(id);
            if (!camera)
                return jsonReply(404, {{"error", "camera not found"}});
            // Busy is checked before ready, so a camera that is recording and not ready is
            // reported as camera_busy.
            if ((*camera)["recording_intent"].get<bool>() ||
                (*camera)["runtime_state"].get<std::string>() != "idle")
                return jsonReply(
                    409, {{"error", "camera is already recording"}, {"code", "camera_busy"}});
            if ((*camera)["status"].get<std::string>() != "ready")
                return jsonReply(409,
                                 {{"error", "camera is not ready"}, {"code", "camera_offline"}});
            const auto body = Json::parse(request.body.toStdString(), nullptr, false);
            // Hands the field on with its JSON type and gives null when it is missing, so a
            // recording without a team carries "entity_id": null rather than an empty string.
            const auto text = [&](const char *key) {
                return body.is_object() && body.contains(key) ? body[key] : Json(nullptr);
            };
            // For the default box the first recording is "rec-box-fake-1-1". The counter is read
            // here and raised only when the numeric id is set below, so both have the same number.
            const auto uuid =
                "rec-" + m_recorderId + "-" + std::to_string(m_recording.nextRecording);
            const auto started = nowIso();
            const auto playlist = m_recording.playlistUrl.empty()
                                      ? baseUrl() + "/hls/" + uuid + "/playlist.m3u8"
                                      : m_recording.playlistUrl;
            // The camera is copied in before it is marked as recording, so the embedded copy shows
            // it idle and has no active_recording. The empty session id is only a filler: the data
            // is replaced as a whole below.
            auto recorded = recording(uuid, *camera, "", started, "live", playlist, playlist);
            recorded["id"] = m_recording.nextRecording++;
            recorded["duration"] = 0.0;
            recorded["data"] = {{"session_id", text("session_id")},
                                {"entity_id", text("entity_id")}};
            m_recording.recordings.push_back(recorded);
            (*camera)["recording_intent"] = true;
            (*camera)["runtime_state"] = "recording";
            (*camera)["active_recording"] = {{"recording_id", uuid},
                                             {"session_id", text("session_id")},
                                             {"entity_id", text("entity_id")},
                                             {"started_at", started}};
            // Sent after both the recording and the camera have changed, so a listener that
            // reloads at once already gets the new state.
            announceRecordings();
            return jsonReply(200, {{"ok", true}, {"recording_id", uuid}});
        }
        const auto recordingId = path.substr(
            recordingsPrefix.size(), path.size() - recordingsPrefix.size() - stopSuffix.size());
        m_recording.calls.push_back("stop " + recordingId);
        for (auto &recorded : m_recording.recordings) {
            if (recorded.value("uuid", "") != recordingId)
                continue;
            // Only a live recording is finished and timed. Stopping it a second time answers 200
            // and leaves its duration alone.
            if (recorded.value("type", "") == "live") {
                recorded["type"] = "finished";
                const auto begun = QDateTime::fromString(
                    QString::fromStdString(recorded.value("start_time", "")), Qt::ISODate);
                // The duration is in seconds with fractions: 1500 ms give 1.5. A start time that
                // does not parse leaves the duration as it was.
                if (begun.isValid())
                    recorded["duration"] =
                        double(begun.msecsTo(QDateTime::currentDateTimeUtc())) / 1000.0;
            }
            // The recording holds just a copy of its camera, so the id leads back to the one in
            // the list. If that camera is gone, the recording is finished all the same.
            const auto cameraId = recorded["camera"].value("id", std::int64_t{-1});
            if (auto *camera = cameraById(cameraId)) {
                (*camera)["recording_intent"] = false;
                (*camera)["runtime_state"] = "idle";
                // Erasing by key does nothing when the key is missing, so a camera that a test has
                // set up as recording without this entry is freed as well.
                camera->erase("active_recording");
            }
            announceRecordings();
            return jsonReply(200, {{"ok", true}});
        }
        return jsonReply(404, {{"error", "recording not found"}});
    }

    RecordingState m_recording;
};

} // namespace zavro::test
