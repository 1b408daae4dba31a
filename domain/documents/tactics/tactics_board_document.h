#pragma once

#include "domain/models/tactics/tactics_board.h"

#include "crdt/document/crdt_document.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace zavro {

class HlcClock;

/// The keys of a tactics board document (a child of its session).
struct TacticsBoardKeys
{
    static constexpr std::string_view type = "tactics_board";
    /// The session's child map that holds its boards.
    static constexpr std::string_view parentMap = "tacticsBoards";
    static constexpr std::string_view title = "title";
    /// A list of layout entries (`TacticsFigure::toLayoutEntry`).
    static constexpr std::string_view layout = "layout";
    static constexpr std::string_view backgroundRef = "backgroundRef";
    static constexpr std::string_view sceneId = "sceneId";
    static constexpr std::string_view sortIndex = "sortIndex";
};

/// The schema of a tactics board document: its typed read and write.
class TacticsBoardDocument
{
public:
    /// None without a parent session; fails only for a title that is neither text nor null.
    static Result<std::optional<TacticsBoard>> read(const CrdtDocument &document);
    /// The figures of a layout value: a list of maps; other values and elements give nothing.
    static std::vector<TacticsFigure> layoutFigures(const nlohmann::ordered_json *layout);

    /// The document to write for `board` over `stored`: a new one carries all five registers
    /// (null for no background or scene link) and the deleted flag; over a stored one only the
    /// registers whose value differs (by `sameValue`) and a flag that differs get a fresh stamp.
    /// Owner id and creation time stay the stored ones; sets and maps are carried along. None
    /// when nothing differs. A stored document of another type is a conflict and writes nothing.
    static Result<std::optional<CrdtDocument>> write(const std::optional<CrdtDocument> &stored,
                                                     const TacticsBoard &board, HlcClock &clock);
    /// `stored` with the deleted flag true at a fresh stamp, everything else kept; none when
    /// there is no board document.
    static std::optional<CrdtDocument> tombstone(const std::optional<CrdtDocument> &stored,
                                                 HlcClock &clock);

    /// Deep equality where numbers compare by value (1 equals 1.0), lists element by element and
    /// maps by their keys in any order.
    static bool sameValue(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b);
};

} // namespace zavro
