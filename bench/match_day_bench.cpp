// A match day at the pitch: two devices of one club tag 1,200 moments over a simulated 90-minute
// live session, each through its own store opened as the App opens its file and its own sync
// engine, with the club's box (paired and pinned) and the cloud sync API as fakes on 127.0.0.1,
// on a thread of their own; sync runs for real over the loopback wire. The engines' timers follow
// a simulated clock, so the match takes seconds; the cloud's pull hints reach the other device's
// push listener in process. One device goes offline for the last 10 minutes (its requests to the
// box and the cloud are refused, its network is reported down), keeps tagging, and comes back at
// the final whistle.
//
// Reports, each next to its target and with the stores' durability mode:
//   - tap -> change-log commit latency p50 / p99 over all taps (target: p99 under 10 ms), and
//     the p99 of the taps that met a sync round of either device against the others;
//   - the time from the reconnect until both devices and the cloud hold every scene (target:
//     under 5 s), the simulated clock running at wall speed meanwhile; unmet within 30 s, the
//     run fails rather than waits;
//   - the process's resident memory before the first tap and after convergence; the target
//     (growth under 50 MB) is for the Apps, so the peers' heap growth is taken out of it.
// Both Apps share this process's event loop, so one's sync work can hold up the other's tap: the
// latency is on the safe side. `--sync-off` runs the stores without SQLite's syncs (not the
// App's mode), which leaves the code's own cost where a loaded disk dominates.
// Exits 1 when a tap does not commit or the devices do not converge within the bound.
#include "app/features/session/controller/session_event_modification_bloc.h"
#include "bench/app_store.h"
#include "bench/await_task.h"
#include "bench/percentile.h"
#include "bench/scene_edit_services.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "crdt/clock/hlc_clock.h"
#include "crdt/document/crdt_document.h"
#include "data/repositories/crdt/crdt_document_repository_impl.h"
#include "data/repositories/sync/dizuvorare_client_factory.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/sync_manager_impl.h"
#include "data/services/push/dizuvorare_push_listener.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/sessions/use_cases/create_scene_use_case.h"
#include "domain/features/sync/local_write_gate.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_box_sync.h"
#include "tests/fakes/fake_cloud_sync_server.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_recorder_discovery_feed.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;
using nlohmann::ordered_json;

