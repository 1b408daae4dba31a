/*
 * Turns the revision text compiled into the build into one fixed form, so callers get either 40
 * lower-case digits or "unknown".
 */
#include "core/config/source_revision.h"

#include <algorithm>
#include <cctype>

#ifndef ZAVRO_GIT_REVISION
#define ZAVRO_GIT_REVISION ""
#endif

namespace zavro {

namespace {

constexpr std::size_t revisionLength = 40;

// The cast matters: the ctype functions are undefined for negative char values.
bool isSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::string sourceRevision()
{
    return revisionOrUnknown(ZAVRO_GIT_REVISION);
}

std::string revisionOrUnknown(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    const bool hex = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    // An empty text passes the hex test, so the length check must refuse it, as it does a
    // shortened hash.
    if (text.size() != revisionLength || !hex)
        return "unknown";
    std::string revision(text);
    std::transform(revision.begin(), revision.end(), revision.begin(), [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return revision;
}

} // namespace zavro
