#pragma once

#include "domain/models/tactics/tactics_background.h"
#include "domain/models/tactics/tactics_board.h"

#include "crdt/document/crdt_document.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtMaterializer;
struct TacticsBoardView;

/// What a session's tactics boards take from their team: the board defaults, the backgrounds
/// and the sport read from the team's shared document, and the background resolution.
/// - `read` replaces what the team gives with the newest document's (none: the team gives
///   nothing). It asks for the resolution once, at the first document, and for the seeding of the
///   defaults once, when the session has no board and the team has defaults; a session that had a
///   board, or whose team had defaults, is never seeded later.
/// - `dress` writes what the team gives into a view: the sport's templates, the backgrounds, the
///   resolution and whether the team has defaults.
/// Owned by the board's cubit; main thread only.
class TacticsTeamInputs
{
public:
    struct Reading
    {
        /// Fetch the background resolution now.
        bool fetchResolution = false;
        /// Seed these defaults into the session instead of showing its boards.
        std::optional<std::vector<TacticsBoardDefault>> seed;
    };

    explicit TacticsTeamInputs(const CrdtMaterializer &materializer) : m_materializer(materializer)
    {}

    Reading read(const std::vector<TacticsBoard> &boards,
                 const std::optional<CrdtDocument> &entity);
    void setResolution(TacticsBackgroundResolution resolution);
    const TacticsBackgroundResolution &resolution() const { return m_resolution; }
    void dress(TacticsBoardView &view) const;

private:
    const CrdtMaterializer &m_materializer;
    bool m_seeded = false;
    bool m_fetched = false;
    std::optional<std::string> m_sportSlug;
    std::vector<TacticsBackground> m_backgrounds;
    bool m_hasDefaults = false;
    TacticsBackgroundResolution m_resolution;
};

} // namespace zavro
