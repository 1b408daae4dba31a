#include "app/features/tags/tag_chip_label.h"

namespace zavro {

QString splitAtMaxSpace(const QString &name)
{
    const auto trimmed = name.trimmed();
    const auto middle = trimmed.size() / 2;
    auto space = trimmed.indexOf(u' ', middle);
    if (space < 0)
        space = trimmed.lastIndexOf(u' ', middle);
    if (space < 0)
        return trimmed;
    const auto left = trimmed.left(space).trimmed();
    const auto right = trimmed.mid(space + 1).trimmed();
    // A part of one or two characters ("li", "2") reads worse alone on its line.
    if (left.size() <= 2 || right.size() <= 2)
        return trimmed;
    return left + u'\n' + right;
}

} // namespace zavro
