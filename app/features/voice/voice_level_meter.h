#pragma once

#include "app/features/voice/voice_peer_connection.h"

#include "core/stream/stream.h"

#include <map>
#include <string>
#include <vector>

namespace zavro {

/// The smoothed level of what arrives from each peer of a voice mesh, from the peers' statistics
/// reports.
/// - A level is the larger of a report's "audioLevel" and the energy since the peer's previous
///   report, clamped to 0..1; values that are no finite number count as absent.
/// - Levels rise quickly and fall slowly; below the silence floor a level is 0.
/// - `publish` sends a pass's levels only when they differ from the last ones sent, and nothing
///   once closed; `forget` takes a peer out at once.
/// Owned by the voice engine; main thread only.
class VoiceLevelMeter
{
public:
    Stream<std::map<std::string, double>> watch() const { return m_levels.stream(); }

    /// A level from one inbound report's values; updates the peer's totals.
    double levelFromInboundStats(const std::string &peerId, const nlohmann::ordered_json &values);
    /// The raw level of the peer's audio in one pass's reports: the loudest inbound audio report.
    double rawLevel(const std::string &peerId, const std::vector<VoiceStatsReport> &reports);
    /// The peer's next smoothed level after a raw one.
    double smooth(const std::string &peerId, double raw);
    void publish(const std::map<std::string, double> &levels);
    void forget(const std::string &peerId);
    void close() { m_levels.close(); }
    bool isClosed() const { return m_levels.isClosed(); }

private:
    struct AudioTotals
    {
        double totalAudioEnergy = 0;
        double totalSamplesDuration = 0;
    };

    std::map<std::string, AudioTotals> m_totals;
    std::map<std::string, double> m_smoothed;
    BehaviorSubject<std::map<std::string, double>> m_levels{std::map<std::string, double>{}};
};

} // namespace zavro
