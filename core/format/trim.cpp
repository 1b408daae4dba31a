/*
 * Trims either a given set of bytes, returning a view into the caller's text or a copy of it, or
 * Unicode white space by way of a QString.
 */
#include "core/format/trim.h"

#include <QString>

namespace zavro {

std::string_view trimmedView(std::string_view text, std::string_view blanks)
{
    const auto first = text.find_first_not_of(blanks);
    // All-blank text ends here: substr would throw on a start of npos.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string trimmed(std::string_view text, std::string_view blanks)
{
    return std::string(trimmedView(text, blanks));
}

std::string trimmedUnicode(std::string_view text)
{
    return trimmedUnicode(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string trimmedUnicode(const QString &text)
{
    return text.trimmed().toStdString();
}

} // namespace zavro
