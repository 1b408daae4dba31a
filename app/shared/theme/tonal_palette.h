#pragma once

#include <cstdint>

namespace zavro {

/// The tones of one hue and colourfulness, from black (tone 0) to white (tone 100), the tone
/// being the lightness the eye sees (CIE L*). A tone a screen cannot show at the palette's
/// colourfulness keeps its hue and lightness and loses colourfulness. Pure.
class TonalPalette
{
public:
    /// The palette of a colour (0xAARRGGBB): its own hue and colourfulness (CIE chroma).
    static TonalPalette of(std::uint32_t argb);
    /// The palette of a colour's hue at another colourfulness.
    static TonalPalette ofHue(std::uint32_t argb, double chroma);

    /// The opaque colour of a tone from 0 to 100 (clamped), as 0xFFRRGGBB.
    std::uint32_t tone(double tone) const;

    /// Degrees, 0 to 360.
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    double m_hue;
    double m_chroma;
};

/// The CIE L* of a colour (0xAARRGGBB), 0 to 100.
double lightnessOf(std::uint32_t argb);

} // namespace zavro
