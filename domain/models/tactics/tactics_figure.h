#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

enum class TacticsFigureKind { Home, Away, Ball, Marker };
/// "home", "away", "ball", "marker".
const char *tacticsFigureKindName(TacticsFigureKind kind);

/// One figure on a tactics board, at a position relative to the board (0..1 on both axes).
struct TacticsFigure
{
    std::string id;
    TacticsFigureKind kind = TacticsFigureKind::Marker;
    double x = 0.0;
    double y = 0.0;
    std::optional<std::string> color;
    std::optional<std::string> label;
    std::optional<std::int64_t> number;

    /// The figure of one layout entry: none without a non-empty text "id" or without "x" and "y"
    /// as numbers or numeric texts. A coordinate that is text but no number is a decoding failure.
    /// Coordinates are clamped to 0..1 (a non-finite one counts as missing); an unknown kind is a
    /// marker.
    static Result<std::optional<TacticsFigure>>
    fromLayoutEntry(const nlohmann::ordered_json &entry);

    bool operator==(const TacticsFigure &) const = default;
};

} // namespace zavro
