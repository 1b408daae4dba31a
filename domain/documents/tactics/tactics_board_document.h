#pragma once

#include "domain/models/tactics/tactics_board.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace zavro {

/// The keys of a tactics board document (a child of its session) and of the board templates an
/// entity offers.
struct TacticsBoardKeys
{
    static constexpr std::string_view type = "tactics_board";
    static constexpr std::string_view title = "title";
    /// A list of figure maps.
    static constexpr std::string_view layout = "layout";
    static constexpr std::string_view backgroundRef = "backgroundRef";
    static constexpr std::string_view sceneId = "sceneId";
    static constexpr std::string_view sortIndex = "sortIndex";
};

/// The schema of a tactics board document: its typed read. Boards are written by the cloud.
class TacticsBoardDocument
{
public:
    /// None without a parent session; a failure for a figure coordinate that is text but no
    /// number.
    static Result<std::optional<TacticsBoard>> read(const CrdtDocument &document);
    /// The figures of a layout value: a list of maps; other values and elements give nothing.
    static Result<std::vector<TacticsFigure>> layoutFigures(const nlohmann::ordered_json *layout);
};

} // namespace zavro
