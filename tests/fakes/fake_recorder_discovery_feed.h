#pragma once

#include "domain/features/box/recorder_discovery_feed.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// Discovery rounds the test scripts: each `round` reaches the listeners at once, and nothing is
/// replayed to a later listener. Records the demotions and counts the subscriptions.
class FakeRecorderDiscoveryFeed final : public RecorderDiscoveryFeed
{
public:
    void round(std::optional<RecorderHealth> health) { m_rounds.add(health); }
    void fail() { m_rounds.addError(std::make_exception_ptr(std::runtime_error("discovery"))); }
    bool isListened() const { return m_rounds.hasListener(); }

    Subscription listenRounds(std::function<void(const std::optional<RecorderHealth> &)> onRound,
                              std::function<void(std::exception_ptr)> onError) override
    {
        ++subscriptions;
        return m_rounds.stream().listen(std::move(onRound), std::move(onError));
    }
    bool isForeignToSession(const RecorderHealth &health) const override
    {
        return foreign.contains(health.recorderId);
    }
    void rejectRecorder(const std::string &recorderId, const std::string &version) override
    {
        rejected.emplace_back(recorderId, version);
    }

    /// Box ids rated foreign to the session.
    std::set<std::string> foreign;
    std::vector<std::pair<std::string, std::string>> rejected;
    int subscriptions = 0;

private:
    StreamController<std::optional<RecorderHealth>> m_rounds;
};

} // namespace zavro::test
