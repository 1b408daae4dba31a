#include "tests/fakes/demo_world/demo_world.h"

#include "tests/fakes/fake_cloud_auth.h"

#include "core/config/app_config.h"
#include "crdt/changes/local_changes.h"
#include "crdt/clock/hlc_clock.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/documents/video/video_entry.h"

#include <QDateTime>
#include <QSaveFile>
#include <QTcpSocket>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zavro::test {

namespace {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

/// The node the cloud writes the organisation's documents with.
constexpr const char *cloudNode = "node_demo_cloud";
constexpr const char *sportModeId = "mode_demo_handball";
/// The push server's secret, known to the cloud that signs its channel authorisations.
constexpr const char *pushSecret = "demo-push-secret";
constexpr const char *broadcastingAuthPath = "/api/v1/broadcasting/auth";

const DemoAccount trainerAccount{"trainer@demo.zavro.test", "demo-trainer",
                                 "user_demo_trainer",       "Tessa Trainer",
                                 "trainer@demo.zavro.test", "trainer"};
const DemoAccount playerAccount{"player@demo.zavro.test", "demo-player",
                                "user_demo_player",       "Paul Player",
                                "player@demo.zavro.test", "spieler"};

/// UTC, to the second, with a trailing "Z".
std::string isoTime(std::chrono::system_clock::time_point at)
{
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis - millis % 1000, Qt::UTC)
        .toString(Qt::ISODate)
        .toStdString();
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("the demo world cannot read its fixture " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

FakeReply jsonReply(int status, const ordered_json &body)
{
    return FakeSyncApi::reply(status, body);
}

/// The element map of a video of the session, as the cloud writes it.
ordered_json videoEntry(const std::string &id, const std::string &camera,
                        const std::string &cameraName, const std::string &startedAt)
{
    return {{"id", id},
            {"cameraId", camera},
            {"cameraName", cameraName},
            {"startedAt", startedAt},
            {"durationMs", 3000},
            {"storageState", "cloud"},
            {"width", 160},
            {"height", 90}};
}

/// The organisation's documents, each written once by the cloud's node.
std::vector<CrdtDocument> organisationDocuments(HlcClock &clock)
{
    std::vector<CrdtDocument> documents;
    const auto entity = [&](const char *id, const char *name, const char *shortName) {
        const auto stamp = clock.next();
        CrdtDocument document(id, CrdtMeta{stamp, stamp, id, "system", std::nullopt, std::nullopt},
                              "entity");
        const auto set = [&](std::string_view key, ordered_json value) {
            document.fields.set(std::string(key),
                                LwwRegister{JsonValue{std::move(value)}, clock.next()});
        };
        set(EntityKeys::name, name);
        set(EntityKeys::shortName, shortName);
        set(EntityKeys::sportSlug, DemoIds::sportSlug);
        set(EntityKeys::enabledSportModes,
            ordered_json::array(
                {{{"id", sportModeId},
                  {"slug", "handball-7"},
                  {"name", {{"de", "Handball (7 gegen 7)"}, {"en", "Handball (7-a-side)"}}},
                  {"isDefault", true}}}));
        documents.push_back(std::move(document));
    };
    entity(DemoIds::club, "HSG Demo", "HSG");
    entity(DemoIds::firstTeam, "HSG Demo U17", "U17");
    entity(DemoIds::secondTeam, "HSG Demo U19", "U19");

    const auto now = std::chrono::system_clock::now();
    const auto session = [&](const char *id, const char *team, const char *title,
                             std::chrono::system_clock::time_point start,
                             std::vector<ordered_json> videos) {
        NewSession request;
        request.id = id;
        request.ownerId = trainerAccount.userId;
        request.entityId = team;
        request.title = title;
        request.sessionType = "match";
        request.scheduledStart = start;
        request.expectedDurationMinutes = 60;
        request.sportSlug = DemoIds::sportSlug;
        request.sportModeId = sportModeId;
        auto document = SessionDocument::create(request, clock);
        if (!videos.empty()) {
            document.addSets.set(std::string(VideoKeys::sessionSet), AddOnlySet{});
            auto *set = document.addSets.find(std::string(VideoKeys::sessionSet));
            for (auto &video : videos) {
                const auto videoId = video["id"].get<std::string>();
                set->add(videoId, JsonValue{std::move(video)}, clock.next());
            }
        }
        documents.push_back(std::move(document));
    };
    const auto derbyStart = std::chrono::floor<std::chrono::days>(now) - 24h * 2 + 18h;
    session(DemoIds::twoCameraSession, DemoIds::firstTeam, "Derby gegen TV Nord", derbyStart,
            {videoEntry(DemoIds::firstCameraVideo, "cam-main", "Tribüne", isoTime(derbyStart)),
             videoEntry(DemoIds::secondCameraVideo, "cam-goal", "Tor", isoTime(derbyStart))});
    session(DemoIds::liveSession, DemoIds::firstTeam, "Testspiel live", now - 5min, {});
    const auto trainingStart = std::chrono::floor<std::chrono::days>(now) - 24h * 5 + 17h;
    session(DemoIds::downloadedSession, DemoIds::secondTeam, "Training Abwehr", trainingStart,
            {videoEntry(DemoIds::downloadedVideo, "cam-main", "Halle", isoTime(trainingStart))});

    for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam}) {
        const std::string suffix = team == std::string(DemoIds::firstTeam) ? "" : "_u19";
        SceneTagCategory category;
        category.id = DemoIds::tagCategory + suffix;
        category.label = "Angriff";
        category.color = "#E53935";
        category.entityId = team;
        category.ownerId = trainerAccount.userId;
        if (auto written = TagCategoryDocument::write(std::nullopt, category, clock))
            documents.push_back(std::move(*written));
        std::int64_t order = 0;
        for (const auto &[id, label] :
             {std::pair{DemoIds::goalTag, "Tor"}, std::pair{DemoIds::counterTag, "Konter"}}) {
            SceneTagDefinition definition;
            definition.id = id + suffix;
            definition.label = label;
            definition.categoryId = category.id;
            definition.entityId = team;
            definition.ownerId = trainerAccount.userId;
            definition.sortOrder = order++;
            if (auto written = TagDefinitionDocument::write(std::nullopt, definition, clock))
                documents.push_back(std::move(*written));
        }
    }

