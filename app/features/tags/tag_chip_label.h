#pragma once

#include <QString>

namespace zavro {

/// The label of a tag chip: a long name broken into two centred lines at the space nearest its
/// middle (the first at or after it, else the last before it), "left\nright" with both parts
/// trimmed; the trimmed name on one line when it has no space or when either part would be two
/// characters or shorter.
QString splitAtMaxSpace(const QString &name);

} // namespace zavro
