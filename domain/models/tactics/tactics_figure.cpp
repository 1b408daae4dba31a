/*
 * Reads and writes one tactics figure as a JSON layout entry and applies edits to copies of it.
 * Reading insists on a non-empty id and two usable coordinates; an unknown kind falls back to a
 * marker and an unusable number to none. Reading also clamps coordinates to 0 to 1, whereas
 * writing only rounds them and an edit takes them as given.
 */
#include "domain/models/tactics/tactics_figure.h"

#include "core/json/json_members.h"

#include "domain/ids/document_id_generator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// A coordinate: a number or a text with a decimal number; none when missing, not finite, text
// that is no number, or of another kind.
std::optional<double> coordinate(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it == entry.end())
        return std::nullopt;
    double value = 0;
    if (it->is_number()) {
        value = it->get<double>();
    } else if (it->is_string()) {
        const auto &text = it->get_ref<const std::string &>();
        // from_chars ignores the locale and stops at the first character that does not fit, so the
        // end must be checked: "0.5" is read, while "0,5" and "0.5m" give none.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size())
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // from_chars also accepts "inf" and "nan". Without this check the clamp would turn infinity
    // into 1 and let NaN through.
    if (!std::isfinite(value))
        return std::nullopt;
    // A finite value out of range is moved to the edge, not refused: 1.2 becomes 1 and -0.1
    // becomes 0.
    return std::clamp(value, 0.0, 1.0);
}

std::optional<std::int64_t> numberOf(const Json &entry)
{
    const auto it = entry.find("number");
    // Unlike a coordinate, a number given as text, such as "7", is not accepted.
    if (it == entry.end() || !it->is_number())
        return std::nullopt;
    // Parsed non-negative integers are unsigned; beyond 64 signed bits there is no usable number.
    if (it->is_number_unsigned()) {
        const auto n = it->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    const double real = it->get<double>();
    // Out of range of a 64-bit integer is as unusable as no number.
    if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
        return std::nullopt;
    // The cast truncates toward zero, so 7.9 becomes 7. The bound above keeps it defined, since
    // casting a double outside the integer's range is not.
    return static_cast<std::int64_t>(real);
}

} // namespace

const char *tacticsFigureKindName(TacticsFigureKind kind)
{
    switch (kind) {
    case TacticsFigureKind::Home: return "home";
    case TacticsFigureKind::Away: return "away";
    case TacticsFigureKind::Ball: return "ball";
    case TacticsFigureKind::Marker: return "marker";
    }
    // Reached only by a value outside the four enumerators.
    return "marker";
}

std::optional<TacticsFigureKind> tacticsFigureKindFromName(std::string_view name)
{
    // Comparing with the names from tacticsFigureKindName keeps both directions in step. A new
    // kind must be added to this list as well, or its name will not be recognised.
    for (const auto kind : {TacticsFigureKind::Home, TacticsFigureKind::Away,
                            TacticsFigureKind::Ball, TacticsFigureKind::Marker}) {
        if (name == tacticsFigureKindName(kind))
            return kind;
    }
    return std::nullopt;
}

double roundToLayoutPrecision(double value)
{
    if (!std::isfinite(value))
        return value;
    // Through text, as the layout's readers on other devices see it; to_chars ignores the locale.
    std::array<char, 64> buffer{};
    // 0.123456 is written as "0.1235" and read back as 0.1235. A huge value such as 1e300 does not
    // fit the 64 characters and is returned unrounded.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed, 4);
    if (written.ec != std::errc{})
        return value;
    double rounded = value;
    std::from_chars(buffer.data(), written.ptr, rounded);
    return rounded;
}

std::string newTacticsFigureId()
{
    std::string hex = newUuidV4();
    // The 12 digits kept are all hex, so an id has 14 characters with its prefix.
    std::erase(hex, '-');
    return "f_" + hex.substr(0, 12);
}

std::optional<TacticsFigure> TacticsFigure::fromLayoutEntry(const Json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto id = jsonText(entry, "id");
    if (!id || id->empty())
        return std::nullopt;
    const auto x = coordinate(entry, "x");
    const auto y = coordinate(entry, "y");
    // This tests presence, not value: a coordinate of 0 is valid.
    if (!x || !y)
        return std::nullopt;

    TacticsFigure figure;
    figure.id = *id;
    const auto kind = jsonText(entry, "kind");
    // A missing kind becomes "", which matches no name and so gives a marker. An unknown kind is
    // therefore written back as "marker".
    figure.kind = tacticsFigureKindFromName(kind.value_or("")).value_or(TacticsFigureKind::Marker);
    figure.x = *x;
    figure.y = *y;
    figure.color = jsonText(entry, "color");
    figure.label = jsonText(entry, "label");
    figure.number = numberOf(entry);
    return figure;
}

Json TacticsFigure::toLayoutEntry() const
{
    // ordered_json keeps insertion order, so the keys come out in the order assigned here. Absent
    // optional fields get no key at all, not a null.
    Json entry = Json::object();
    entry["id"] = id;
    entry["kind"] = tacticsFigureKindName(kind);
    entry["x"] = roundToLayoutPrecision(x);
    entry["y"] = roundToLayoutPrecision(y);
    if (color)
        entry["color"] = *color;
    if (label)
        entry["label"] = *label;
    if (number)
        entry["number"] = *number;
    return entry;
}

TacticsFigure TacticsFigure::copyWithFigure(const TacticsFigureEdit &edit) const
{
    TacticsFigure copy = *this;
    if (edit.x)
        copy.x = *edit.x;
    if (edit.y)
        copy.y = *edit.y;
    // Clearing wins when a new label is given too; the number below follows the same rule.
    // Coordinates have no such flag because a figure always has both.
    if (edit.clearLabel)
        copy.label.reset();
    else if (edit.label)
        copy.label = edit.label;
    if (edit.clearNumber)
        copy.number.reset();
    else if (edit.number)
        copy.number = edit.number;
    return copy;
}

} // namespace zavro
