/*
 * Turns the peers' inbound audio statistics into smoothed levels. rawLevel() picks the loudest
 * audio report by way of levelFromInboundStats(), smooth() blends that value with the peer's
 * previous one, and publish() sends a whole map of results. Energy totals and smoothed levels are
 * kept per peer between passes, so forget() clears both; otherwise a peer that returns would start
 * from its old values.
 */
#include "app/features/voice/voice_level_meter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The share of the way to the new value covered in one step: from 0, a raw 0.5 gives 0.34; from
// 0.34, a raw 0 gives about 0.245.
constexpr double risingFactor = 0.68;
constexpr double fallingFactor = 0.28;
constexpr double silenceFloor = 0.008;

/// A number as it is, a text that reads fully as a decimal number, anything else absent.
std::optional<double> toDouble(const Json &values, const char *key)
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    std::optional<double> out;
    if (it->is_number()) {
        out = it->get<double>();
    } else if (it->is_string()) {
        const auto text = it->get<std::string>();
        char *end = nullptr;
        const double parsed = std::strtod(text.c_str(), &end);
        // The end pointer shows whether the whole text was read: "0.5" counts, "0.5x" does not. An
        // empty text needs its own test, because there the end equals the start as well.
        if (!text.empty() && end == text.c_str() + text.size())
            out = parsed;
    }
    // strtod also accepts texts such as "nan" and "inf", which are turned away here.
    if (out && !std::isfinite(*out))
        return std::nullopt;
    return out;
}

} // namespace

double VoiceLevelMeter::levelFromInboundStats(const std::string &peerId, const Json &values)
{
    const auto audioLevel = toDouble(values, "audioLevel");
    const auto energy = toDouble(values, "totalAudioEnergy");
    const auto duration = toDouble(values, "totalSamplesDuration");
    double energyLevel = 0;
    if (energy && duration) {
        if (const auto previous = m_totals.find(peerId); previous != m_totals.end()) {
            const double energyDelta = *energy - previous->second.totalAudioEnergy;
            const double durationDelta = *duration - previous->second.totalSamplesDuration;
            // The totals only accumulate, so the level is the root of the energy gained over the
            // time gained: 0.02 over 0.5 gives 0.2. A total that stands still or starts again
            // lower gives no level, which also rules out a division by zero.
            if (energyDelta > 0 && durationDelta > 0)
                energyLevel = std::sqrt(energyDelta / durationDelta);
        }
        // Stored even when no level came out, so a peer's first report serves as the baseline for
        // the next.
        m_totals[peerId] = AudioTotals{*energy, *duration};
    }
    const double level = std::max(audioLevel.value_or(0.0), energyLevel);
    return std::clamp(std::isfinite(level) ? level : 0.0, 0.0, 1.0);
}

double VoiceLevelMeter::rawLevel(const std::string &peerId,
                                 const std::vector<VoiceStatsReport> &reports)
{
    double raw = 0;
    for (const auto &report : reports) {
        if (report.type != "inbound-rtp" || !report.values.is_object())
            continue;
        // "mediaType" is looked at only in a report that has no "kind".
        const auto kind = report.values.contains("kind") ? report.values.find("kind")
                                                         : report.values.find("mediaType");
        if (kind == report.values.end() || !kind->is_string() || *kind != "audio")
            continue;
        raw = std::max(raw, levelFromInboundStats(peerId, report.values));
    }
    return raw;
}

double VoiceLevelMeter::smooth(const std::string &peerId, double raw)
{
    const auto previousIt = m_smoothed.find(peerId);
    const double previous = previousIt == m_smoothed.end() ? 0.0 : previousIt->second;
    const double factor = raw >= previous ? risingFactor : fallingFactor;
    double level = previous + (raw - previous) * factor;
    // Falling by a share of the rest would never quite reach 0. The cut ends it: 0.01 falls to
    // 0.0072, which is below the floor and becomes 0.
    if (level < silenceFloor)
        level = 0;
    if (level > 1)
        level = 1;
    m_smoothed[peerId] = level;
    return level;
}

void VoiceLevelMeter::publish(const std::map<std::string, double> &levels)
{
    if (m_levels.isClosed())
        return;
    if (levels != m_levels.value())
        m_levels.add(levels);
}

void VoiceLevelMeter::forget(const std::string &peerId)
{
    m_totals.erase(peerId);
    m_smoothed.erase(peerId);
    if (!m_levels.isClosed() && m_levels.value().count(peerId)) {
        auto levels = m_levels.value();
        levels.erase(peerId);
        m_levels.add(levels);
    }
}

} // namespace zavro
