#pragma once

#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/recorder_discovery.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// Discovery rounds as a test scripts them, without any network: nothing is found until the test
/// says so, so a test's App never probes a real network for a box.
class FakeBoxDiscovery final : public BoxDiscoverySource
{
public:
    Stream<DiscoveryRoundResult> watch() override { return rounds.stream(); }
    void kick() override { ++kicks; }
    const std::optional<RecorderHealth> &cachedHealth() const override { return cached; }
    Stream<std::string> rejections() const override { return rejected.stream(); }
    bool isRejected(const RecorderHealth &health) override
    {
        return refused.count(health.recorderId) > 0;
    }
    bool isForeignToSession(const RecorderHealth &) const override { return foreign; }
    /// Remembers the demotion and announces it, as discovery does.
    void rejectRecorder(const std::string &recorderId, const std::string &version) override
    {
        demotions.emplace_back(recorderId, version);
        refused.insert(recorderId);
        rejected.add(recorderId);
    }

    /// A round that found `health`, which discovery then holds as its cached box.
    void found(const RecorderHealth &health)
    {
        cached = health;
        rounds.add(DiscoveryRoundResult{health, DirectProbeOutcome::Succeeded});
    }
    /// A round that found no box.
    void lost(DirectProbeOutcome probe) { rounds.add(DiscoveryRoundResult{std::nullopt, probe}); }

    BehaviorSubject<DiscoveryRoundResult> rounds;
    StreamController<std::string> rejected;
    std::optional<RecorderHealth> cached;
    std::set<std::string> refused;
    /// Every demotion asked for, as (box id, version), in order.
    std::vector<std::pair<std::string, std::string>> demotions;
    bool foreign = false;
    int kicks = 0;
};

} // namespace zavro::test
