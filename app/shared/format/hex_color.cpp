#include "app/shared/format/hex_color.h"

#include <string>

namespace zavro {

QColor hexToColor(std::string_view text)
{
    std::string digits(text);
    if (const auto hash = digits.find('#'); hash != std::string::npos)
        digits.erase(hash, 1);
    const auto neutral = QColor(0x9E, 0x9E, 0x9E);
    // Peers and older tag editors write free text here; only hex digits make a colour.
    if (digits.empty() || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return neutral;
    bool ok = false;
    const auto value = QString::fromStdString("FF" + digits).toULongLong(&ok, 16);
    if (!ok)
        return neutral;
    const auto bits = static_cast<quint32>(value & 0xFFFFFFFFull);
    return QColor::fromRgba(bits);
}

} // namespace zavro
