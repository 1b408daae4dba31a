// The voice mesh in one process on loopback: the time from a roster of N members to every pair
// connected over the GStreamer stack (signals handed from engine to engine, ICE kept to
// 127.0.0.1) at N = 4 and 6 against N = 2, and one pass of the level meter over 6 peers against 1.
#include "app/features/voice/gst_peer_connection.h"
#include "app/features/voice/web_rtc_voice_engine.h"
#include "bench/cpu_time_reporter.h"

#include "core/async/timer_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

struct Mesh
{
    std::vector<std::shared_ptr<WebRtcVoiceEngine>> engines;
    std::vector<VoiceMember> members;
    /// Signals being applied; the sender does not wait for them, as the box does not.
    std::vector<QCoro::Task<Result<void>>> applying;
};

QCoro::Task<> deliver(std::weak_ptr<Mesh> mesh, std::string from, std::string to,
                      VoiceSignalKind kind, std::string payload)
{
    // The box relays a signal after the sender's call has returned and never waits for the
    // addressee: handing it over at once would reach a member before its own roster lists the
    // sender (it drops the signal), and waiting for it would lock two mesh chains on each other.
    co_await QCoro::sleepFor(0ms);
    auto held = mesh.lock();
    if (!held)
        co_return;
    for (std::size_t i = 0; i < held->members.size(); ++i) {
        if (held->members[i].peerId != to)
            continue;
        held->applying.push_back(held->engines[i]->handleSignal(
            VoiceSignalEvent{"bench", from, to, kind, std::move(payload)}));
    }
}

