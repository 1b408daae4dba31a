#pragma once

#include <QString>

namespace zavro {

/// The characters of `text`, counted as Unicode code points: a surrogate pair is one character,
/// and a lone surrogate counts as one too.
qsizetype characterCount(const QString &text);

/// The first `count` characters of `text` (all of it when shorter), never ending inside a
/// surrogate pair.
QString firstCharacters(const QString &text, qsizetype count);

} // namespace zavro
