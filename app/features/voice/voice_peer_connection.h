#pragma once

#include "data/repositories/voice/voice_wire.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

enum class VoicePeerState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class VoiceIceState { New, Checking, Connected, Completed, Disconnected, Failed, Closed };
/// "new", "connecting", "connected", ...
const char *voicePeerStateName(VoicePeerState state);
/// "new", "checking", "connected", "completed", ...
const char *voiceIceStateName(VoiceIceState state);

/// An offer or answer: its type ("offer", "answer") and SDP text.
struct VoiceSessionDescription
{
    std::string type;
    std::string sdp;
    bool operator==(const VoiceSessionDescription &) const = default;
};

/// One statistics report of a connection: its "type" and its values as the stack gives them.
struct VoiceStatsReport
{
    std::string type;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};

/// One microphone track: disabled tracks send silence.
class VoiceAudioTrack
{
public:
    virtual ~VoiceAudioTrack() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void stop() = 0;
};

/// The microphone's media stream.
class VoiceMediaStream
{
public:
    virtual ~VoiceMediaStream() = default;
    virtual std::vector<std::shared_ptr<VoiceAudioTrack>> audioTracks() const = 0;
    /// Gives the device back.
    virtual void release() = 0;
};

/// The callbacks of a peer connection; all of them are delivered on the main thread.
struct VoicePeerCallbacks
{
    std::function<void(VoicePeerState)> onConnectionState;
    std::function<void(VoiceIceState)> onIceConnectionState;
    /// None marks the end of the candidates.
    std::function<void(std::optional<VoiceIceCandidate>)> onIceCandidate;
    std::function<void()> onTrack;
};

/// One WebRTC peer connection as the voice engine drives it. Main thread only; an operation
/// that the stack refuses gives a failure.
class VoicePeerConnection
{
public:
    virtual ~VoicePeerConnection() = default;
    virtual void setCallbacks(VoicePeerCallbacks callbacks) = 0;
    virtual void addReceiveOnlyAudio() = 0;
    virtual void addTrack(std::shared_ptr<VoiceAudioTrack> track,
                          std::shared_ptr<VoiceMediaStream> stream) = 0;
    virtual QCoro::Task<Result<VoiceSessionDescription>>
    createOffer(nlohmann::ordered_json constraints) = 0;
    virtual QCoro::Task<Result<VoiceSessionDescription>>
    createAnswer(nlohmann::ordered_json constraints) = 0;
    virtual QCoro::Task<Result<void>> setLocalDescription(VoiceSessionDescription description) = 0;
    virtual QCoro::Task<Result<void>> setRemoteDescription(VoiceSessionDescription description) = 0;
    virtual QCoro::Task<Result<void>> addIceCandidate(VoiceIceCandidate candidate) = 0;
    virtual QCoro::Task<Result<std::vector<VoiceStatsReport>>> getStats() = 0;
    virtual void close() = 0;
};

/// Makes a connection from its configuration ("iceServers", "sdpSemantics").
using VoicePeerConnectionFactory =
    std::function<std::shared_ptr<VoicePeerConnection>(const nlohmann::ordered_json &config)>;
/// Opens the microphone with its constraints ("audio", "video"); a failure when it cannot.
using VoiceMicrophoneFactory = std::function<QCoro::Task<Result<std::shared_ptr<VoiceMediaStream>>>(
    nlohmann::ordered_json constraints)>;

} // namespace zavro
