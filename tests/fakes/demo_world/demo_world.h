#pragma once

#include "crdt/document/crdt_document.h"
#include "tests/fakes/demo_world/demo_video.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/fakes/fake_error_report_server.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_identity_server.h"
#include "tests/fakes/fake_push_server.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <filesystem>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro::test {

/// A person of the demo club who can sign in.
struct DemoAccount
{
    std::string username;
    std::string password;
    std::string userId;
    std::string name;
    std::string email;
    /// The role on both teams: "trainer" or "spieler".
    std::string role;
};

/// The ids of the demo organisation, for whoever walks through it.
struct DemoIds
{
    static constexpr const char *org = "org_demo";
    static constexpr const char *club = "club_demo";
    static constexpr const char *firstTeam = "team_demo_u17";
    static constexpr const char *secondTeam = "team_demo_u19";
    /// Two cameras, in the cloud.
    static constexpr const char *twoCameraSession = "session_demo_derby";
    /// Recording now on the box.
    static constexpr const char *liveSession = "session_demo_live";
    /// The one match of the U17 whose video is released to the team's players.
    static constexpr const char *releasedSession = "session_demo_u17_m4";
    /// Its video is meant to be kept on this device.
    static constexpr const char *downloadedSession = "session_demo_training";
    static constexpr const char *firstCameraVideo = "video_demo_derby_main";
    static constexpr const char *secondCameraVideo = "video_demo_derby_goal";
    static constexpr const char *downloadedVideo = "video_demo_training";
    static constexpr const char *tagCategory = "tagcat_demo_attack";
    static constexpr const char *goalTag = "tagdef_demo_goal";
    static constexpr const char *counterTag = "tagdef_demo_counter";
    static constexpr const char *collection = "collection_demo_best";
    /// Every goal of the U17, by its tag.
    static constexpr const char *dynamicCollection = "collection_demo_goals";
    /// The derby's board (the live session has one of its own, with "_live" after it).
    static constexpr const char *tacticsBoard = "tactics_demo_defence";
    static constexpr const char *sportSlug = "handball";
    /// A session another club shared with the demo users: its share token opens it, and a scene
    /// link into it finds its metadata.
    static constexpr const char *sharedSessionToken =
        "demoshare0123456789abcdefghijklmnopqrstuvwxyzAB";
    static constexpr const char *foreignSession = "session_demo_foreign";
    /// The pairing code that links a second club with the box.
    static constexpr const char *orgPairingCode = "246810";
    /// The coach's claim link for the U19 roster, and the invitation code that stands for it.
    static constexpr const char *claimToken = "democlaimU19abcdefghijklmnop0123456789";
    static constexpr const char *inviteCode = "DEMOU19X";
    /// The U17's keeper (Paul, number 1): the roster place of some of the derby's scenes.
    static constexpr const char *keeperSlot = "slot_demo_1";
};

/// How a demo world starts.
struct DemoWorldOptions
{
    /// The length of the derby's videos: the 90 minutes of a whole match, or a cut of it (the
    /// tests' 5 minutes, which keeps them fast). Scenes and actions are spread over that length.
    int matchMinutes = 5;
    /// How many scenes the club tagged in the derby besides its two named ones; none: about
    /// 1,200 in 90 minutes, spread over the match's length. The workspace benchmark sets a
    /// handful against the same videos.
    std::optional<std::size_t> derbyScenes;
    /// The box is a community box that belongs to no club: the App sees it, but it is foreign
    /// to the signed-in trainer. Without, it is the club's own pro box, paired with the club.
    bool foreignBox = false;
    /// The box's two cameras serve a moving picture over RTSP (a camera server process each), so
    /// their live previews play. `make demo` has them; the walk-throughs need no preview.
    bool liveCameras = false;
};

class FakeRtspCamera;

/// Every peer of the App on 127.0.0.1 in one process, loaded with a small demo organisation:
/// the identity server, the cloud API with its sync API and its push server (one address, as the
/// real one), the object storage serving checked-in HLS fixtures, and a recorder box. The push
/// server tells the organisation's channel of every change a device uploads. Nothing listens beyond
/// loopback; nothing is announced on a network.
class DemoWorld
{
public:
    /// Starts the peers and loads the organisation. `fixturesDir` holds "video_player/hls".
    explicit DemoWorld(std::string fixturesDir, DemoWorldOptions options = {});
    ~DemoWorld();
    DemoWorld(const DemoWorld &) = delete;
    DemoWorld &operator=(const DemoWorld &) = delete;

    /// The demo box's admin password.
    static constexpr const char *boxAdminPassword = "demo-box-pw";

    static const DemoAccount &trainer();
    static const DemoAccount &player();

