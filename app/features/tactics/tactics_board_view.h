#pragma once

#include "domain/models/tactics/tactics_background.h"
#include "domain/models/tactics/tactics_board.h"

#include "core/state/loadable_state.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// What the tactics board shows of one session.
struct TacticsBoardView
{
    /// The session's live boards by sort index, plus a board just added until the store has it.
    std::vector<TacticsBoard> boards;
    std::vector<TacticsBackground> entityBackgrounds;
    std::vector<TacticsBackgroundTemplate> templates;
    std::optional<std::string> selectedBoardId;
    /// The selected board's unsaved figures.
    std::optional<std::vector<TacticsFigure>> draftFigures;
    bool hasEntityDefaults = false;
    TacticsBackgroundResolution backgroundResolution;

    /// The board of that id among `boards`, or null.
    const TacticsBoard *board(const std::string &id) const;
    const TacticsBoard *selectedBoard() const;
    /// The draft, else the selected board's figures, else none.
    std::vector<TacticsFigure> visibleFigures() const;
    bool operator==(const TacticsBoardView &) const = default;
};

using TacticsBoardState = LoadableState<TacticsBoardView>;

} // namespace zavro
