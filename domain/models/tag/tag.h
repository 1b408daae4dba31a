#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The category a tag is shown under. Immutable value; equality compares every field.
struct TagCategory
{
    /// The id of the tag category, or "uncategorized" for the fallback category.
    std::string uuid;
    std::string name;
    /// 32-bit ARGB.
    std::uint32_t color = 0;
    bool isTaggable = false;
    std::optional<std::string> type;

    bool operator==(const TagCategory &) const = default;
    /// "TagCategory(uuid: ..., name: ..., color: 0xff9e9e9e, isTaggable: true, type: null)".
    std::string toString() const;
};

/// A tag as shown on a scene. Two tags are the same tag exactly when their uuids are equal: the
/// label and category are how it looks at the moment, not what it is.
struct Tag
{
    /// The id of the tag definition.
    std::string uuid;
    std::string name;
    TagCategory category;
    std::optional<std::string> creationId;

    bool operator==(const Tag &other) const { return uuid == other.uuid; }
    std::string toString() const;
};

} // namespace zavro

template <> struct std::hash<zavro::Tag>
{
    std::size_t operator()(const zavro::Tag &tag) const noexcept
    {
        return std::hash<std::string>{}(tag.uuid);
    }
};
