/*
 * Replaces the WebRTC layer with objects in memory, so that voice code runs without audio devices
 * or a network. The stack hands out factories for connections and microphones and keeps a
 * reference to each object it makes; a test finds them there to read what was recorded or to fire
 * callbacks. The factories capture the stack's address, so it must stay in place and outlive the
 * engines that use them.
 */
#pragma once

#include "app/features/voice/voice_peer_connection.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro::test {

class FakeVoiceTrack : public VoiceAudioTrack
{
public:
    void setEnabled(bool enabled) override { isEnabled = enabled; }
    bool enabled() const override { return isEnabled; }
    void stop() override { stopped = true; }
    // Starts enabled, so a test that finds it disabled knows that the code under test muted it.
    bool isEnabled = true;
    bool stopped = false;
};

class FakeVoiceStream : public VoiceMediaStream
{
public:
    // Returns the same track on each call. A change made through the interface is therefore
    // visible to a test that holds the stream.
    std::vector<std::shared_ptr<VoiceAudioTrack>> audioTracks() const override { return {track}; }
    void release() override { released = true; }
    std::shared_ptr<FakeVoiceTrack> track = std::make_shared<FakeVoiceTrack>();
    bool released = false;
};

/// A peer connection that answers every call at once and records what it was told; the test
/// fires its state callbacks and scripts its statistics.
class FakeVoicePeerConnection : public VoicePeerConnection
{
public:
    explicit FakeVoicePeerConnection(int number) : number(number) {}

    void setCallbacks(VoicePeerCallbacks c) override { callbacks = std::move(c); }
    void addReceiveOnlyAudio() override { receiveOnly = true; }
    void addTrack(std::shared_ptr<VoiceAudioTrack> track,
                  std::shared_ptr<VoiceMediaStream>) override
    {
        tracks.push_back(std::move(track));
    }
    QCoro::Task<Result<VoiceSessionDescription>> createOffer(nlohmann::ordered_json) override
    {
        ++offersCreated;
        // The number is the position in the stack's list, counted from zero: the third connection
        // made offers offer-sdp-2. This lets a test tell whose description was passed on.
        co_return VoiceSessionDescription{"offer", "offer-sdp-" + std::to_string(number)};
    }
    QCoro::Task<Result<VoiceSessionDescription>> createAnswer(nlohmann::ordered_json) override
    {
        co_return VoiceSessionDescription{"answer", "answer-sdp-" + std::to_string(number)};
    }
    QCoro::Task<Result<void>> setLocalDescription(VoiceSessionDescription d) override
    {
        local = d;
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> setRemoteDescription(VoiceSessionDescription d) override
    {
        // A refused description is not stored, so remote keeps its earlier value or stays empty.
        if (refuseRemote)
            co_return Failure::validation({}, "remote description refused");
        remote = d;
        co_return Result<void>();
    }
    QCoro::Task<Result<void>> addIceCandidate(VoiceIceCandidate candidate) override
    {
        ice.push_back(candidate);
        co_return Result<void>();
    }
    QCoro::Task<Result<std::vector<VoiceStatsReport>>> getStats() override
    {
        // A copy: QCoro moves an lvalue of another type out of `co_return`.
        co_return Result<std::vector<VoiceStatsReport>>(stats);
    }
    // Only notes the call. No state callback follows, so code that waits for a closed state will
    // not be told by this fake.
    void close() override { closed = true; }

    // Reports the state to whoever set the callbacks, and does nothing if none were set. The
    // connection itself does not remember the state.
    void connect()
    {
        if (callbacks.onConnectionState)
            callbacks.onConnectionState(VoicePeerState::Connected);
    }
    void fail()
    {
        if (callbacks.onConnectionState)
            callbacks.onConnectionState(VoicePeerState::Failed);
    }
    void iceState(VoiceIceState state)
    {
        if (callbacks.onIceConnectionState)
            callbacks.onIceConnectionState(state);
    }

    int number;
    VoicePeerCallbacks callbacks;
    bool receiveOnly = false;
    bool refuseRemote = false;
    std::vector<std::shared_ptr<VoiceAudioTrack>> tracks;
    int offersCreated = 0;
    std::optional<VoiceSessionDescription> local;
    std::optional<VoiceSessionDescription> remote;
    std::vector<VoiceIceCandidate> ice;
    std::vector<VoiceStatsReport> stats;
    bool closed = false;
};

/// The factories of a fake WebRTC stack: every connection it made, in order.
struct FakeVoiceStack
{
    // Holding shared pointers keeps connections readable after the engine has dropped them, for
    // instance to check that they were closed.
    std::vector<std::shared_ptr<FakeVoicePeerConnection>> made;
    std::vector<std::shared_ptr<FakeVoiceStream>> microphones;
    bool microphoneRefused = false;
    /// While set, a microphone opens only once the promise is finished.
    std::shared_ptr<QPromise<void>> microphoneGate;

    VoicePeerConnectionFactory factory()
    {
        return [this](const nlohmann::ordered_json &) -> std::shared_ptr<VoicePeerConnection> {
            // The size is read before the new entry is added, which makes each number equal to the
            // index of its connection.
            made.push_back(
                std::make_shared<FakeVoicePeerConnection>(static_cast<int>(made.size())));
            return made.back();
        };
    }
    VoiceMicrophoneFactory microphone()
    {
        return [this](nlohmann::ordered_json) { return open(); };
    }
    QCoro::Task<Result<std::shared_ptr<VoiceMediaStream>>> open()
    {
        // The coroutine takes its own reference to the gate, so a test may clear the member while
        // an opening still waits on the promise.
        if (auto gate = microphoneGate) {
            auto granted = gate->future();
            co_await granted;
        }
        // Checked after the gate, so a test can decide between consent and refusal while the
        // request is pending. A refusal adds no stream; the list holds successful openings only.
        if (microphoneRefused)
            co_return Failure::permissionDenied("microphone refused");
        microphones.push_back(std::make_shared<FakeVoiceStream>());
        co_return std::shared_ptr<VoiceMediaStream>(microphones.back());
    }
    std::size_t openConnections() const
    {
        std::size_t n = 0;
        for (const auto &c : made)
            n += c->closed ? 0 : 1;
        return n;
    }
};

} // namespace zavro::test
