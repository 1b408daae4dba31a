#include "domain/models/tactics/tactics_board.h"

#include <nlohmann/json.hpp>

namespace zavro {

Result<std::vector<TacticsFigure>>
TacticsBoard::figuresFromLayout(const nlohmann::ordered_json &layout)
{
    std::vector<TacticsFigure> figures;
    if (!layout.is_array())
        return figures;
    for (const auto &entry : layout) {
        if (!entry.is_object())
            continue;
        auto figure = TacticsFigure::fromLayoutEntry(entry);
        if (!figure)
            return figure.failure();
        if (*figure)
            figures.push_back(std::move(**figure));
    }
    return figures;
}

} // namespace zavro