    std::vector<std::string> derbyScenes;
    const auto scene = [&](const std::string &id, const char *sessionId, const char *team,
                           std::chrono::system_clock::time_point at, const char *title,
                           std::vector<std::string> tags) {
        NewScene request;
        request.id = id;
        request.ownerId = trainerAccount.userId;
        request.sessionId = sessionId;
        request.startTime = at;
        request.duration = 1500ms;
        request.title = title;
        request.tags = std::move(tags);
        auto document = SceneDocument::create(request, clock);
        document.meta.entityId = team;
        document.meta.parentMap = std::string(SceneKeys::parentMap);
        documents.push_back(std::move(document));
    };
    scene("scene_demo_derby_goal", DemoIds::twoCameraSession, DemoIds::firstTeam, derbyStart + 1s,
          "Tor Lia", {DemoIds::goalTag});
    scene("scene_demo_derby_counter", DemoIds::twoCameraSession, DemoIds::firstTeam,
          derbyStart + 2s, "Konter links", {DemoIds::counterTag});
    scene("scene_demo_training_block", DemoIds::downloadedSession, DemoIds::secondTeam,
          trainingStart + 1s, "Block", {std::string(DemoIds::counterTag) + "_u19"});

    {
        const auto stamp = clock.next();
        CrdtDocument collection(DemoIds::collection,
                                CrdtMeta{stamp, stamp, std::string(DemoIds::firstTeam),
                                         trainerAccount.userId, std::nullopt, std::nullopt},
                                "collection");
        collection.fields.set("title",
                              LwwRegister{JsonValue{ordered_json("Beste Szenen")}, clock.next()});
        collection.fields.set("type", LwwRegister{JsonValue{ordered_json("static")}, clock.next()});
        collection.fields.set("visibility",
                              LwwRegister{JsonValue{ordered_json("trainerOnly")}, clock.next()});
        collection.fields.set(
            "ownerId", LwwRegister{JsonValue{ordered_json(trainerAccount.userId)}, clock.next()});
        SimpleOrSet scenes;
        for (const char *id : {"scene_demo_derby_goal", "scene_demo_derby_counter"})
            scenes.add(id, clock.next());
        collection.sets.set("sceneIds", std::move(scenes));
        documents.push_back(std::move(collection));
    }
    return documents;
}

/// The cloud's access tokens run for six minutes, so that the App refreshes one a minute after
/// it got it: an unsigned JWT with the user, the expiry and a serial number.
std::string cloudAccessToken(const std::string &userId, int serial)
{
    const auto encode = [](const ordered_json &part) {
        return QByteArray::fromStdString(part.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            .toStdString();
    };
    const auto expiry = std::chrono::duration_cast<std::chrono::seconds>(
        (std::chrono::system_clock::now() + 6min).time_since_epoch());
    return encode({{"alg", "none"}, {"typ", "JWT"}}) + "." +
           encode({{"sub", userId}, {"exp", expiry.count()}, {"jti", serial}}) + ".";
}

/// The cloud's answer to a sign-in of `account`: a member of both teams of the demo club, unless
/// the account was signed up in the App (no role yet).
ordered_json sessionAnswer(const DemoAccount &account, int serial)
{
    FakeCloudAccount cloud;
    cloud.userId = account.userId;
    cloud.name = account.name;
    cloud.email = account.email;
    cloud.token = cloudAccessToken(account.userId, serial);
    cloud.refreshToken = "demo_cloud_refresh_" + account.userId;
    cloud.orgId = DemoIds::org;
    auto answer = ordered_json::parse(cloudSessionAnswer(cloud));
    auto &user = answer["user"];
    user["organizations"] = ordered_json::array({{{"id", DemoIds::org}, {"name", "HSG Demo"}}});
    user["primary_org_id"] = DemoIds::org;
    const bool trainer = account.role == "trainer";
    auto memberships = ordered_json::array();
    if (!account.role.empty())
        for (const char *team : {DemoIds::firstTeam, DemoIds::secondTeam})
            memberships.push_back({{"entity_id", team},
                                   {"roles", {account.role}},
                                   {"org_id", DemoIds::org},
                                   {"is_team_admin", trainer},
                                   {"can_tag", trainer},
                                   {"can_view_session_events", true},
                                   {"tagging_mode", trainer ? "full" : "none"}});
    user["entity_memberships"] = memberships;
    return answer;
}

} // namespace