void spin(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

/// Runs a task to its end on the bench's event loop, within `limit`; false when it did not end.
bool finish(QCoro::Task<> task, std::chrono::milliseconds limit)
{
    auto done = std::make_shared<bool>(false);
    auto mark = [](QCoro::Task<> inner, std::shared_ptr<bool> out) -> QCoro::Task<> {
        co_await std::move(inner);
        *out = true;
    }(std::move(task), done);
    spin([&] { return *done; }, limit);
    return *done;
}

void BM_MeshConnects(benchmark::State &state)
{
    if (!gstVoiceAvailable()) {
        state.SkipWithError("GStreamer lacks the WebRTC elements");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    auto stack = std::make_shared<GstVoiceOptions>();
    stack->microphone = "audiotestsrc is-live=true wave=sine";
    stack->output = "fakesink sync=false";
    stack->localAddresses = {"127.0.0.1"};
    for (auto _ : state) {
        // The members' engines with their microphones are ready before the roster arrives.
        state.PauseTiming();
        auto mesh = std::make_shared<Mesh>();
        for (int i = 0; i < n; ++i)
            mesh->members.push_back({"peer-" + std::to_string(i), "P", false});
        for (int i = 0; i < n; ++i) {
            WebRtcVoiceEngineOptions options;
            auto factories = gstVoiceFactories(stack);
            options.peerConnectionFactory = std::move(factories.peerConnections);
            options.microphoneFactory = std::move(factories.microphone);
            auto engine = WebRtcVoiceEngine::create(std::move(options));
            const auto self = mesh->members[i].peerId;
            std::weak_ptr<Mesh> weak = mesh;
            // A member after the microphone upgrade: its audio goes to every connection.
            if (!finish(engine->start(false, self,
                                      [weak, self](std::string to, VoiceSignalKind kind,
                                                   std::string payload) {
                                          return deliver(weak, self, std::move(to), kind,
                                                         std::move(payload));
                                      }),
                        10s)) {
                state.SkipWithError("an engine did not start");
                return;
            }
            mesh->engines.push_back(engine);
        }
        state.ResumeTiming();
        std::vector<QCoro::Task<Result<void>>> syncs;
        for (auto &engine : mesh->engines)
            syncs.push_back(engine->syncPeers(mesh->members));
        spin(
            [&] {
                for (auto &engine : mesh->engines)
                    if (engine->connectedCount() != static_cast<std::size_t>(n - 1))
                        return false;
                return true;
            },
            60s);
        bool connected = true;
        for (auto &engine : mesh->engines)
            connected = connected && engine->connectedCount() == static_cast<std::size_t>(n - 1);
        state.PauseTiming();
        for (auto &engine : mesh->engines)
            engine->dispose();
        mesh->engines.clear();
        spin([] { return false; }, 200ms);
        if (!connected) {
            state.SkipWithError("the mesh did not connect within 60 s");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["pairs"] = double(n * (n - 1) / 2);
}

/// A connection that only answers statistics.
class StatsOnly : public VoicePeerConnection
{
public:
    void setCallbacks(VoicePeerCallbacks) override {}
    void addReceiveOnlyAudio() override {}
    void addTrack(std::shared_ptr<VoiceAudioTrack>, std::shared_ptr<VoiceMediaStream>) override {}
    QCoro::Task<Result<VoiceSessionDescription>> createOffer(nlohmann::ordered_json) override
    {
        co_return VoiceSessionDescription{"offer", "v=0\r\n"};
    }
    QCoro::Task<Result<VoiceSessionDescription>> createAnswer(nlohmann::ordered_json) override
    {
        co_return VoiceSessionDescription{"answer", "v=0\r\n"};
    }
    QCoro::Task<Result<void>> setLocalDescription(VoiceSessionDescription) override
    {
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> setRemoteDescription(VoiceSessionDescription) override
    {
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> addIceCandidate(VoiceIceCandidate) override
    {
        co_return Result<void>();
    }
    QCoro::Task<Result<std::vector<VoiceStatsReport>>> getStats() override
    {
        m_energy += 0.01;
        m_duration += 0.16;
        co_return std::vector<VoiceStatsReport>{{"inbound-rtp",
                                                 {{"kind", "audio"},
                                                  {"totalAudioEnergy", m_energy},
                                                  {"totalSamplesDuration", m_duration}}},
                                                {"outbound-rtp", {{"kind", "audio"}}}};
    }
    void close() override {}

private:
    double m_energy = 0;
    double m_duration = 0;
};

QCoro::Task<> quiet(std::string, VoiceSignalKind, std::string)
{
    co_return;
}

void BM_MeterPass(benchmark::State &state)
{
    const int peers = static_cast<int>(state.range(0));
    WebRtcVoiceEngineOptions options;
    options.peerConnectionFactory = [](const nlohmann::ordered_json &) {
        return std::make_shared<StatsOnly>();
    };
    options.timers = std::make_shared<ManualTimerSource>();
    auto engine = WebRtcVoiceEngine::create(std::move(options));
    finish(engine->start(true, "peer-0", quiet), 5s);
    std::vector<VoiceMember> members{{"peer-0", "", false}};
    for (int i = 1; i <= peers; ++i)
        members.push_back({"peer-" + std::to_string(i), "", false});
    auto sync = engine->syncPeers(members);
    spin([&] { return engine->peerCount() == static_cast<std::size_t>(peers); }, 5s);
    if (engine->peerCount() != static_cast<std::size_t>(peers)) {
        state.SkipWithError("the peers were not made");
        engine->dispose();
        return;
    }
    // Every connection answers at once, so a pass runs to its end inside the call.
    for (auto _ : state) {
        auto pass = engine->pollIncomingAudioLevels();
        benchmark::DoNotOptimize(pass);
    }
    engine->dispose();
}

BENCHMARK(BM_MeshConnects)
    ->Arg(2)
    ->Arg(4)
    ->Arg(6)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_MeterPass)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRealTimeRatio(
        "Mesh of 4 connected / of 2", "BM_MeshConnects/4/iterations:3/real_time",
        "BM_MeshConnects/2/iterations:3/real_time", "6 pairs against 1: 6 or less");
    reporter.printRealTimeRatio(
        "Mesh of 6 connected / of 2", "BM_MeshConnects/6/iterations:3/real_time",
        "BM_MeshConnects/2/iterations:3/real_time", "15 pairs against 1: 15 or less");
    reporter.printRatio("Meter pass over 6 peers / 1 peer", "BM_MeterPass/6", "BM_MeterPass/1",
                        "target 6 or less");
    benchmark::Shutdown();
    return 0;
}
