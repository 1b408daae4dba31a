#pragma once

#include "domain/features/box/recorder_health.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// Confirms one candidate: its health, or nothing. `label` names the source in the logs; no
/// time-out means the default probe time-out. Never throws.
using HealthCheck = std::function<QCoro::Task<std::optional<RecorderHealth>>(
    std::string baseUrl, std::string label, std::optional<std::chrono::milliseconds> timeout)>;
/// Whether discovery prefers a found box (compatible and not demoted).
using PreferenceCheck = std::function<bool(const RecorderHealth &)>;
/// Where a source reports the stage at which it failed, for the round's log.
using FailureStageSink = std::function<void(const std::string &stage)>;

/// "http://" + host (bracketed when it holds a colon) + ":" + port unless the port is 80.
std::string candidateUrl(const std::string &host, int port);

} // namespace zavro