DemoWorld::DemoWorld(std::string fixturesDir) : m_fixturesDir(std::move(fixturesDir))
{
    m_identity.addUser(trainerAccount.username,
                       {trainerAccount.password, trainerAccount.userId, trainerAccount.email});
    m_identity.addUser(playerAccount.username,
                       {playerAccount.password, playerAccount.userId, playerAccount.email});
    m_sync.serveReference();
    // The push server answers at the cloud's address, as the App expects it, with the key the
    // App is configured with.
    m_push.appKey = AppConfig{}.pushAppId;
    m_push.appSecret = pushSecret;
    cloud().webSocketUpgrade = [this](QTcpSocket *socket) {
        // Out of reach, the push server is too.
        if (m_sync.offline) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        m_push.takeOver(socket);
    };
    scriptCloudApi();
    serveVideos();
    seedOrganisation();
    const auto camera = FakeBox::camera(1, "Tribüne", "rtsp://127.0.0.1:9/main");
    m_box.answerCameras(ordered_json::array({camera}));
    m_box.answerRecordings(
        ordered_json::array({FakeBox::recording("rec-demo-live", camera, DemoIds::liveSession,
                                                isoTime(std::chrono::system_clock::now() - 5min),
                                                "live", m_box.baseUrl() + "/hls/live/playlist.m3u8",
                                                m_box.baseUrl() + "/hls/live/playlist.m3u8")}));
    serveBoxAdministration();
    m_box.emulateVoice(m_boxPush);
    m_box.addVoiceChannel(DemoIds::liveSession, "Trainerteam", true);
}

void DemoWorld::serveBoxAdministration()
{
    // The box keeps its settings and networks, so that renaming it and a new guest code can be
    // tried; the cloud keeps storage hours for it.
    FakeBox::AdminState admin;
    admin.password = boxAdminPassword;
    admin.name = "Hauptplatz";
    admin.email = "trainer@hsg-demo.example";
    admin.orgs = {{DemoIds::org, "HSG Demo"}};
    m_box.emulateAdminApi(admin);
    auto &st = m_box.settings();
    st.scan = ordered_json::parse(R"([{"ssid": "Vereinsheim", "signal": -52, "encrypted": true},
        {"ssid": "Stadion-Gast", "signal": -68}, {"ssid": "Kiosk", "signal": -79,
        "encrypted": true}])");
    st.saved = {{"Vereinsheim", true}, {"Geschäftsstelle", true}};
    st.uplinkOnline = true;
    st.uplinkSsid = "Vereinsheim";
    st.uplinkState = "connected";
    st.rotationVisibleAtRead = 3;
    st.autoUpdate = ordered_json::parse(R"({"enabled": false, "available_update":
        {"version": "3.3.0", "bundle_sha": "5f1c0d", "detected_at": "2026-12-01T08:00:00Z"}})");
    cloud().scriptJson("/api/v1/recorders/" + m_box.recorderId() + "/storage-summary", 200,
                       R"({"allocated_hours": 20, "used_hours": 17.25,
                       "sources": [{"user_name": "Tina Trainer", "hours": 15},
                       {"user_name": "förderverein", "hours": 5}]})");
    cloud().scriptJson("/api/v1/recorders/pair", 200, R"({"allocated_hours": 5})");
}

DemoWorld::~DemoWorld() = default;

void DemoWorld::equipBoxWithTeamsAndRemotes()
{
    // The administration the world already serves, under the box's own name.
    m_box.admin().name = "Halle Demo";
    m_box.setHealthFields(
        {{"name", "Halle Demo"},
         {"entities", ordered_json::array({{{"id", DemoIds::firstTeam}, {"name", "U17"}},
                                           {{"id", "team_demo_box_guests"},
                                            {"name", "Gastmannschaft"},
                                            {"short_name", "Gast"}}})}});

    FakeBox::InputState input;
    input.profiles = ordered_json::parse(R"([
        {"profile_id": "presenter", "name": "Presenter R400", "vid": "046d", "pid": "c538"},
        {"profile_id": "footswitch", "name": "Fußschalter", "vid": "1209", "pid": "f001"}])");
    input.actions = ordered_json::parse(R"([
        {"id": "mark_scene", "labels": {"de": "Szene markieren", "en": "Mark scene"},
         "descriptions": {"de": "Setzt eine Szene mit Vor- und Nachlauf",
                          "en": "Sets a scene with pre- and post-roll"},
         "params": [{"key": "pre_roll_s", "type": "int", "min": 0, "max": 30, "default": 10},
                    {"key": "post_roll_s", "type": "int", "min": 0, "max": 30, "default": 5},
                    {"key": "favorite", "type": "bool", "default": false}]},
        {"id": "goal_home", "labels": {"de": "Tor Heim", "en": "Home goal"}},
        {"id": "goal_away", "labels": {"de": "Tor Gast", "en": "Away goal"}},
        {"id": "stop_recording", "labels": {"de": "Aufnahme stoppen", "en": "Stop recording"},
         "confirm_hint": "destructive"}])");
    auto presenter = FakeBox::inputDevice("usb:046d:c538:1-1.2", "Logitech R400", true, 4);
    presenter["profile_id"] = "presenter";
    presenter["custom_name"] = "Bank Heim";
    presenter["buttons"][0]["bindings"].push_back({{"gesture", "single"},
                                                   {"action_id", "goal_home"},
                                                   {"scope", std::string("org:") + DemoIds::org}});
    input.devices = ordered_json::array(
        {presenter, FakeBox::inputDevice("usb:1209:f001:1-1.3", "USB Footswitch", true, 2)});
    input.scopes = {
        {"orgs", ordered_json::array({{{"id", DemoIds::org}, {"name", "Demo-Verein"}}})},
        {"entities",
         ordered_json::array(
             {{{"id", DemoIds::firstTeam}, {"name", "U17"}, {"org_id", DemoIds::org}}})}};
    input.activeScope = {{"scope", std::string("org:") + DemoIds::org}, {"source", "last_used"}};
    m_box.emulateInputApi(std::move(input));
    m_boxEquipped = true;
}

