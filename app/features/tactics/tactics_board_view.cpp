#include "app/features/tactics/tactics_board_view.h"

namespace zavro {

const TacticsBoard *TacticsBoardView::selectedBoard() const
{
    if (!selectedBoardId)
        return nullptr;
    for (const auto &board : boards) {
        if (board.id == *selectedBoardId)
            return &board;
    }
    return nullptr;
}

std::vector<TacticsFigure> TacticsBoardView::visibleFigures() const
{
    if (draftFigures)
        return *draftFigures;
    if (const auto *board = selectedBoard())
        return board->figures;
    return {};
}

} // namespace zavro
