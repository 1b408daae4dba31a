#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/clock/hlc_clock.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// Where the clock learns, at start-up, the highest stamp this node issued before. The document
/// store implements it over its clock-state row and its change log.
class LocalClockSeedSource
{
public:
    virtual ~LocalClockSeedSource() = default;
    /// The stamp this node's clock continues from, or nothing for a node that never wrote. A
    /// malformed stored stamp fails with the "Invalid HLC string: " failure of `Hlc::parse`.
    virtual QCoro::Task<Result<std::optional<Hlc>>> loadLocalClockSeed(std::string nodeId) = 0;
};

/// The seed from the two stored values: the clock-state row unless the change log holds a greater
/// stamp of this node; nothing when neither exists.
std::optional<Hlc> pickLocalClockSeed(std::optional<Hlc> clockState,
                                      std::optional<Hlc> changeLogMax);

/// Reads the seed and builds the process clock from it; a failed read or a foreign seed fails.
QCoro::Task<Result<HlcClock>>
createSeededHlcClock(LocalClockSeedSource &source, std::string nodeId,
                     std::shared_ptr<const SystemClock> clock = nullptr);

} // namespace zavro