const DemoAccount &DemoWorld::trainer()
{
    return trainerAccount;
}

const DemoAccount &DemoWorld::player()
{
    return playerAccount;
}

void DemoWorld::seedOrganisation()
{
    auto clock = HlcClock::create(cloudNode);
    if (!clock)
        throw std::runtime_error("the demo world's clock did not start");
    // Logged as an upload of the cloud's own node, through the wire the devices use.
    std::string error;
    if (!upload(cloudNode, organisationDocuments(clock.value()), &error))
        throw std::runtime_error("the demo organisation was not logged: " + error);
    m_seeded = changeLog().size();
}

bool DemoWorld::upload(const std::string &node, const std::vector<CrdtDocument> &documents,
                       std::string *error)
{
    auto changes = ordered_json::array();
    for (const auto &document : documents)
        for (const auto &change : computeLocalChanges(document, nullptr)) {
            auto wire = change.toWireJson(true);
            if (!wire) {
                *error = "a change does not encode: " + wire.failure().toString();
                return false;
            }
            changes.push_back(std::move(wire).value());
        }
    RecordedRequest delta;
    delta.method = "POST";
    delta.target = FakeCloudSyncServer::delta;
    delta.body = QByteArray::fromStdString(ordered_json{
        {"org_id", DemoIds::org},
        {"peer_id", node},
        {"wire_version", 6},
        {"version_vector", ordered_json::object()},
        {"changes", changes}}.dump());
    const auto answer = cloud().responder(delta);
    if (!answer || answer->status != 200) {
        *error = "the cloud answered " + std::to_string(answer ? answer->status : 0);
        return false;
    }
    return true;
}

bool DemoWorld::scheduleOnAnotherDevice(const std::string &sessionId)
{
    constexpr const char *tablet = "node_demo_tablet";
    auto clock = HlcClock::create(tablet);
    if (!clock)
        return false;
    NewSession request;
    request.id = sessionId;
    request.ownerId = trainerAccount.userId;
    request.entityId = DemoIds::firstTeam;
    request.title = "Videoanalyse";
    request.sessionType = "training";
    request.scheduledStart =
        std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) + 24h + 18h;
    request.expectedDurationMinutes = 45;
    request.sportSlug = DemoIds::sportSlug;
    request.sportModeId = sportModeId;
    std::string error;
    return upload(tablet, {SessionDocument::create(request, clock.value())}, &error);
}

std::optional<FakeReply> DemoWorld::exchange(const RecordedRequest &request)
{
    const auto bearer = request.headers.find("authorization");
    const std::string prefix = "Bearer ";
    if (bearer == request.headers.end() || bearer->second.rfind(prefix, 0) != 0)
        return jsonReply(401, {{"message", "no identity token"}});
    const auto claims = ordered_json::parse(
        FakeIdentityServer::claimsOf(bearer->second.substr(prefix.size())), nullptr, false);
    const auto subject = claims.is_object() ? claims.value("sub", "") : std::string{};
    for (const auto *account : accounts())
        if (subject == account->userId) {
            m_sessionsEnded = false;
            return jsonReply(200, issueSession(*account));
        }
    return jsonReply(401, {{"message", "unknown identity"}});
}

std::vector<const DemoAccount *> DemoWorld::accounts() const
{
    std::vector<const DemoAccount *> all{&trainerAccount, &playerAccount};
    for (const auto &account : m_signedUp)
        all.push_back(&account);
    return all;
}

std::optional<FakeReply> DemoWorld::signUp(const RecordedRequest &request)
{
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.value("tcAccepted", false))
        return jsonReply(422, {{"message", "invalid"}, {"errors", {{"tcAccepted", {"required"}}}}});
    const auto email = body.value("email", "");
    const auto password = body.value("password", "");
    const auto name = body.value("displayName", "");
    ordered_json errors = ordered_json::object();
    if (email.find('@') == std::string::npos)
        errors["email"] = {"The email must be a valid email address."};
    if (password.size() < 8)
        errors["password"] = {"The password must be at least 8 characters."};
    if (!errors.empty())
        return jsonReply(422, {{"message", "invalid"}, {"errors", errors}});
    const auto lower = QString::fromStdString(email).toLower().toStdString();
    for (const auto *account : accounts())
        if (QString::fromStdString(account->email).toLower().toStdString() == lower)
            return jsonReply(409, {{"error", "email_taken"}});
    DemoAccount account{email, password, "user_demo_new_" + std::to_string(m_signedUp.size() + 1),
                        name,  email,    ""};
    m_identity.addUser(account.username, {account.password, account.userId, account.email});
    m_signedUp.push_back(account);
    return jsonReply(201, {{"id", account.userId}});
}

