#pragma once

#include "core/stream/stream.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

enum class SyncBootstrapPhase { Downloading, Installing, Applying };

/// How far the first sync of an organisation has come: its snapshot downloading, being
/// installed, then the changes since the snapshot being applied.
struct SyncBootstrapProgress
{
    std::string organizationId;
    SyncBootstrapPhase phase = SyncBootstrapPhase::Downloading;
    std::int64_t documents = 0;
    std::int64_t changesApplied = 0;
    std::int64_t totalChanges = 0;

    /// Applied over total changes, 0..1, while applying with a known total; none otherwise.
    std::optional<double> fraction() const
    {
        if (phase != SyncBootstrapPhase::Applying || totalChanges <= 0)
            return std::nullopt;
        return std::clamp(double(changesApplied) / double(totalChanges), 0.0, 1.0);
    }

    bool operator==(const SyncBootstrapProgress &) const = default;
};

/// The part of the sync engine's state that the progress views show.
struct SyncProgressState
{
    /// A peer reported sync activity before its first completed sync.
    bool firstSyncRunning = false;
    /// The first organisation whose snapshot is being installed.
    std::optional<SyncBootstrapProgress> bootstrap;

    bool operator==(const SyncProgressState &) const = default;
};

/// The sync engine's progress state: the current one first to every listener, then changes.
class WatchSyncProgressUseCase
{
public:
    virtual ~WatchSyncProgressUseCase() = default;
    virtual Stream<SyncProgressState> call() = 0;
};

} // namespace zavro
