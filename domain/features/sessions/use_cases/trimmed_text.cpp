/*
 * Finds the first and the last character that is not blank and copies the span between them, inner
 * blanks included.
 */
#include "domain/features/sessions/use_cases/trimmed_text.h"

namespace zavro {

std::string trimmedText(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto begin = text.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    const auto end = text.find_last_not_of(blanks);
    // Some character is not blank here, so `end` is valid. For " ab " begin is 1 and end 2, which
    // gives the length 2.
    return std::string{text.substr(begin, end - begin + 1)};
}

} // namespace zavro
