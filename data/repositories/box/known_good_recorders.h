#pragma once

#include "core/async/task_set.h"
#include "data/repositories/box/discovery_probe.h"
#include "domain/features/box/recorder_health.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

struct RecorderDiscoveryOptions;

/// The addresses at which preferred boxes answered, at most `capacity` of them, and the
/// last-known-good one, which is written to the options' store whenever it changes. A box that is
/// not preferred is never remembered, and remembering an address or a box again replaces its old
/// entry. Forgetting a box drops each of its addresses; when the last-known-good one goes, the
/// newest one left takes its place. The stored address is read at most once, and only while none
/// is known; a non-numeric one is discarded. A failed read or write is only logged. Main thread
/// only; owned by the discovery, whose options it reads and whose tasks it runs.
class KnownGoodRecorders final
{
public:
    static constexpr std::size_t capacity = 8;
    /// The discovery while it lives, none after; held by a write in flight.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    KnownGoodRecorders(const RecorderDiscoveryOptions &options, TaskSet &tasks, KeepAlive keepAlive,
                       PreferenceCheck preferred);
    KnownGoodRecorders(const KnownGoodRecorders &) = delete;
    KnownGoodRecorders &operator=(const KnownGoodRecorders &) = delete;

    /// Newest first.
    std::vector<std::string> urls() const;
    const std::optional<std::string> &last() const { return m_last; }

    /// Reads the stored address unless it was read; `current` says whether the round that asks
    /// still counts, and a round that no longer does leaves the reading to the next one.
    QCoro::Task<> seed(std::function<bool()> current);
    /// Remembers the box at `url` as the last-known-good one, when it is preferred.
    QCoro::Task<> remember(RecorderHealth health, std::string url);
    /// Drops every address of the box, and `alsoUrl` with them.
    void forget(const std::string &recorderId, const std::optional<std::string> &alsoUrl);

private:
    void persistInBackground(std::optional<std::string> url, const char *label);

    const RecorderDiscoveryOptions &m_options;
    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    PreferenceCheck m_preferred;
    /// Oldest first: URL and recorder id.
    std::vector<std::pair<std::string, std::string>> m_entries;
    std::optional<std::string> m_last;
    bool m_seeded = false;
};

} // namespace zavro