void DemoWorld::scriptCloudApi()
{
    auto &peer = cloud();
    auto syncResponder = peer.responder;
    peer.responder = [this,
                      syncResponder](const RecordedRequest &request) -> std::optional<FakeReply> {
        if (m_sync.offline)
            return jsonReply(503, {{"message", "unreachable"}});
        const auto path = request.path();
        if (path == FakeCloudAuth::exchangePath)
            return exchange(request);
        if (m_sessionsEnded && path == FakeCloudAuth::refreshPath)
            return jsonReply(401, {{"message", "session revoked"}});
        if (m_sessionsEnded && request.headers.contains("authorization") && !signedIn(request))
            return jsonReply(401, {{"message", "Unauthenticated."}});
        if (path == FakeCloudAuth::refreshPath) {
            // The refresh token names its account.
            for (const auto *account : accounts())
                if (request.body.contains(
                        QByteArray::fromStdString("demo_cloud_refresh_" + account->userId + "\"")))
                    return jsonReply(200, issueSession(*account));
            return jsonReply(401, {{"message", "expired"}});
        }
        if (path == broadcastingAuthPath && request.method == "POST")
            return authorizeChannel(request);
        if (path == "/api/v1/auth/sign-up" && request.method == "POST")
            return signUp(request);
        // Whether or not an account has the address, the answer is the same.
        if (path == "/api/v1/auth/forgot-password" && request.method == "POST")
            return jsonReply(202, {{"message", "sent"}});
        const std::string videos = "/api/v1/videos/";
        if (path.rfind(videos, 0) == 0) {
            const auto rest = path.substr(videos.size());
            const auto slash = rest.find('/');
            const auto id = rest.substr(0, slash);
            const auto what = slash == std::string::npos ? std::string{} : rest.substr(slash);
            if (id != DemoIds::firstCameraVideo && id != DemoIds::secondCameraVideo &&
                id != DemoIds::downloadedVideo)
                return jsonReply(404, {{"message", "no such video"}});
            if (what == "/url" || what == "/download-url")
                return jsonReply(200,
                                 {{"url", m_storage.baseUrl() + "/hls/" + id + "/playlist.m3u8"},
                                  {"expires_at", "2099-01-01T00:00:00Z"}});
            return jsonReply(404, {{"message", "no thumbnail"}});
        }
        if (auto recorders = recorderReply(request))
            return recorders;
        if (auto shared = sharedSessionReply(path))
            return shared;
        if (auto roster = rosterReply(request))
            return roster;
        const std::string sportSessions = "/api/v1/sport-engine/sessions/";
        if (path.rfind(sportSessions, 0) == 0)
            return jsonReply(200, {{"data", ordered_json::object()}});
        const std::string entities = "/api/v1/entities/";
        if (path.rfind(entities, 0) == 0 && path.ends_with("/roster-slots"))
            return jsonReply(
                200,
                {{"data", ordered_json::array(
                              {{{"id", "slot_demo_7"}, {"name", "Lia"}, {"number", "7"}},
                               {{"id", "slot_demo_12"}, {"name", "Ben"}, {"number", "12"}}})}});
        if (path != FakeCloudSyncServer::hello && path != FakeCloudSyncServer::delta)
            return syncResponder(request);
        // What a device uploads is announced to the organisation's other devices.
        const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
        const auto org = body.is_object() ? body.value("org_id", std::string()) : std::string();
        const auto before = m_sync.logOf(org).size();
        auto answer = syncResponder(request);
        const auto after = m_sync.logOf(org).size();
        if (answer && answer->status == 200 && after > before)
            announceChanges(org, after - before);
        return answer;
    };
    peer.scriptJson(FakeCloudAuth::logoutPath, 200, "{}");
    peer.scriptJson("/api/v1/devices", 200, "{}");
    peer.scriptJson("/api/v1/users/me/membership-summary", 200,
                    ordered_json{{"data", {{"has_memberships", true}}}}.dump());
    peer.scriptJson("/api/v1/sessions/upload-progress", 200, R"({"data":{}})");
    const auto handball = ordered_json::parse(
        readFile(m_fixturesDir + "/sport_engine/golden/handball.json"), nullptr, false);
    if (!handball.is_object() || !handball.contains("definition"))
        throw std::runtime_error("the handball sport definition fixture is not readable");
    peer.scriptJson(
        std::string("/api/v1/sport-engine/sport-modes/") + sportModeId, 200,
        ordered_json{
            {"data",
             {{"id", sportModeId}, {"slug", "handball-7"}, {"spec", handball["definition"]}}}}
            .dump());
}

std::optional<FakeReply> DemoWorld::recorderReply(const RecordedRequest &request) const
{
    const auto path = request.path();
    if (request.method != "POST")
        return std::nullopt;
    if (path == "/api/v1/recorders/authorize-org") {
        const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
        if (!body.is_object() || body.value("code", "") != DemoIds::orgPairingCode)
            return jsonReply(404, {{"error", "code_not_found"}});
        return jsonReply(200, {{"org_id", "org_demo_partner"}, {"org_name", "TV Süd"}});
    }
    // A box set up directly is authorised for the demo club, signed by the cloud.
    if (path == "/api/v1/recorders/direct-pair")
        return jsonReply(200, {{"orgs",
                                {{{"orgId", DemoIds::org},
                                  {"orgName", "HSG Demo"},
                                  {"dizuvorareUrl", m_sync.baseUrl()},
                                  {"publicKey", "demo-public-key"},
                                  {"signedAuthorization", "demo-signed-authorization"},
                                  {"expiresAt", 4102444800}}}}});
    if (path == "/api/v1/recorders/direct-pair/confirm")
        return jsonReply(200, ordered_json::object());
    return std::nullopt;
}