namespace {

using bench::await;

constexpr int taps = 1'200;
constexpr auto matchLength = 90min;
constexpr auto offlineSpan = 10min;
constexpr auto tapSpacing =
    std::chrono::duration_cast<std::chrono::milliseconds>(matchLength) / taps;
/// Taps at or after this simulated time are made while the second device is offline.
constexpr auto offlineFrom = matchLength - offlineSpan;
/// How long a tap may take to commit, and the devices to converge, before the run fails.
constexpr auto commitBound = 10s;
constexpr auto convergenceBound = 30s;
/// Before and after each tap the loop serves the wire until both devices are idle, at most this
/// long each time: the seconds between two real taps, in which polls and pushes go out.
constexpr auto betweenTapsBound = 50ms;

constexpr const char *org = "org_club";
constexpr const char *team = "team_first";
constexpr const char *user = "user_coach";
constexpr const char *sessionId = "session_match";
constexpr const char *boxId = "box-club-1";

constexpr double p99TargetMs = 10;
constexpr double convergenceTargetS = 5;
constexpr double rssGrowthTargetMb = 50;

QCoro::Task<> markDone(QCoro::Task<> task, bool &done)
{
    co_await std::move(task);
    done = true;
}

/// Runs a task without a result to its end on the event loop. One that has not ended after
/// `bound` fails the run at once: its frame still waits on the peers, so nothing is torn down.
void finish(QCoro::Task<> task, std::chrono::milliseconds bound = 20s)
{
    bool done = false;
    auto marking = markDone(std::move(task), done);
    QElapsedTimer timer;
    timer.start();
    while (!done) {
        if (timer.elapsed() >= bound.count()) {
            std::printf("FAILED: a sync call did not end within %lld s\n",
                        static_cast<long long>(bound.count() / 1000));
            std::fflush(stdout);
            std::_Exit(1);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

/// The process's resident set in MB, from /proc; -1 when it cannot be read.
double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

/// Serves the event loop until `done` or until `bound` has passed; whether `done` came true.
bool pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds bound)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= bound.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

/// The club's box: it proved who it is at the address it answers at.
class PinnedBox final : public RecorderTrust
{
public:
    explicit PinnedBox(std::string address) : m_address(std::move(address)) {}
    bool confirmsRecorder(const std::string &recorderId) const override
    {
        return recorderId == boxId;
    }
    std::optional<std::string> confirmedAddress(const std::string &recorderId) const override
    {
        return recorderId == boxId ? std::optional(m_address) : std::nullopt;
    }

private:
    std::string m_address;
};

Tag tag(const char *uuid, const char *category)
{
    return Tag{uuid, uuid, TagCategory{category, category, 0xffe53935, true, std::nullopt},
               std::nullopt};
}

/// One installation of the App: its store, its sync engine with the box and cloud links, the
/// push listener of its organisation's channel, and the live session's scene editing.
struct Device : bench::AppDocumentStore
{
    Device(std::string node, const std::string &cloudUrl, const std::string &boxUrl)
        : nodeId(std::move(node)), token("token_" + nodeId),
          trust(std::make_shared<PinnedBox>(boxUrl))
    {
        ServerAuthSession session;
        session.token = token;
        session.userId = user;
        session.orgId = org;
        EntityMembership membership;
        membership.entityId = team;
        membership.orgId = org;
        session.entityMemberships.push_back(membership);
        auth->setSession(session);

        SyncManagerDeps deps;
        deps.authStates = [auth = auth] {
            return std::static_pointer_cast<AuthStateRepository>(auth);
        };
        deps.onlineState = [online = online] {
            return std::static_pointer_cast<OnlineStateRepository>(online);
        };
        deps.recorderTrust = [trust = trust] {
            return std::static_pointer_cast<RecorderTrust>(trust);
        };
        deps.timers = timers;
        engine = std::make_unique<SyncManagerImpl>(
            repo, std::move(deps),
            [feed = discovery] { return std::static_pointer_cast<RecorderDiscoveryFeed>(feed); },
            gate, missing, [id = nodeId] { return id; });
        RecorderLinkOptions link;
        link.timers = timers;
        link.loopbackIsLocalNetwork = true;
        engine->configureRecorderLink(std::move(link));
        engine->installLocalChangeHandlers();
        DizuvorareClientFactoryDeps cloud;
        cloud.baseUrl = cloudUrl;
        cloud.engine = engine.get();
        cloud.documents = &repo;
        cloud.timers = timers;
        engine->setCloudClientFactory(makeDizuvorareClientFactory(std::move(cloud)), timers);
        hints = std::make_unique<DizuvorarePushListener>(
            nullptr, std::string(org),
            std::shared_ptr<SyncManager>(engine.get(), [](SyncManager *) {}), nullptr);

        useCases = std::make_unique<bench::SceneEditUseCases>(repo, clock, user);
        auto services = useCases->services();
        edits =
            std::make_unique<SessionEventModificationBloc>(team, sessionId, std::move(services));
    }
    ~Device()
    {
        edits->close();
        hints.reset();
        auth->setSession(std::nullopt);
        QCoreApplication::processEvents();
    }

    bool cloudIdle() const
    {
        const auto *organisations = engine->cloudOrganisations();
        const auto client = organisations ? organisations->client(org) : nullptr;
        return client && client->currentState() == SyncConnectionState::Connected &&
               !client->isActive();
    }
    /// Whether a cloud round is under way: a pull being applied, a push waiting for its answer.
    bool cloudBusy() const
    {
        const auto *organisations = engine->cloudOrganisations();
        const auto client = organisations ? organisations->client(org) : nullptr;
        return client && client->isActive();
    }
    SyncConnectionState boxState()
    {
        auto state = SyncConnectionState::Error;
        auto watching =
            engine->recorderConnectionState().listen([&](SyncConnectionState s) { state = s; });
        return state;
    }

    /// The ids of the live scenes this device holds.
    std::set<std::string> sceneIds()
    {
        std::set<std::string> ids;
        const auto rows = await(db.customSelect(
            "SELECT id FROM documents WHERE type = 'scene' AND is_deleted = 0", {}));
        if (rows)
            for (const auto &row : rows.value())
                if (const auto *id = std::get_if<std::string>(&row.values()[0]))
                    ids.insert(*id);
        return ids;
    }

    void goOffline()
    {
        offline = true;
        online->publish(false, ConnectivityStatus::Offline);
    }
    void comeBack(const RecorderHealth &box)
    {
        offline = false;
        online->publish(true, ConnectivityStatus::Wifi);
        discovery->round(box);
    }

    std::string nodeId;
    std::string token;
    std::atomic<bool> offline = false;
    MissingDocumentRegistry missing;
    std::shared_ptr<test::FakeAuthStateRepository> auth =
        std::make_shared<test::FakeAuthStateRepository>();
    std::shared_ptr<FakeOnlineStateRepository> online =
        std::make_shared<FakeOnlineStateRepository>();
    std::shared_ptr<test::FakeRecorderDiscoveryFeed> discovery =
        std::make_shared<test::FakeRecorderDiscoveryFeed>();
    std::shared_ptr<PinnedBox> trust;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<SyncManagerImpl> engine;
    std::unique_ptr<DizuvorarePushListener> hints;
    HlcClock clock = HlcClock::create(nodeId).value();
    std::unique_ptr<bench::SceneEditUseCases> useCases;
    std::unique_ptr<SessionEventModificationBloc> edits;
};

/// Whether the device sent the request: the box gets its bearer, the cloud its node as the
/// request's peer.
bool sentBy(const test::RecordedRequest &request, const Device &device)
{
    const auto header = request.headers.find("authorization");
    if (header != request.headers.end() && header->second == "Bearer " + device.token)
        return true;
    const auto quoted = QByteArray::fromStdString("\"" + device.nodeId + "\"");
    return request.body.contains("\"peer_id\":" + quoted) ||
           request.body.contains("\"node_id\":" + quoted);
}

/// What the peers' gate knows of the devices: which one is offline now, and where the cloud's
/// pull hints go. The peers consult it on their own thread, the devices change it on theirs.
struct Network
{
    mutable std::mutex mutex;
    std::vector<Device *> devices;
    int refused = 0;

    /// Whether the request comes from a device that is offline now.
    bool fromOffline(const test::RecordedRequest &request) const
    {
        const std::lock_guard lock(mutex);
        return std::any_of(devices.begin(), devices.end(), [&](const Device *device) {
            return device->offline && sentBy(request, *device);
        });
    }
    /// The devices online now that did not send the request.
    std::vector<std::size_t> othersOnline(const test::RecordedRequest &request) const
    {
        const std::lock_guard lock(mutex);
        std::vector<std::size_t> others;
        for (std::size_t i = 0; i < devices.size(); ++i)
            if (!devices[i]->offline && !sentBy(request, *devices[i]))
                others.push_back(i);
        return others;
    }
};

/// The box and the cloud on a thread of their own, as the other machines they are: their work
/// never holds up a device's event loop. Everything of theirs is touched through `run`.
class Peers
{
public:
    explicit Peers(std::shared_ptr<Network> network) : m_network(std::move(network))
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
        run([this] {
            cloud = std::make_unique<test::FakeCloudSyncServer>();
            cloud->serveReference(500);
            box = std::make_unique<test::FakeBox>(boxId);
            boxSync = std::make_unique<test::FakeBoxSync>(box->peer());
            for (test::FakeHttpPeer *peer : {&cloud->peer(), &box->peer()})
                gate(*peer, peer == &cloud->peer());
            cloudUrl = cloud->baseUrl();
            boxUrl = box->peer().baseUrl();
        });
    }
    ~Peers()
    {
        run([this] {
            boxSync.reset();
            box.reset();
            cloud.reset();
        });
        m_thread.quit();
        m_thread.wait();
    }
    Peers(const Peers &) = delete;
    Peers &operator=(const Peers &) = delete;

    /// Runs `work` on the peers' thread and waits for it.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }

    /// The scene ids the cloud logged for the club, and how many scenes the box logged.
    std::pair<std::set<std::string>, std::size_t> scenes()
    {
        std::pair<std::set<std::string>, std::size_t> out;
        run([&] {
            for (const auto &change : cloud->logOf(org))
                if (change.value("document_type", "") == "scene")
                    out.first.insert(change.value("document_id", ""));
            std::set<std::string> atBox;
            for (const auto &change : boxSync->log())
                if (change.value("document_type", "") == "scene")
                    atBox.insert(change.value("document_id", ""));
            out.second = atBox.size();
        });
        return out;
    }
    /// The fakes record every call; nothing here reads them, and they would count as the App's
    /// memory.
    void forgetRequests()
    {
        run([this] {
            cloud->peer().forgetRequests();
            box->peer().forgetRequests();
        });
    }

    std::string cloudUrl;
    std::string boxUrl;

private:
    /// An offline device reaches neither peer; the cloud tells the other devices of every upload
    /// that carried changes, as its push channel does.
    void gate(test::FakeHttpPeer &peer, bool isCloud)
    {
        peer.responder = [network = m_network, served = peer.responder,
                          isCloud](const test::RecordedRequest &request) {
            if (network->fromOffline(request)) {
                const std::lock_guard lock(network->mutex);
                ++network->refused;
                return std::optional(test::FakeSyncApi::reply(503));
            }
            auto answer = served ? served(request) : std::optional<test::FakeReply>{};
            if (isCloud && request.path() == test::FakeCloudSyncServer::delta &&
                request.body.contains("\"changes\":[{"))
                for (const auto index : network->othersOnline(request))
                    QMetaObject::invokeMethod(
                        qApp,
                        [network, index] {
                            if (index < network->devices.size())
                                network->devices[index]->hints->onEvent(
                                    PushEvent{"sync:pull-hint",
                                              {{"reason", "changes"}, {"change_count", 1}}});
                        },
                        Qt::QueuedConnection);
            return answer;
        };
    }

    std::shared_ptr<Network> m_network;
    QThread m_thread;
    QObject m_context;

public:
    std::unique_ptr<test::FakeCloudSyncServer> cloud;
    std::unique_ptr<test::FakeBox> box;
    std::unique_ptr<test::FakeBoxSync> boxSync;
};

/// The heap in use now, in MB, over every thread's arena.
double heapInUseMb()
{
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

const char *verdict(bool met)
{
    return met ? "met" : "MISSED";
}

int run(bool syncOff)
{
    const double rssAtLaunch = residentMb();
    auto network = std::make_shared<Network>();
    Peers peers(network);
    const double heapOfPeers = heapInUseMb();

    auto coachDevice = std::make_unique<Device>("node_coach", peers.cloudUrl, peers.boxUrl);
    auto analystDevice = std::make_unique<Device>("node_analyst", peers.cloudUrl, peers.boxUrl);
    Device &coach = *coachDevice;
    Device &analyst = *analystDevice;
    const std::vector<Device *> devices{&coach, &analyst};
    {
        const std::lock_guard lock(network->mutex);
        network->devices = devices;
    }
    // Before the devices go, the peers forget them: a request or a hint still under way then
    // finds none.
    const auto tearDown = [&] {
        {
            const std::lock_guard lock(network->mutex);
            network->devices.clear();
        }
        analystDevice.reset();
        coachDevice.reset();
    };
    const std::shared_ptr<void> atExit(nullptr, [&](void *) { tearDown(); });
    if (syncOff)
        for (auto *device : devices)
            bench::switchSyncOff(device->db);

    RecorderHealth health;
    health.recorderBaseUrl = peers.boxUrl;
    health.recorderId = boxId;
    health.name = "Club box";
    health.version = "3.2.0";
    health.mode = RecorderMode::Pro;
    health.entities = {RecorderEntityInfo{team, "First team", std::nullopt}};
    health.authorizedOrgIds = {org};
    health.isPaired = true;

    for (auto *device : devices) {
        finish(device->engine->initialize());
        device->discovery->round(health);
    }
    const auto allConnected = [&] {
        return std::all_of(devices.begin(), devices.end(), [](Device *device) {
            return device->cloudIdle() && device->boxState() == SyncConnectionState::Connected;
        });
    };
    if (!pumpUntil(allConnected, 20s)) {
        std::printf("FAILED: the devices did not connect to the box and the cloud\n");
        return 1;
    }

    // The live session, of the club's team, written on the coach's device and synced to the
    // analyst's before kick-off: each scene's route is derived from it.
    {
        const auto stamp = coach.clock.next();
        CrdtDocument session(sessionId,
                             CrdtMeta{stamp, stamp, std::string(team), std::string(user),
                                      std::nullopt, std::nullopt},
                             "session");
        // A document without fields makes no change to send.
        session.fields.set("title", LwwRegister{JsonValue(ordered_json("Match day")), stamp});
        if (const auto stored = await(coach.repo.upsertDocument(session)); !stored) {
            std::printf("FAILED: %s\n", stored.failure().toString().c_str());
            return 1;
        }
        const auto analystHasIt = [&] {
            const auto got = await(analyst.repo.getDocument(sessionId));
            return got && got.value().has_value();
        };
        if (!pumpUntil(
                [&] {
                    finish(analyst.engine->syncNow());
                    return analystHasIt();
                },
                20s)) {
            std::printf("FAILED: the session did not reach the second device\n");
            return 1;
        }
    }

    const std::vector<std::vector<Tag>> vocabulary{
        {tag("t_goal", "Angriff"), tag("t_shot", "Angriff")},
        {tag("t_press", "Abwehr"), tag("t_duel", "Abwehr"), tag("t_tackle", "Abwehr")},
        {tag("t_corner", "Standard")},
        {tag("t_counter", "Umschalten"), tag("t_transition", "Umschalten")}};
    const auto kickOff = std::chrono::system_clock::now() - 2h;

    peers.forgetRequests();
    const double rssAtStart = residentMb();
    const double heapOfAppsAtStart = heapInUseMb() - heapOfPeers;
    QElapsedTimer wholeMatch;
    wholeMatch.start();
    std::vector<double> latencies;
    latencies.reserve(taps);
    std::vector<double> offlineLatencies;
    // Taps made while a cloud round of either device was under way, and the others: both Apps
    // share this process's event loop, so one's sync work can hold up the other's tap.
    std::vector<double> duringRounds;
    std::vector<double> quiet;
    const std::function<bool()> bothIdle = [&] {
        return coach.cloudIdle() && (analyst.offline || analyst.cloudIdle());
    };
    std::chrono::milliseconds simulated{0};
    for (int i = 0; i < taps; ++i) {
        const auto at = tapSpacing * i;
        for (auto *device : devices)
            device->timers->advance(at - simulated);
        simulated = at;
        if (at >= offlineFrom && !analyst.offline)
            analyst.goOffline();
        // The polls and retries that fell due since the last tap had seconds to run: the wire
        // gets its turn before the tap.
        pumpUntil(bothIdle, betweenTapsBound);

        Device &device = *devices[static_cast<std::size_t>(i % 2)];
        const bool rounds = coach.cloudBusy() || analyst.cloudBusy();
        const int before = device.useCases->created;
        QElapsedTimer timer;
        timer.start();
        device.edits->add(SceneCreated{
            kickOff + at, std::nullopt, std::chrono::milliseconds{8'000 + (i % 5) * 1'000},
            vocabulary[static_cast<std::size_t>(i) % vocabulary.size()]});
        if (!pumpUntil([&] { return device.useCases->created > before; }, commitBound) ||
            !device.useCases->failure.empty()) {
            std::printf("FAILED: tap %d did not commit: %s\n", i, device.useCases->failure.c_str());
            return 1;
        }
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        latencies.push_back(ms);
        if (device.offline)
            offlineLatencies.push_back(ms);
        (rounds ? duringRounds : quiet).push_back(ms);
        pumpUntil(bothIdle, betweenTapsBound);
        if (i % 100 == 99)
            peers.forgetRequests();
    }
    for (auto *device : devices)
        device->timers->advance(std::chrono::duration_cast<std::chrono::milliseconds>(matchLength) -
                                simulated);
    const double matchSeconds = static_cast<double>(wholeMatch.elapsed()) / 1000.0;

    // The final whistle: the analyst's device is back. From here the simulated clock runs at wall
    // speed, so the engines' retries and polls fire when they would in the App.
    const auto coachBefore = coach.sceneIds().size();
    const auto analystBefore = analyst.sceneIds().size();
    const auto cloudBefore = peers.scenes().first.size();
    QElapsedTimer sinceReconnect;
    sinceReconnect.start();
    analyst.comeBack(health);
    std::int64_t advanced = 0;
    bool converged = false;
    while (sinceReconnect.elapsed() < std::chrono::milliseconds(convergenceBound).count()) {
        pumpUntil([] { return false; }, 20ms);
        const auto now = sinceReconnect.elapsed();
        for (auto *device : devices)
            device->timers->advance(std::chrono::milliseconds{now - advanced});
        advanced = now;
        const auto cloudIds = peers.scenes().first;
        if (cloudIds.size() == static_cast<std::size_t>(taps) && coach.sceneIds() == cloudIds &&
            analyst.sceneIds() == cloudIds) {
            converged = true;
            break;
        }
    }
    const double convergenceS = static_cast<double>(sinceReconnect.nsecsElapsed()) / 1e9;
    // Whatever the box still lacks is its own client's retry, outside the measured convergence.
    pumpUntil([&] { return peers.scenes().second == static_cast<std::size_t>(taps); }, 2s);
    peers.forgetRequests();
    const double rssAtEnd = residentMb();
    const double heapAtEnd = heapInUseMb();
    const auto [cloudIds, atBox] = peers.scenes();
    const auto coachAfter = coach.sceneIds().size();
    const auto analystAfter = analyst.sceneIds().size();
    const auto durability = bench::durabilityOf(coach.db);
    const auto mode =
        durability.label() + (durability.synchronous == "off" ? " (not the App's)" : "");
    int refused = 0;
    {
        const std::lock_guard lock(network->mutex);
        refused = network->refused;
    }
    // How much of the end's resident set is heap the allocator keeps free, not held by anyone.
    malloc_trim(0);
    const double rssTrimmed = residentMb();
    tearDown();
    const double heapOfAppsAtEnd = heapAtEnd - heapInUseMb();
    const double heapOfPeersAtEnd = heapInUseMb();

    const double p50 = bench::percentile(latencies, 0.5);
    const double p99 = bench::percentile(latencies, 0.99);
    std::printf("match day: %d taps on 2 devices over %lld simulated minutes (one tap every %.1f "
                "s, %.1f s of wall time); the second device offline for the last %lld minutes "
                "(%zu of its taps)\n",
                taps, static_cast<long long>(matchLength.count()),
                static_cast<double>(tapSpacing.count()) / 1000.0, matchSeconds,
                static_cast<long long>(offlineSpan.count()), offlineLatencies.size());
    std::printf("durability: %s\n", mode.c_str());
    std::printf("%-46s %12s %12s %7s\n", "figure", "value", "target", "");
    std::printf("%-46s %9.3f ms %12s %7s\n", "tap -> change-log commit p50", p50, "", "");
    std::printf("%-46s %9.3f ms %9s ms %7s\n", "tap -> change-log commit p99", p99, "< 10",
                verdict(p99 < p99TargetMs));
    std::printf("%-46s %9.3f ms %12s %7s\n", "  p99 of the taps made offline",
                bench::percentile(offlineLatencies, 0.99), "", "");
    std::printf(
        "%-46s %9.3f ms %12s %7s\n",
        ("  p99 of " + std::to_string(duringRounds.size()) + " taps during a sync round").c_str(),
        bench::percentile(duringRounds, 0.99), "", "");
    std::printf("%-46s %9.3f ms %12s %7s\n",
                ("  p99 of " + std::to_string(quiet.size()) + " taps between rounds").c_str(),
                bench::percentile(quiet, 0.99), "", "");
    std::printf("%-46s %9.3f ms %12s %7s\n", "  slowest tap",
                latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()), "",
                "");
    if (converged)
        std::printf("%-46s %10.3f s %10s s %7s\n", "every scene on both devices and the cloud",
                    convergenceS, "< 5", verdict(convergenceS < convergenceTargetS));
    else
        std::printf("%-46s %12s %10s s %7s\n", "every scene on both devices and the cloud",
                    "FAILED", "< 5", "MISSED");
    std::printf("%-46s %9.1f MB %12s %7s\n", "RSS at launch", rssAtLaunch, "", "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "RSS at start (before the first tap)", rssAtStart, "",
                "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "RSS at end (after convergence)", rssAtEnd, "", "");
    // The peers are other machines in the field: their heap (the cloud's and the box's logs of
    // every change) is taken out of the figure the target is for.
    const double appsGrowth = rssAtEnd - rssAtStart - (heapOfPeersAtEnd - heapOfPeers);
    std::printf("%-46s %9.1f MB %12s %7s\n", "RSS growth of the process (Apps and peers)",
                rssAtEnd - rssAtStart, "", "");
    std::printf("%-46s %9.1f MB %9s MB %7s\n", "RSS growth less the peers' heap (two Apps)",
                appsGrowth, "< 50", verdict(appsGrowth < rssGrowthTargetMb));
    std::printf("%-46s %9.1f MB %12s %7s\n", "  RSS at end once free heap went back", rssTrimmed,
                "", "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "  heap the two Apps hold at start", heapOfAppsAtStart,
                "", "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "  heap the two Apps hold at end", heapOfAppsAtEnd, "",
                "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "  heap the peers (and the log) hold at start",
                heapOfPeers, "", "");
    std::printf("%-46s %9.1f MB %12s %7s\n", "  heap the peers (and the log) hold at end",
                heapOfPeersAtEnd, "", "");
    std::printf("at the reconnect: coach %zu, analyst %zu, cloud %zu scenes; at the end: coach "
                "%zu, analyst %zu, cloud %zu, box %zu of %d; %d requests refused while offline\n",
                coachBefore, analystBefore, cloudBefore, coachAfter, analystAfter, cloudIds.size(),
                atBox, taps, refused);
    if (!converged) {
        std::printf("FAILED: the devices and the cloud did not converge within %lld s\n",
                    static_cast<long long>(convergenceBound.count()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The engines log every round; `--verbose` shows those lines, the table stays readable without.
    // `--sync-off` runs the stores with SQLite's syncs off: the code's own cost where a loaded
    // disk dominates the App's durable figure.
    bool verbose = false;
    bool syncOff = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--verbose")
            verbose = true;
        else if (arg == "--sync-off")
            syncOff = true;
        else {
            std::printf("usage: %s [--verbose] [--sync-off]\n", argv[0]);
            return 2;
        }
    }
    LogHub::instance().setConsoleEnabled(verbose);
    try {
        return run(syncOff);
    } catch (const std::exception &error) {
        std::printf("FAILED: %s\n", error.what());
        return 1;
    }
}