    /// The App's settings that point it at this world, by variable name.
    std::map<std::string, std::string> settings() const;
    /// Writes `settings()` as shell assignments ("NAME=value", one a line); false with `error`
    /// set when the file cannot be written.
    bool writeSettings(const QString &path, QString *error) const;
    /// Puts the copy of the downloaded session's video into a device's download folder, as a
    /// finished download leaves it; false with `error` set when it cannot be written.
    bool writeDownloadedCopy(const std::filesystem::path &downloadDir, std::string *error) const;
    const DemoWorldOptions &options() const { return m_options; }
    /// The account holds the U17's roster place `slotId` (approved), as if it had claimed it
    /// before; the cloud lists it from the next roster request on.
    void holdRosterSlot(const std::string &userId, const std::string &slotId);
    /// The segment files of a video the storage serves, in playlist order; none for another id.
    std::vector<std::string> segmentsOf(const std::string &videoId) const;
    /// The derby's length as served (the cut or the whole match).
    std::chrono::milliseconds matchLength() const { return m_wide.length; }
    /// What the program prints at start: addresses and the demo accounts.
    std::string summary() const;

    /// The organisation's change log at the cloud: what devices uploaded, after the seed.
    std::vector<nlohmann::ordered_json> changeLog() const;
    /// How many changes the organisation started with.
    std::size_t seededChanges() const { return m_seeded; }
    /// The trainer's other device schedules a training `sessionId` of the U17 for tomorrow and
    /// uploads it, as a device does; false when the cloud did not take it.
    bool scheduleOnAnotherDevice(const std::string &sessionId);
    /// The cloud (auth, sync and REST) out of reach (503) or back.
    void setCloudReachable(bool reachable);
    /// The cloud ends every account session, as when a sign-in is revoked: the access tokens it
    /// issued are refused (401) and so is every refresh, until the next sign-in.
    void endSessions();
    /// The box as it comes out of its box: not provisioned, so the App offers its set-up.
    void boxNeedsSetup();
    /// The session shares the club's devices created at the cloud, oldest first: "id", "token",
    /// "short_code", "session_id", "audience", "expires_preset", "status" ("active" or
    /// "revoked") and "created_by" (the user).
    std::vector<nlohmann::ordered_json> sessionShares() const { return m_sessionShares; }
    /// The short links registered at the cloud, by code: the long URL each opens.
    const std::map<std::string, std::string> &shortLinks() const { return m_shortLinks; }
    /// The access tokens that were signed out at the cloud; the cloud refuses them since.
    const std::set<std::string> &signedOutTokens() const { return m_signedOutTokens; }
    /// The box announces a team of its own (offered by the team sheet when the App connects),
    /// answers its admin sign-in with `boxAdminPassword`, and has two remote controls plugged
    /// in, one of them not set up yet, with a few actions to bind.
    void equipBoxWithTeamsAndRemotes();

    /// How the wide camera, which records the live session, loses its picture.
    enum class CameraDisruption {
        /// The box restarts it in half a minute, its second attempt of five.
        Restarting,
        /// The box gave up on it: the camera cannot be reached.
        RestartFailed,
    };
    /// The wide camera loses its picture while it records the live session, and the box tells
    /// its devices on its event channel. A restart of the failed camera that a device asks for
    /// makes it record the live session again.
    void disruptWideCamera(CameraDisruption disruption);

