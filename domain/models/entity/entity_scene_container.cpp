/*
 * Derives what a session list shows from a session's stored fields: its status, whether it is
 * relevant now, and its title. Status and relevance take the time as a parameter, so one reading
 * of the clock can serve a whole list; only `isRelevant` reads the clock itself.
 */
#include "domain/models/entity/entity_scene_container.h"

#include "domain/features/sessions/session_liveness.h"
#include "domain/models/value_text.h"

namespace zavro {

namespace {

using namespace std::chrono_literals;

/// How far back and ahead a session without media still counts as relevant.
constexpr auto relevantBefore = std::chrono::hours{24};
constexpr auto relevantAhead = std::chrono::hours{48};

} // namespace

std::string EntitySceneContainer::toString() const
{
    std::string intervals = "[";
    for (const auto &interval : videoIntervals) {
        intervals += (intervals.size() > 1 ? ", " : "") + valueText(interval.startedAt) + "–" +
                     optionalText(interval.endedAt, [](auto at) { return valueText(at); });
    }
    intervals += "]";
    return ValueText("EntitySession")
        .field("uuid", uuid)
        .field("type", type)
        .field("name", name)
        .field("startTime", valueText(startTime))
        .field("expectedDurationMinutes", valueText(expectedDurationMinutes))
        .field("isArchived", valueText(isArchived))
        .field("hasMedia", valueText(hasMedia))
        .field("playerAccess", valueText(playerAccess))
        .field("opponentName", valueText(opponentName))
        .field("analyzedTeamName", valueText(analyzedTeamName))
        .field("locationLabel", valueText(locationLabel))
        .field("videoIntervals", intervals)
        .field("thumbnail", valueText(thumbnail))
        .field("thumbnailCacheKey", valueText(thumbnailCacheKey))
        .str();
}

SessionStatus EntitySceneContainer::statusAt(std::chrono::system_clock::time_point now) const
{
    return computeStatus(expectedDurationMinutes, isArchived, now, startTime);
}

// Media makes a session relevant whatever its date. Otherwise the start must lie strictly inside
// the window: at noon on Wednesday it runs from noon on Tuesday to noon on Friday, both ends
// excluded. The archived flag plays no part.
bool EntitySceneContainer::isRelevantAt(std::chrono::system_clock::time_point now) const
{
    if (hasMedia)
        return true;
    return startTime > now - relevantBefore && startTime < now + relevantAhead;
}

bool EntitySceneContainer::isRelevant() const
{
    return isRelevantAt(std::chrono::system_clock::now());
}

// The loop holds pointers to the optionals, which avoids copying the names and is why the text
// needs two dereferences. "A" and "B" give "A – B"; a single name stands without the dash, and
// none or empty ones give no matchup.
std::optional<std::string> EntitySceneContainer::analysisMatchup() const
{
    std::string joined;
    for (const auto *part : {&analyzedTeamName, &opponentName}) {
        if (!*part || (*part)->empty())
            continue;
        if (!joined.empty())
            joined += " \u2013 ";
        joined += **part;
    }
    if (joined.empty())
        return std::nullopt;
    return joined;
}

// An analysis without any team name falls through to the later choices, ending at the plain name,
// which is returned even when empty.
std::string EntitySceneContainer::displayName() const
{
    if (type == "analysis")
        if (auto matchup = analysisMatchup())
            return *matchup;
    if (opponentName && !opponentName->empty())
        return *opponentName;
    return name;
}

} // namespace zavro
