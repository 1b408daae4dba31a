#pragma once

#include <cmath>
#include <string>

namespace zavro {

/// A width and a height in logical pixels.
struct ViewSize
{
    double width = 0;
    double height = 0;
    bool operator==(const ViewSize &) const = default;

    bool isEmpty() const { return width == 0 && height == 0; }
    /// "Size(960.0, 540.0)".
    std::string toString() const;
};

/// A side length as the view arithmetic takes it: a value that is not a positive real number
/// (NaN, an infinity, zero or less) is no side at all, 0.
inline double viewSide(double value)
{
    return std::isfinite(value) && value > 0 ? value : 0;
}

/// A movement or a point relative to an origin, in logical pixels.
struct ViewOffset
{
    double dx = 0;
    double dy = 0;
    bool operator==(const ViewOffset &) const = default;

    ViewOffset operator+(ViewOffset other) const { return {dx + other.dx, dy + other.dy}; }
    ViewOffset operator-(ViewOffset other) const { return {dx - other.dx, dy - other.dy}; }
    ViewOffset operator*(double factor) const { return {dx * factor, dy * factor}; }
    bool isFinite() const { return std::isfinite(dx) && std::isfinite(dy); }
    /// "Offset(12.0, -4.0)".
    std::string toString() const;
};

} // namespace zavro