void DemoWorld::boxNeedsSetup()
{
    auto state = m_box.admin();
    state.provisioned = false;
    state.orgs.clear();
    m_box.emulateAdminApi(std::move(state));
}

/// The user a bearer token of this world names ("sub" of its payload); empty for another.
static std::string bearerUser(const RecordedRequest &request)
{
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end() || header->second.rfind("Bearer ", 0) != 0)
        return {};
    const auto token = header->second.substr(7);
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {};
    const auto payload = QByteArray::fromBase64(
        QByteArray::fromStdString(token.substr(first + 1, second - first - 1)),
        QByteArray::Base64UrlEncoding);
    const auto json = ordered_json::parse(payload.toStdString(), nullptr, false);
    return json.is_object() && json.contains("sub") && json["sub"].is_string()
               ? json["sub"].get<std::string>()
               : std::string();
}

ordered_json DemoWorld::issueSession(const DemoAccount &account) const
{
    auto answer = sessionAnswer(account, ++m_tokens);
    m_issuedTokens.insert(answer["token"].get<std::string>());
    return answer;
}

const DemoAccount *DemoWorld::signedIn(const RecordedRequest &request) const
{
    const auto header = request.headers.find("authorization");
    if (header == request.headers.end() || header->second.rfind("Bearer ", 0) != 0 ||
        !m_issuedTokens.contains(header->second.substr(7)))
        return nullptr;
    const auto token = header->second.substr(7);
    const auto first = token.find('.');
    const auto payload = ordered_json::parse(
        QByteArray::fromBase64(QByteArray::fromStdString(
                                   token.substr(first + 1, token.find('.', first + 1) - first - 1)),
                               QByteArray::Base64UrlEncoding)
            .toStdString(),
        nullptr, false);
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    if (!payload.is_object() || payload.value("exp", std::int64_t{0}) <= now.count())
        return nullptr;
    const auto user = bearerUser(request);
    for (const auto *account : accounts())
        if (account->userId == user)
            return account;
    return nullptr;
}

bool DemoWorld::mayJoin(const DemoAccount &account, const std::string &channel) const
{
    if (channel == "private-user." + account.userId ||
        channel == std::string("private-sync.org.") + DemoIds::org)
        return true;
    // An account signed up in the App belongs to no team yet.
    if (account.role.empty())
        return false;
    const std::vector<std::string> teams{DemoIds::firstTeam, DemoIds::secondTeam};
    for (const auto &team : teams)
        if (channel == "private-sync.entity." + team ||
            (account.role == "trainer" && channel == "private-sync.entity." + team + ".trainers"))
            return true;
    const std::string sessionPrefix = "private-sync.session.";
    if (channel.rfind(sessionPrefix, 0) != 0)
        return false;
    const auto session = channel.substr(sessionPrefix.size());
    for (const auto &change : changeLog())
        if (change.value("document_id", std::string()) == session &&
            change.value("document_type", std::string()) == "session" &&
            std::find(teams.begin(), teams.end(), change.value("entity_id", std::string())) !=
                teams.end())
            return true;
    return false;
}

FakeReply DemoWorld::authorizeChannel(const RecordedRequest &request) const
{
    const auto *account = signedIn(request);
    if (!account)
        return jsonReply(401, {{"message", "Unauthenticated."}});
    const QUrlQuery form(QString::fromUtf8(request.body));
    const auto socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
    const auto channel = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
    if (socketId.isEmpty() || channel.isEmpty())
        return jsonReply(422, {{"message", "socket_id and channel_name are required"}});
    if (!mayJoin(*account, channel.toStdString()))
        return jsonReply(403, {{"message", "This action is unauthorized."}});
    return jsonReply(200,
                     {{"auth", m_push.signature(socketId.toStdString(), channel.toStdString())}});
}

void DemoWorld::announceChanges(const std::string &orgId, std::size_t count)
{
    m_push.publish("private-sync.org." + orgId, "sync:pull-hint",
                   {{"reason", "delta"}, {"change_count", count}});
}

