/*
 * Names pass two gates on their way under a root: each segment is checked as text before it is
 * appended, then the finished path and the root are both resolved and compared part by part.
 * Either refusal comes back as a not-found failure.
 */
#include "core/path/safe_path.h"

#include <algorithm>
#include <system_error>

namespace zavro {

namespace {

std::filesystem::path resolved(const std::filesystem::path &path)
{
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

} // namespace

bool SafePath::isSafeSegment(std::string_view segment)
{
    if (segment.empty() || segment.size() > maxSegmentBytes || segment == "." || segment == "..")
        return false;
    // Compared as unsigned bytes: where char is signed, the UTF-8 bytes of "é" would be negative,
    // fall below 0x20 and be refused.
    return std::none_of(segment.begin(), segment.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

bool SafePath::staysUnder(const std::filesystem::path &root, const std::filesystem::path &path)
{
    const auto base = resolved(root);
    const auto target = resolved(path);
    auto b = base.begin();
    auto t = target.begin();
    // Whole components are compared, not text, so /data/ab is not under /data/a. A path equal to
    // the root passes.
    for (; b != base.end(); ++b, ++t) {
        if (b->empty() && std::next(b) == base.end())
            break; // a trailing separator of the root
        if (t == target.end() || *b != *t)
            return false;
    }
    return true;
}

Result<std::filesystem::path> SafePath::join(const std::filesystem::path &root,
                                             std::initializer_list<std::string_view> segments)
{
    auto path = root;
    for (const auto segment : segments) {
        if (!isSafeSegment(segment))
            return Failure::notFound("Unsafe path segment");
        path /= std::filesystem::path(std::string{segment});
    }
    if (!staysUnder(root, path))
        return Failure::notFound("Path leaves its root");
    return path;
}

} // namespace zavro
