#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A player of a team's roster as the match operation reads it: the roster slot's id, its name
/// and, when known, the shirt number and the position.
struct MatchRosterSlot
{
    std::string id;
    std::string name;
    std::optional<std::string> number;
    std::optional<std::string> position;

    bool operator==(const MatchRosterSlot &) const = default;
};

/// Loads a team's roster slots from the cloud; an empty success while nobody is signed in.
using MatchRosterLoader =
    std::function<QCoro::Task<Result<std::vector<MatchRosterSlot>>>(std::string entityId)>;

} // namespace zavro
