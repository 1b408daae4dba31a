/*
 * Rereads the team's defaults, backgrounds and sport on every read, and dress copies them into a
 * view together with the resolution set separately.
 */
#include "app/features/tactics/tactics_team_inputs.h"

#include "app/features/tactics/tactics_board_view.h"

#include "domain/crdt/crdt_materializer.h"

#include <utility>

namespace zavro {

TacticsTeamInputs::Reading TacticsTeamInputs::read(const std::vector<TacticsBoard> &boards,
                                                   const std::optional<CrdtDocument> &entity)
{
    Reading reading;
    std::vector<TacticsBoardDefault> defaults;
    m_backgrounds.clear();
    m_sportSlug.reset();
    if (entity) {
        defaults = m_materializer.entityTacticsDefaultsOf(*entity);
        m_backgrounds = m_materializer.entityTacticsBackgroundsOf(*entity);
        m_sportSlug = m_materializer.entitySportSlugOf(*entity);
        // exchange returns the old flag, so only the first call with a document yields true.
        reading.fetchResolution = !std::exchange(m_fetched, true);
    }
    // Taken before the move below, which leaves defaults unusable.
    m_hasDefaults = !defaults.empty();
    if (!m_seeded && boards.empty() && m_hasDefaults)
        reading.seed = std::move(defaults);
    // With no boards and no defaults the chance stays open; once three defaults arrive they are
    // seeded, and a later empty session gets none.
    if (!boards.empty() || m_hasDefaults)
        m_seeded = true;
    return reading;
}

void TacticsTeamInputs::setResolution(TacticsBackgroundResolution resolution)
{
    m_resolution = std::move(resolution);
}

void TacticsTeamInputs::dress(TacticsBoardView &view) const
{
    view.templates = templatesForSport(m_sportSlug);
    view.backgroundResolution = m_resolution;
    view.entityBackgrounds = m_backgrounds;
    view.hasEntityDefaults = m_hasDefaults;
}

} // namespace zavro