std::optional<FakeReply> DemoWorld::rosterReply(const RecordedRequest &request)
{
    const auto path = request.path();
    const std::string claim = std::string("/api/v1/claim/") + DemoIds::claimToken;
    const auto user = bearerUser(request);
    if (path == std::string("/api/links/") + DemoIds::inviteCode)
        return jsonReply(200, {{"code", DemoIds::inviteCode},
                               {"long_url", m_sync.baseUrl() + "/claim/" + DemoIds::claimToken}});
    if (path == "/api/v1/persons/me/roster-slots") {
        if (user.empty())
            return jsonReply(401, {{"message", "unauthenticated"}});
        auto slots = ordered_json::array();
        for (const auto &slot : m_claimedSlots[user])
            slots.push_back(slot);
        return jsonReply(200, {{"data", slots}});
    }
    const std::string unlink = "/api/v1/roster-slots/";
    if (path.rfind(unlink, 0) == 0 && path.ends_with("/unlink") && request.method == "POST") {
        const auto id = path.substr(unlink.size(), path.size() - unlink.size() - 7);
        auto &mine = m_claimedSlots[user];
        const auto before = mine.size();
        std::erase_if(mine, [&](const ordered_json &slot) { return slot["id"] == id; });
        return before == mine.size() ? jsonReply(404, {{"message", "no such slot"}})
                                     : jsonReply(200, {{"data", ordered_json::object()}});
    }
    if (path.rfind("/api/v1/claim/", 0) != 0)
        return std::nullopt;
    if (path.rfind(claim, 0) != 0)
        return jsonReply(404, {{"message", "unknown claim token"}});
    // The two free places of the U19 roster; a claimed one leaves the list.
    const ordered_json free = ordered_json::array(
        {{{"id", "slot_demo_u19_4"}, {"name", "Mia"}, {"number", "4"}, {"position", "Rückraum"}},
         {{"id", "slot_demo_u19_9"}, {"number", "9"}, {"position", "Kreis"}}});
    if (path == claim && request.method == "GET") {
        auto unclaimed = ordered_json::array();
        for (const auto &slot : free) {
            bool taken = false;
            for (const auto &[holder, slots] : m_claimedSlots)
                for (const auto &held : slots)
                    taken = taken || held["id"] == slot["id"];
            if (!taken)
                unclaimed.push_back(slot);
        }
        return jsonReply(200, {{"data",
                                {{"org", {{"id", DemoIds::club}, {"name", "HSG Demo"}}},
                                 {"entity", {{"id", DemoIds::secondTeam}, {"name", "U19"}}},
                                 {"unclaimedSlots", unclaimed},
                                 {"rosterSlotCount", 6},
                                 {"selfRegistration", "approval"},
                                 {"takenNumbers", {"1", "4", "9", "11"}}}}});
    }
    if (user.empty())
        return jsonReply(401, {{"message", "unauthenticated"}});
    const auto body = ordered_json::parse(request.body.toStdString(), nullptr, false);
    if (!body.is_object())
        return jsonReply(422, {{"message", "no body"}});
    ordered_json slot = {{"entityId", DemoIds::secondTeam},
                         {"orgId", DemoIds::org},
                         {"entityName", "U19"},
                         {"orgName", "HSG Demo"},
                         {"approvalState", "pending_approval"}};
    if (path == claim + "/select-slot" && request.method == "POST") {
        const auto id = body.value("roster_slot_id", std::string());
        const auto picked = std::find_if(free.begin(), free.end(),
                                         [&](const ordered_json &s) { return s["id"] == id; });
        if (picked == free.end())
            return jsonReply(404, {{"message", "no such slot"}});
        for (const auto &[holder, slots] : m_claimedSlots)
            for (const auto &held : slots)
                if (held["id"] == id)
                    return jsonReply(409, {{"message", "already claimed"}});
        slot["id"] = id;
        slot["number"] = (*picked)["number"];
        slot["position"] = (*picked)["position"];
    } else if (path == claim + "/self-register" && request.method == "POST") {
        slot["id"] = "slot_demo_u19_new_" + std::to_string(m_claimedSlots[user].size() + 1);
        if (body.contains("number"))
            slot["number"] = body["number"];
        if (body.contains("position"))
            slot["position"] = body["position"];
    } else {
        return jsonReply(404, {{"message", "no such endpoint"}});
    }
    m_claimedSlots[user].push_back(slot);
    return jsonReply(request.method == "POST" && path.ends_with("/self-register") ? 201 : 200,
                     {{"data",
                       {{"rosterSlotId", slot["id"]},
                        {"entityId", DemoIds::secondTeam},
                        {"personId", "person_" + user},
                        {"number", slot.value("number", ordered_json())},
                        {"position", slot.value("position", ordered_json())},
                        {"approvalState", "pending_approval"}}}});
}

std::optional<FakeReply> DemoWorld::sharedSessionReply(const std::string &path) const
{
    const auto playlist =
        m_storage.baseUrl() + "/hls/" + DemoIds::firstCameraVideo + "/playlist.m3u8";
    const auto share = std::string("/api/v1/session-shares/") + DemoIds::sharedSessionToken;
    if (path == share || path == share + "/snapshot")
        return jsonReply(200,
                         {{"data",
                           {{"audience", "viewer"},
                            {"revision", 1},
                            {"session",
                             {{"title", "Auswärtsspiel bei TV Süd"},
                              {"state", "available"},
                              {"starts_at", "2024-03-02T15:00:00Z"},
                              {"opponent_name", "TV Süd"},
                              {"sport_slug", DemoIds::sportSlug}}},
                            {"creator", {{"display_name", "Trainerin Süd"}}},
                            {"entity", {{"name", "TV Süd U17"}}},
                            {"videos", ordered_json::array({{{"id", "video_demo_foreign"},
                                                             {"state", "available"},
                                                             {"hls_url", playlist},
                                                             {"started_at", "2024-03-02T15:00:00Z"},
                                                             {"duration_ms", 12000}}})}}}});
    if (path == share + "/status")
        return jsonReply(200, {{"session", {{"state", "available"}}}, {"revision", 1}});
    if (path == std::string("/api/v1/sessions/") + DemoIds::foreignSession + "/metadata")
        return jsonReply(200,
                         {{"version", 1},
                          {"session_id", DemoIds::foreignSession},
                          {"session_name", "Auswärtsspiel bei TV Süd"},
                          {"date", "2024-03-02T15:00:00Z"},
                          {"sport", DemoIds::sportSlug},
                          {"updated_at", "2024-03-02T17:00:00Z"},
                          {"recorder_id", "rec_demo_foreign"},
                          {"videos", ordered_json::array({{{"id", "video_demo_foreign"},
                                                           {"camera_name", "Tribüne"},
                                                           {"started_at", "2024-03-02T15:00:00Z"},
                                                           {"duration", 12},
                                                           {"status", "uploaded"},
                                                           {"hls_url", playlist}}})}});
    return std::nullopt;
}

