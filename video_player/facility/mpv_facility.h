#pragma once

#include "video_player/facility/video_player_facility.h"

#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// How the libmpv facility sets up each engine before it starts.
struct MpvFacilityConfig
{
    /// "libmpv" draws through the render API into the view; tests use "null".
    std::string videoOutput = "libmpv";
    /// "null" in tests; empty keeps the engine's default.
    std::string audioOutput;
    /// Level of the log lines the engine hands over ("debug" carries the demuxer's open errors).
    std::string logLevel = "debug";
    /// Further options set before start-up, in order.
    std::vector<std::pair<std::string, std::string>> options;
};

/// Native players over libmpv's client API, drawing through its software render API. The engine's
/// wakeups are marshalled to the main loop; disposal ends the engine on a worker thread so that
/// the main loop never waits for it. Main thread only.
class MpvFacility : public VideoPlayerFacility
{
public:
    explicit MpvFacility(MpvFacilityConfig config = {});
    std::unique_ptr<NativePlayer> createPlayer() override;

private:
    MpvFacilityConfig m_config;
};

} // namespace zavro
