/*
 * Converts sRGB colours to CIE Lab and back, so that a colour can be made lighter or darker while
 * its hue stays put. A palette keeps just the hue angle and chroma of its source colour; lightness
 * is supplied anew for each tone. The way in runs from sRGB bytes through linear light and XYZ to
 * Lab, and the way out reverses those steps. Where the requested chroma does not fit in sRGB, a
 * search lowers it.
 */
#include "app/shared/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zavro {

namespace {

constexpr double pi = 3.14159265358979323846;
// The D65 white point.
constexpr double whiteX = 95.047;
constexpr double whiteY = 100.0;
constexpr double whiteZ = 108.883;
// The cube root and the straight line used near black meet at this ratio: there `labK * t` is 8,
// and (8 + 16) / 116 equals the cube root, 6/29.
constexpr double labE = 216.0 / 24389.0;
constexpr double labK = 24389.0 / 27.0;

// Undoes the sRGB transfer curve for a byte from 0 to 255; the result runs from 0 to 100, the
// scale of the white point.
double linearised(std::uint32_t channel)
{
    const double c = channel / 255.0;
    return (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4)) * 100.0;
}

double delinearised(double linear)
{
    const double c = linear / 100.0;
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > labE ? std::cbrt(t) : (labK * t + 16.0) / 116.0;
}

double labInverse(double ft)
{
    // The threshold applies to the cube, not to `ft`, because `labE` is a limit on the value
    // before the root.
    const double cube = ft * ft * ft;
    return cube > labE ? cube : (116.0 * ft - 16.0) / labK;
}

struct Lab
{
    double l, a, b;
};

Lab labOf(std::uint32_t argb)
{
    const double r = linearised((argb >> 16) & 0xFF);
    const double g = linearised((argb >> 8) & 0xFF);
    const double b = linearised(argb & 0xFF);
    const double x = 0.41233895 * r + 0.35762064 * g + 0.18051042 * b;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = 0.01932141 * r + 0.11916382 * g + 0.95034478 * b;
    const double fx = labF(x / whiteX);
    const double fy = labF(y / whiteY);
    const double fz = labF(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

/// The sRGB channels of a Lab colour, 0 to 1 when a screen can show it.
std::array<double, 3> rgbOf(const Lab &lab)
{
    const double fy = (lab.l + 16.0) / 116.0;
    const double x = labInverse(lab.a / 500.0 + fy) * whiteX;
    const double y = labInverse(fy) * whiteY;
    const double z = labInverse(fy - lab.b / 200.0) * whiteZ;
    return {
        delinearised(3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z),
        delinearised(-0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z),
        delinearised(0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z)};
}

bool inGamut(const std::array<double, 3> &rgb)
{
    // The small tolerance lets rounding errors at pure black or white pass; `argbOf` clamps them
    // away.
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -1e-9 && c <= 1.0 + 1e-9; });
}

std::uint32_t argbOf(const std::array<double, 3> &rgb)
{
    const auto channel = [](double c) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
    };
    return 0xFF000000u | (channel(rgb[0]) << 16) | (channel(rgb[1]) << 8) | channel(rgb[2]);
}

} // namespace

TonalPalette TonalPalette::of(std::uint32_t argb)
{
    const auto lab = labOf(argb);
    // `atan2` answers from -180 to 180, so negative angles are moved up by a full turn. For a
    // grey, `a` and `b` are nearly 0 and the angle carries no meaning.
    double hue = std::atan2(lab.b, lab.a) * 180.0 / pi;
    if (hue < 0)
        hue += 360.0;
    return {hue, std::hypot(lab.a, lab.b)};
}

TonalPalette TonalPalette::ofHue(std::uint32_t argb, double chroma)
{
    return {of(argb).hue(), std::max(0.0, chroma)};
}

std::uint32_t TonalPalette::tone(double tone) const
{
    const double l = std::clamp(tone, 0.0, 100.0);
    const double radians = m_hue * pi / 180.0;
    const auto at = [&](double chroma) {
        return rgbOf({l, chroma * std::cos(radians), chroma * std::sin(radians)});
    };
    // With chroma 0, tone 50 gives `fy` 0.569 and a luminance of 18.4, hence 0xFF777777.
    if (const auto rgb = at(m_chroma); inGamut(rgb))
        return argbOf(rgb);
    // The most colourful version of this hue and tone that a screen can show.
    double low = 0.0;
    double high = m_chroma;
    // `low` starts at grey and moves only to chromas that fit, while `high` stays at ones that do
    // not. After 24 halvings a chroma of 100 is settled to within 0.00001.
    for (int i = 0; i < 24; ++i) {
        const double mid = (low + high) / 2.0;
        (inGamut(at(mid)) ? low : high) = mid;
    }
    // Uses `low`, the end known to fit, rather than the last midpoint tried.
    return argbOf(at(low));
}

double lightnessOf(std::uint32_t argb)
{
    return labOf(argb).l;
}

} // namespace zavro
