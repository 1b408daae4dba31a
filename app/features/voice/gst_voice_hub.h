#pragma once

#include "app/features/voice/gst_peer_connection.h"

#include "core/result/result.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// GStreamer's names for its element and pad types, so that its headers stay in the .cpp files.
using GstElement = struct _GstElement;
using GstPad = struct _GstPad;

namespace zavro {

class GstVoiceHub;
class ZavroLogger;

/// What the microphone's echo canceller, the mixer and the echo probe all work in.
inline constexpr const char *gstVoiceRawCaps = "audio/x-raw,format=S16LE,rate=48000,channels=1";
inline constexpr const char *gstVoiceRtpCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";

/// The voice stack's logger.
const ZavroLogger &gstVoiceLog();
/// Runs `action` on the main thread's loop; any thread.
void gstVoiceToMain(std::function<void()> action);
/// Initialises GStreamer once.
void ensureGstVoice();

/// What the streaming threads of one connection may touch: the level totals, and the elements
/// they add for what arrives, behind a lock. Freed only after those elements have stopped.
struct GstPeerMedia
{
    GstVoiceHub *hub = nullptr;
    std::mutex lock;
    bool closed = false;
    /// The totals have their own lock: the bus handler takes it under the meter map's lock,
    /// while a new branch takes the meter map's lock under `lock`.
    std::mutex totalsLock;
    bool receiving = false;
    double totalEnergy = 0;
    double totalDuration = 0;
    /// The decoders and play branches added for incoming audio, and the mixer pads they feed.
    std::vector<GstElement *> incoming;
    std::vector<GstPad *> mixerPads;
};

/// The one pipeline of an engine. It holds the microphone branch, whose encoded audio a tee
/// hands to every connection, each connection's webrtcbin, and one mixer that plays all that
/// arrives through the echo probe the microphone's echo canceller listens to. One pipeline
/// means one open microphone, one encoder and one output however many peers there are.
/// - The constructor throws when the output does not start.
/// - The level messages of a metered element add to its media's totals until `forgetMeters`.
/// - Pipeline errors are logged on the main thread.
/// Built on the main thread; `meter`, `forgetMeters` and `recalculateLatency` also from the
/// streaming threads.
class GstVoiceHub
{
public:
    explicit GstVoiceHub(std::shared_ptr<const GstVoiceOptions> options);
    ~GstVoiceHub();
    GstVoiceHub(const GstVoiceHub &) = delete;
    GstVoiceHub &operator=(const GstVoiceHub &) = delete;

    /// Builds the microphone branch into the tee; returns its `volume` (referenced), or a
    /// failure when the description does not parse or the device does not start. A second
    /// microphone replaces the first.
    Result<GstElement *> openMicrophone(const std::string &source);
    /// Stops the microphone branch and so frees the device; the connections keep their
    /// branches and send nothing.
    void closeMicrophone(GstElement *only = nullptr);
    void meter(GstElement *level, GstPeerMedia *media);
    void forgetMeters(const GstPeerMedia *media);
    /// A branch plugged in later may add latency; the pipeline is told to look again.
    void recalculateLatency();

    const std::shared_ptr<const GstVoiceOptions> options;
    std::string probeName;
    GstElement *pipeline = nullptr;
    GstElement *mixer = nullptr;
    GstElement *fan = nullptr;
    GstElement *microphone = nullptr;

private:
    struct Bus;

    void release();

    std::mutex lock;
    std::map<GstElement *, GstPeerMedia *> meters;
};

} // namespace zavro
