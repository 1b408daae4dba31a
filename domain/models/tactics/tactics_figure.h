#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

enum class TacticsFigureKind { Home, Away, Ball, Marker };
/// "home", "away", "ball", "marker".
const char *tacticsFigureKindName(TacticsFigureKind kind);
/// The kind of that name; none for any other text.
std::optional<TacticsFigureKind> tacticsFigureKindFromName(std::string_view name);

/// What `TacticsFigure::copyWithFigure` changes; id, kind and colour always stay.
struct TacticsFigureEdit
{
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::string> label;
    std::optional<std::int64_t> number;
    /// Wins over `label`.
    bool clearLabel = false;
    /// Wins over `number`.
    bool clearNumber = false;
};

/// One figure on a tactics board, at a position relative to the board (0..1 on both axes, the
/// figure's centre).
struct TacticsFigure
{
    /// The id of the token the palette drags; never stored.
    static constexpr std::string_view previewId = "preview";

    std::string id;
    TacticsFigureKind kind = TacticsFigureKind::Marker;
    double x = 0.0;
    double y = 0.0;
    /// 6 (RRGGBB) or 8 (AARRGGBB) hex digits, usually after a "#"; none: the kind's colour.
    std::optional<std::string> color;
    /// Drawn when there is no number.
    std::optional<std::string> label;
    std::optional<std::int64_t> number;

    /// The figure of one layout entry (a document's "layout" element or a draft's): none without
    /// a non-empty text "id" or without "x" and "y" as numbers or numeric texts. Coordinates are
    /// clamped to 0..1 (a non-finite one counts as missing); an unknown kind is a marker.
    static std::optional<TacticsFigure> fromLayoutEntry(const nlohmann::ordered_json &entry);
    /// "id", "kind", "x", "y" (both rounded to 4 decimals), then "color", "label" and "number"
    /// only when present.
    nlohmann::ordered_json toLayoutEntry() const;
    TacticsFigure copyWithFigure(const TacticsFigureEdit &edit) const;

    bool operator==(const TacticsFigure &) const = default;
};

/// `value` formatted with exactly four decimals and read back: 0.123456 gives 0.1235.
double roundToLayoutPrecision(double value);
/// "f_" and the first 12 hex digits of a fresh random UUID.
std::string newTacticsFigureId();

} // namespace zavro
