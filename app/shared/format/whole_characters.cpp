/*
 * Walks UTF-16 text in whole code points; both functions advance by `unitsAt`, so they agree on
 * where a character ends.
 */
#include "app/shared/format/whole_characters.h"

namespace zavro {

namespace {

/// The UTF-16 length of the character that starts at `at`.
qsizetype unitsAt(const QString &text, qsizetype at)
{
    return at + 1 < text.size() && text.at(at).isHighSurrogate() && text.at(at + 1).isLowSurrogate()
               ? 2
               : 1;
}

} // namespace

qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at += unitsAt(text, at))
        ++count;
    return count;
}

QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype end = 0;
    // A `count` of 0 or less never enters the loop and gives an empty text. For "a", an emoji and
    // "b", a count of 2 ends after three units.
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken)
        end += unitsAt(text, end);
    return text.left(end);
}

} // namespace zavro
