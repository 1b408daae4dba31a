/*
 * Finds boards by id and picks the figures to show; the returned pointers point into `boards` and
 * last only until that vector changes.
 */
#include "app/features/tactics/tactics_board_view.h"

namespace zavro {

const TacticsBoard *TacticsBoardView::board(const std::string &id) const
{
    for (const auto &board : boards) {
        if (board.id == id)
            return &board;
    }
    return nullptr;
}

const TacticsBoard *TacticsBoardView::selectedBoard() const
{
    return selectedBoardId ? board(*selectedBoardId) : nullptr;
}

std::vector<TacticsFigure> TacticsBoardView::visibleFigures() const
{
    // An empty draft still counts, hiding the board's saved figures.
    if (draftFigures)
        return *draftFigures;
    if (const auto *board = selectedBoard())
        return board->figures;
    return {};
}

} // namespace zavro
