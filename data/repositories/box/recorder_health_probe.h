#pragma once

#include "core/result/result.h"
#include "domain/features/box/recorder_health.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class TimerSource;

/// The most a health answer may hold, declared or streamed; exactly this much is accepted.
inline constexpr std::size_t maxHealthBodyBytes = 65536;

/// Builds a health from the body of GET /api/health. Nothing when the answer names no valid
/// recorder id (missing, empty or outside the node-id pattern): that address is no box. A body
/// that is not one JSON object, or a value of the wrong type, is a Decoding failure. What the
/// answer claims (mode, organisations, teams) only rates the box; it never makes it trusted.
Result<std::optional<RecorderHealth>> parseRecorderHealth(const QByteArray &body,
                                                          const std::string &baseUrl,
                                                          std::optional<std::string> directUrl);

/// How one probe ended. `stage` is where it stopped: "connect", "headers", "body", "parse" or
/// "dns"; `error` a redacted text when an error (rather than a refusal) ended it.
struct HealthProbeOutcome
{
    std::optional<RecorderHealth> health;
    std::string stage;
    std::optional<std::string> error;
};

/// One GET of a candidate's health path: a fresh connection per probe, no credentials, no
/// cookies and no redirect followed (a redirect is no health), the body read in chunks and
/// abandoned past `maxHealthBodyBytes`, the whole exchange under one time-out. Never throws.
/// Main thread only.
class RecorderHealthProbe
{
public:
    explicit RecorderHealthProbe(std::shared_ptr<TimerSource> timers);

    QCoro::Task<HealthProbeOutcome> probe(std::string baseUrl, std::chrono::milliseconds timeout);

private:
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace zavro