void DemoWorld::serveVideos()
{
    const auto dir = m_fixturesDir + "/video_player/hls/";
    const auto playlist = readFile(dir + "playlist.m3u8");
    std::vector<std::pair<std::string, std::string>> segments;
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        segments.emplace_back(segment, readFile(dir + segment));
    // Every camera shows the same few seconds; a video's playlist names its segments relatively.
    for (const char *video : {DemoIds::firstCameraVideo, DemoIds::secondCameraVideo,
                              DemoIds::downloadedVideo, "live"}) {
        const auto base = std::string("/hls/") + video + "/";
        // The live recording streams from the box itself, as a real one does.
        FakeHttpPeer &server = std::string(video) == "live" ? m_box.peer() : m_storage;
        FakeReply list;
        list.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
        list.body = QByteArray::fromStdString(playlist);
        server.script(base + "playlist.m3u8", list);
        for (const auto &[name, bytes] : segments) {
            FakeReply segment;
            segment.headers = {{"content-type", "video/mp2t"}};
            segment.body = QByteArray::fromStdString(bytes);
            server.script(base + name, segment);
        }
    }
}

std::map<std::string, std::string> DemoWorld::settings() const
{
    return {{"ZAVRO_API_BASE_URL", m_sync.baseUrl()},
            {"ZAVRO_IDENTITY_BASE_URL", m_identity.baseUrl()},
            {"ZAVRO_OBJECT_STORAGE_BASE_URL", m_storage.baseUrl()},
            {"ZAVRO_SHORT_LINK_BASE_URL", m_sync.baseUrl()},
            {"ZAVRO_LANDING_BASE_URL", m_sync.baseUrl()},
            {"ZAVRO_ERROR_REPORT_DSN", m_errorReports.dsn()},
            // The App finds the box as announced to it, and searches no real network.
            {"ZAVRO_LOOPBACK_BOX", "127.0.0.1:" + std::to_string(m_box.port())}};
}

bool DemoWorld::writeSettings(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    std::string text = "# The demo world's addresses, as the App's settings.\n";
    for (const auto &[name, value] : settings())
        text += name + "=" + value + "\n";
    file.write(QByteArray::fromStdString(text));
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool DemoWorld::writeDownloadedCopy(const std::filesystem::path &downloadDir,
                                    std::string *error) const
{
    const std::filesystem::path fixture = m_fixturesDir + "/video_player/hls";
    const auto copy = downloadDir / DemoIds::downloadedVideo / "HlsHevc";
    std::error_code failed;
    std::filesystem::create_directories(copy, failed);
    const auto place = [&](const char *from, const char *to) {
        if (!failed)
            std::filesystem::copy_file(fixture / from, copy / to,
                                       std::filesystem::copy_options::overwrite_existing, failed);
    };
    place("playlist.m3u8", "playlist-vod.m3u8");
    for (const char *segment : {"segment_0.ts", "segment_1.ts", "segment_2.ts"})
        place(segment, segment);
    if (failed)
        *error = copy.string() + ": " + failed.message();
    return !failed;
}

std::string DemoWorld::summary() const
{
    std::string text = "Zavro demo world on 127.0.0.1\n";
    text += "  identity server  " + m_identity.baseUrl() + "\n";
    text += "  cloud and sync   " + m_sync.baseUrl() + "\n";
    // Beside the API at its address ("http://" there): the App derives it from the API's.
    text += "  push server      ws" + m_sync.baseUrl().substr(4) + "/app/" + m_push.appKey + "\n";
    text += "  object storage   " + m_storage.baseUrl() + "\n";
    text += "  error reports    " + m_errorReports.dsn() + " (ZAVRO_ERROR_REPORT_DSN)\n";
    text += "  recorder box     " + m_box.baseUrl() + " (" + m_box.recorderId() +
            "), admin password " + boxAdminPassword + "\n";
    text += m_boxPush.port()
                ? "  box WebSocket    ws://127.0.0.1:" + std::to_string(m_boxPush.port()) +
                      " (box events, intercom \"Trainerteam\" in the live session)\n"
                : std::string("  box WebSocket    port 6001 is taken: no box events, "
                              "no intercom\n");
    text += "Organisation HSG Demo: teams U17 and U19, three sessions, " +
            std::to_string(m_seeded) + " changes\n";
    text +=
        "  trainer  " + trainerAccount.username + "  password " + trainerAccount.password + "\n";
    text += "  player   " + playerAccount.username + "  password " + playerAccount.password + "\n";
    text += std::string("  club pairing code ") + DemoIds::orgPairingCode + "\n";
    text += std::string("A session shared by TV Süd: share token ") + DemoIds::sharedSessionToken +
            ", scenes of session " + DemoIds::foreignSession + "\n";
    text += "Join the U19 roster: " + m_sync.baseUrl() + "/claim/" + DemoIds::claimToken +
            " or the invitation code " + DemoIds::inviteCode + "\n";
    if (m_boxEquipped)
        text += std::string("Box \"Halle Demo\": admin password ") + boxAdminPassword +
                ", two remote controls plugged in\n";
    return text;
}

std::vector<nlohmann::ordered_json> DemoWorld::changeLog() const
{
    return m_sync.logOf(DemoIds::org);
}

void DemoWorld::setCloudReachable(bool reachable)
{
    m_sync.offline = !reachable;
}

void DemoWorld::endSessions()
{
    m_sessionsEnded = true;
    m_issuedTokens.clear();
}

} // namespace zavro::test
