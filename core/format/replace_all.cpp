/*
 * Rewrites `text` in place; a replacement of another length moves the tail, so the search resumes
 * after `to.size()` bytes.
 */
#include "core/format/replace_all.h"

namespace zavro {

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (auto pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

} // namespace zavro
