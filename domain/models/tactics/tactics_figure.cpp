#include "domain/models/tactics/tactics_figure.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// A coordinate: a number or a text with a decimal number. None when missing, not finite or of
// another kind; a failure for text that is no number.
Result<std::optional<double>> coordinate(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return std::optional<double>{};
    double value = 0;
    if (it->is_number()) {
        value = it->get<double>();
    } else if (it->is_string()) {
        const auto &text = it->get_ref<const std::string &>();
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size())
            return Failure::decoding(std::string{"tactics figure "} + key +
                                     " is not a number: " + text);
    } else {
        return std::optional<double>{};
    }
    if (!std::isfinite(value))
        return std::optional<double>{};
    return std::optional<double>{std::clamp(value, 0.0, 1.0)};
}

std::optional<std::string> textOf(const Json &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::int64_t> numberOf(const Json &entry)
{
    const auto it = entry.find("number");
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
    return "marker";
}

Result<std::optional<TacticsFigure>> TacticsFigure::fromLayoutEntry(const Json &entry)
{
    if (!entry.is_object())
        return std::optional<TacticsFigure>{};
    const auto id = textOf(entry, "id");
    if (!id || id->empty())
        return std::optional<TacticsFigure>{};
    auto x = coordinate(entry, "x");
    if (!x)
        return x.failure();
    auto y = coordinate(entry, "y");
    if (!y)
        return y.failure();
    if (!*x || !*y)
        return std::optional<TacticsFigure>{};

    TacticsFigure figure;
    figure.id = *id;
    const auto kind = textOf(entry, "kind");
    for (const auto candidate :
         {TacticsFigureKind::Home, TacticsFigureKind::Away, TacticsFigureKind::Ball}) {
        if (kind == tacticsFigureKindName(candidate))
            figure.kind = candidate;
    }
    figure.x = **x;
    figure.y = **y;
    figure.color = textOf(entry, "color");
    figure.label = textOf(entry, "label");
    figure.number = numberOf(entry);
    return std::optional<TacticsFigure>{std::move(figure)};
}

} // namespace zavro
