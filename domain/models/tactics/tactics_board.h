#pragma once

#include "domain/models/tactics/tactics_figure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// A "tactics_board" document of a session.
struct TacticsBoard
{
    std::string id;
    std::string sessionId;
    std::string title;
    std::vector<TacticsFigure> figures;
    std::optional<std::string> backgroundRef;
    std::optional<std::string> sceneId;
    std::int64_t sortIndex = 0;
    bool isDeleted = false;

    /// The figures of a layout list, in order; entries that make no figure are dropped. Fails only
    /// on a coordinate that is text but no number.
    static Result<std::vector<TacticsFigure>>
    figuresFromLayout(const nlohmann::ordered_json &layout);

    bool operator==(const TacticsBoard &) const = default;
};

/// A default board an entity offers for new tactics boards.
struct TacticsBoardDefault
{
    std::string slug;
    std::string title;
    std::vector<TacticsFigure> figures;
    std::optional<std::string> backgroundRef;
    std::int64_t sortIndex = 0;

    bool operator==(const TacticsBoardDefault &) const = default;
};

/// A background image an entity offers for its boards.
struct TacticsBackground
{
    std::string id;
    std::string name;
    std::int64_t sortIndex = 0;

    bool operator==(const TacticsBackground &) const = default;
};

} // namespace zavro