    FakeHttpPeer &cloud() { return m_sync.peer(); }
    FakeCloudSyncServer &sync() { return m_sync; }
    FakeIdentityServer &identity() { return m_identity; }
    FakeHttpPeer &storage() { return m_storage; }
    FakeBox &box() { return m_box; }
    FakeBoxSync &boxSync() { return *m_boxSync; }
    /// Speaks plain ws at the cloud's address, "/app/<the App's push key>".
    FakePushServer &push() { return m_push; }
    /// The error-report endpoint the settings' report address names.
    FakeErrorReportServer &errorReports() { return m_errorReports; }

private:
    bool m_boxEquipped = false;
    void seedOrganisation();
    /// Uploads the changes that write `documents` as `node` does, to the organisation's log;
    /// false with `error` set when the cloud did not take them.
    bool upload(const std::string &node, const std::vector<CrdtDocument> &documents,
                std::string *error);
    void serveBoxAdministration();
    void scriptCloudApi();
    /// The cloud's recorder endpoints: pairing a club by code and a box's direct pairing.
    std::optional<FakeReply> recorderReply(const RecordedRequest &request) const;
    /// The answers of the shared session's share and metadata endpoints; none for other paths.
    std::optional<FakeReply> sharedSessionReply(const std::string &path) const;
    /// The answers of the session share, signing key and short link endpoints for a signed-in
    /// account; none for other paths.
    std::optional<FakeReply> shareReply(const RecordedRequest &request);
    /// The sign-out of the account whose token the request carries: its token is refused from
    /// now on.
    FakeReply signOut(const RecordedRequest &request);
    /// The answers of the roster claim, roster slot and invitation code endpoints; none for
    /// other paths.
    std::optional<FakeReply> rosterReply(const RecordedRequest &request);
    void serveVideos();
    /// Wraps the box's answers (the administration replaces them) with its live recording.
    void serveLiveRecording();
    /// The generated camera videos, or the checked-in fixture when they cannot be made.
    void prepareVideos();
    /// A device's restart of the wide camera after the box gave up on it; none for any other
    /// request.
    std::optional<FakeReply> restartReply(const RecordedRequest &request);
    /// Tells the box's devices that its cameras or recordings changed, as the box does.
    void announceRecordingChange();
    /// The live recording's playlist: the wide camera's segments recorded so far.
    std::optional<FakeReply> liveReply(const std::string &path) const;
    /// A file of `video` (its playlist or a segment) as the storage serves it; none for another.
    static std::optional<FakeReply> videoFile(const DemoCameraVideo &video,
                                              const std::string &name);
    std::optional<FakeReply> exchange(const RecordedRequest &request);
    std::optional<FakeReply> signUp(const RecordedRequest &request);
    /// The club's two accounts and those signed up since.
    std::vector<const DemoAccount *> accounts() const;
    /// A sign-in or refresh answer for `account`; its access token is remembered as issued.
    nlohmann::ordered_json issueSession(const DemoAccount &account) const;
    /// The account whose unexpired access token this world issued the request carries; none for
    /// any other request.
    const DemoAccount *signedIn(const RecordedRequest &request) const;
    /// The push server's signature for the socket and channel of the form, for a signed-in account
    /// allowed on the channel; 401 without one, 403 for a channel not the account's.
    FakeReply authorizeChannel(const RecordedRequest &request) const;
    /// The user's own channel, the organisation's, and for a member of both teams those of the
    /// teams (of their trainers for a trainer) and of the teams' sessions.
    bool mayJoin(const DemoAccount &account, const std::string &channel) const;
    /// Tells the organisation's channel that `count` changes arrived, so that its devices pull.
    void announceChanges(const std::string &orgId, std::size_t count);

    std::string m_fixturesDir;
    DemoWorldOptions m_options;
    DemoCameraVideo m_wide;
    DemoCameraVideo m_goal;
    DemoCameraVideo m_fixtureVideo;
    /// Which video each served video id plays.
    std::map<std::string, const DemoCameraVideo *> m_videos;
    std::chrono::system_clock::time_point m_liveStart;
    FakeCloudSyncServer m_sync;
    FakeIdentityServer m_identity;
    FakeHttpPeer m_storage;
    FakeBox m_box{"box-demo-1"};
    /// The box's LAN sync at the box's own address, so a device syncs with it while offline as
    /// with a real box; installed once the box's other answers are in place.
    std::unique_ptr<FakeBoxSync> m_boxSync;
    /// The cameras' RTSP servers with `liveCameras`; none without, or where they cannot start.
    std::vector<std::unique_ptr<FakeRtspCamera>> m_cameras;
    std::string m_camerasProblem;
    FakePushServer m_push{FakePushServer::Transport::handover};
    FakeErrorReportServer m_errorReports;
    /// Set by `endSessions`, cleared by the next sign-in.
    bool m_sessionsEnded = false;
    /// The box's own push server, on the fixed port the App opens the box WebSocket on; it
    /// carries the box's events and the intercom's signals.
    FakePushServer m_boxPush{FakePushServer::Transport::plain};
    std::size_t m_seeded = 0;
    /// The seeded documents the coaches keep to themselves, which the cloud serves no player.
    std::set<std::string> m_trainerOnly;
    std::vector<DemoAccount> m_signedUp;
    /// Serial numbers of the cloud's access tokens.
    mutable int m_tokens = 0;
    mutable std::set<std::string> m_issuedTokens;
    std::vector<nlohmann::ordered_json> m_sessionShares;
    std::map<std::string, std::string> m_shortLinks;
    std::set<std::string> m_signedOutTokens;
    /// Accounts that signed out: their refresh is refused until they sign in again.
    std::set<std::string> m_signedOutUsers;
    /// The roster slots each user claimed through the claim link, waiting for the coach.
    std::map<std::string, std::vector<nlohmann::ordered_json>> m_claimedSlots;
};

} // namespace zavro::test
