#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using Object = Json::object_t;

// Below this many members a linear scan beats building a hash index.
constexpr std::size_t indexFrom = 16;
// A number's text in a failure message is cut here: the lexeme of an overlong integer may be
// as long as the input.
constexpr std::size_t shownNumberChars = 40;
// The same for the parser's explanation of a syntax error, which may quote a number.
constexpr std::size_t shownReasonChars = 120;

Failure limitFailure(const char *limit, std::size_t value, std::string message)
{
    return Failure::make(FailureKind::Decoding, std::move(message), {},
                         Json{{"jsonLimit", limit}, {"limit", value}});
}

// The members of an object while it is read. An `ordered_map` holds pairs with a const key, whose
// move may throw, so its vector copies every member, subtree and all, each time it grows: an
// object that gains a key after a deep member would copy that member once per level above it.
// Pairs with a plain key move, and the object is built from them once, when it closes.
using Member = std::pair<std::string, Json>;
using Members = std::vector<Member>;

/// The members of one open object, by key, as indices into its member list: an open-addressing
/// table of 8-byte slots that keep part of each key's hash beside its index, so growing it reads
/// no key and a probe compares a key only when the hashes match. At a million members a node-based
/// set spent most of the parse on cache misses.
class KeyIndex
{
public:
    /// Indexes the first `count` members, which hold no key twice.
    KeyIndex(const Members &members, std::size_t count)
    {
        std::size_t capacity = 64;
        while (capacity < count * 4)
            capacity *= 2;
        m_slots.resize(capacity);
        for (std::size_t i = 0; i < count; ++i)
            insertNew(hashOf(members[i].first), i);
    }
    /// Adds the last member's key; when the key is already there, the earlier member's index.
    std::optional<std::size_t> addLast(const Members &members)
    {
        const std::size_t last = members.size() - 1;
        const std::string &key = members[last].first;
        const std::uint32_t hash = hashOf(key);
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot &slot = m_slots[at];
            if (slot.indexPlusOne == 0) {
                slot = Slot{hash, static_cast<std::uint32_t>(last + 1)};
                ++m_used;
                return std::nullopt;
            }
            if (slot.hash == hash && members[slot.indexPlusOne - 1].first == key)
                return slot.indexPlusOne - 1;
        }
    }

private:
    // Members are counted in 32 bits: the key-count limit is far below that.
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t indexPlusOne = 0; // 0: empty
    };

    static std::uint32_t hashOf(const std::string &key)
    {
        const std::size_t full = std::hash<std::string>{}(key);
        return static_cast<std::uint32_t>(full ^ (full >> 32));
    }

    void insertNew(std::uint32_t hash, std::size_t index)
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at].indexPlusOne != 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{hash, static_cast<std::uint32_t>(index + 1)};
        ++m_used;
    }
    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        m_used = 0;
        for (const Slot &slot : old) {
            if (slot.indexPlusOne != 0)
                insertNew(slot.hash, slot.indexPlusOne - 1);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

/// Builds the tree from nlohmann's SAX events, checking each limit as the event arrives. The
/// parser itself keeps one bit per open level and no recursion, so refusing the level past the
/// depth limit is enough to keep any nesting harmless. An open array or object is built apart and
/// moved into its parent when it closes, so every value is moved a constant number of times and
/// the time and memory of a parse follow the length of the text.
class BoundedBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    BoundedBuilder(Json &root, const JsonLimits &limits) : m_root(root), m_limits(limits) {}

    const std::optional<Failure> &failure() const { return m_failure; }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t &text)
    {
        // The lexer turns an integer that fits in no 64-bit type into a real, losing digits.
        if (isInteger(text))
            return fail(integerTooWide(text));
        return place(Json(value));
    }
    bool string(string_t &value)
    {
        if (!withinStringLimit(value))
            return false;
        return place(Json(std::move(value)));
    }
    bool binary(binary_t &) { return fail(Failure::decoding("JSON holds binary data")); }

    bool start_object(std::size_t)
    {
        if (!canOpen())
            return false;
        m_open.emplace_back();
        m_open.back().isObject = true;
        return true;
    }
    bool key(string_t &key)
    {
        if (!withinStringLimit(key))
            return false;
        Open &open = m_open.back();
        Members &members = open.members;
        if (members.size() >= m_limits.maxObjectKeys)
            return fail(limitFailure("keys", m_limits.maxObjectKeys,
                                     "JSON object has more than " +
                                         std::to_string(m_limits.maxObjectKeys) +
                                         " keys (key-count limit)"));
        members.emplace_back(std::move(key), nullptr);
        const auto earlier = earlierMember(open);
        if (!earlier) {
            open.target = members.size() - 1;
            return true;
        }
        // A repeated key: the later value replaces the earlier one in its place.
        members.pop_back();
        open.target = *earlier;
        members[open.target].second = nullptr;
        return true;
    }
    bool end_object()
    {
        Members members = std::move(m_open.back().members);
        m_open.pop_back();
        Json value(nlohmann::json::value_t::object);
        auto &object = value.get_ref<Object &>();
        // Reserved, so that no member is copied while the object fills.
        object.reserve(members.size());
        for (Member &member : members)
            object.emplace_back(std::move(member.first), std::move(member.second));
        return place(std::move(value));
    }
    bool start_array(std::size_t)
    {
        if (!canOpen())
            return false;
        m_open.emplace_back();
        return true;
    }
    bool end_array()
    {
        Json value(nlohmann::json::value_t::array);
        value.get_ref<Json::array_t &>() = std::move(m_open.back().elements);
        m_open.pop_back();
        return place(std::move(value));
    }
    bool parse_error(std::size_t position, const std::string &token,
                     const nlohmann::json::exception &e)
    {
        // An integer past the range of a double ends here, not in number_float.
        if (e.id == numberOverflow && isInteger(token))
            return fail(integerTooWide(token));
        // nlohmann's message starts with its own id, line and column, and quotes the bytes last
        // read, which may be invalid UTF-8 or as long as the input: only its explanation is kept,
        // cut to a readable length.
        std::string reason = e.what();
        if (const auto quoted = reason.find("; last read"); quoted != std::string::npos)
            reason.resize(quoted);
        if (const auto id = reason.find("] "); id != std::string::npos)
            reason.erase(0, id + 2);
        if (reason.starts_with("parse error")) {
            if (const auto colon = reason.find(": "); colon != std::string::npos)
                reason.erase(0, colon + 2);
        }
        if (reason.size() > shownReasonChars)
            reason = reason.substr(0, shownReasonChars) + "...";
        return fail(Failure::decoding("Malformed JSON at byte " + std::to_string(position) + ": " +
                                      reason));
    }

private:
    /// One array or object still open, with what it holds so far.
    struct Open
    {
        bool isObject = false;
        Members members;                 // an object's
        Json::array_t elements;          // an array's
        std::size_t target = 0;          // the member whose value the parser reads next
        std::unique_ptr<KeyIndex> index; // objects past `indexFrom` members only
    };

    // nlohmann's error id for a number past the range of a double.
    static constexpr int numberOverflow = 406;

    // A number written without a fraction or an exponent.
    static bool isInteger(const std::string &text)
    {
        return text.find_first_of(".eE") == std::string::npos;
    }
    static Failure integerTooWide(const std::string &text)
    {
        const bool cut = text.size() > shownNumberChars;
        return limitFailure("integer", 64,
                            "JSON integer " + text.substr(0, shownNumberChars) +
                                (cut ? "..." : "") + " does not fit in 64 bits (integer limit)");
    }

    bool fail(Failure failure)
    {
        if (!m_failure)
            m_failure = std::move(failure);
        return false;
    }

    bool canOpen()
    {
        if (m_open.size() < m_limits.maxDepth)
            return true;
        return fail(limitFailure("depth", m_limits.maxDepth,
                                 "JSON nests deeper than " + std::to_string(m_limits.maxDepth) +
                                     " levels (depth limit)"));
    }

    bool withinStringLimit(const string_t &text)
    {
        if (text.size() <= m_limits.maxStringBytes)
            return true;
        return fail(limitFailure("stringBytes", m_limits.maxStringBytes,
                                 "JSON string of " + std::to_string(text.size()) +
                                     " bytes exceeds " + std::to_string(m_limits.maxStringBytes) +
                                     " bytes (string-length limit)"));
    }

    // The index of an earlier member with the last member's key.
    static std::optional<std::size_t> earlierMember(Open &open)
    {
        const Members &members = open.members;
        const std::size_t last = members.size() - 1;
        if (!open.index && members.size() > indexFrom)
            open.index = std::make_unique<KeyIndex>(members, last);
        if (open.index)
            return open.index->addLast(members);
        for (std::size_t i = 0; i < last; ++i) {
            if (members[i].first == members[last].first)
                return i;
        }
        return std::nullopt;
    }

    // Stores a finished value where the parser stands: the root, the next element of the open
    // array or the member whose key was just read.
    bool place(Json value)
    {
        if (m_open.empty()) {
            m_root = std::move(value);
            return true;
        }
        Open &open = m_open.back();
        if (open.isObject)
            open.members[open.target].second = std::move(value);
        else
            open.elements.push_back(std::move(value));
        return true;
    }

    Json &m_root;
    const JsonLimits &m_limits;
    std::vector<Open> m_open;
    std::optional<Failure> m_failure;
};

} // namespace

JsonLimits JsonLimits::documentState()
{
    JsonLimits limits;
    // A long session's document holds thousands of scenes, with their tags and drawings, in its
    // maps; 64 MiB and a million members per map leave room for that.
    limits.maxBytes = std::size_t{64} << 20;
    limits.maxObjectKeys = 1'000'000;
    return limits;
}

Result<nlohmann::ordered_json> BoundedJson::parse(std::string_view text, const JsonLimits &limits)
{
    if (text.size() > limits.maxBytes)
        return limitFailure("bytes", limits.maxBytes,
                            "JSON text of " + std::to_string(text.size()) + " bytes exceeds " +
                                std::to_string(limits.maxBytes) + " bytes (size limit)");
    Json root;
    BoundedBuilder builder(root, limits);
    try {
        const bool parsed = Json::sax_parse(text.begin(), text.end(), &builder);
        if (builder.failure())
            return *builder.failure();
        if (!parsed)
            return Failure::decoding("Malformed JSON");
    } catch (const nlohmann::json::exception &e) {
        return Failure::decoding(std::string("Malformed JSON: ") + e.what());
    }
    return root;
}

Result<nlohmann::ordered_json> BoundedJson::parseAs(std::string_view what, std::string_view text,
                                                    const JsonLimits &limits)
{
    auto parsed = parse(text, limits);
    if (parsed)
        return parsed;
    const Failure &failure = parsed.failure();
    Json details = failure.supportData() ? *failure.supportData() : Json::object();
    details["jsonBody"] = std::string{what};
    return Failure::make(failure.kind(), std::string{what} + " refused: " + failure.messageOrKind(),
                         {}, details);
}

std::string BoundedJson::dump(const nlohmann::ordered_json &value, int indent)
{
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

std::size_t BoundedJson::depth(const nlohmann::ordered_json &value, std::size_t stopAt)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const Json *, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, level] = pending.back();
        pending.pop_back();
        if (!node->is_structured())
            continue;
        const std::size_t inner = level + 1;
        deepest = std::max(deepest, inner);
        if (deepest > stopAt)
            return deepest;
        for (const auto &child : *node) {
            if (child.is_structured())
                pending.emplace_back(&child, inner);
        }
    }
    return deepest;
}

Result<void> BoundedJson::checkValue(const nlohmann::ordered_json &value, const JsonLimits &limits,
                                     std::size_t depthAbove)
{
    const auto depthFailure = [&] {
        return limitFailure("depth", limits.maxDepth,
                            "JSON nests deeper than " + std::to_string(limits.maxDepth) +
                                " levels (depth limit)");
    };
    const auto stringFailure = [&](std::size_t bytes) {
        return limitFailure("stringBytes", limits.maxStringBytes,
                            "JSON string of " + std::to_string(bytes) + " bytes exceeds " +
                                std::to_string(limits.maxStringBytes) +
                                " bytes (string-length limit)");
    };
    if (depthAbove > limits.maxDepth)
        return depthFailure();
    // Most values checked are scalars: no walk for them.
    if (value.is_string() && value.get_ref<const std::string &>().size() > limits.maxStringBytes)
        return stringFailure(value.get_ref<const std::string &>().size());
    if (!value.is_structured())
        return {};
    std::vector<std::pair<const Json *, std::size_t>> pending{{&value, depthAbove}};
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        if (node->is_string()) {
            const std::size_t bytes = node->get_ref<const std::string &>().size();
            if (bytes > limits.maxStringBytes)
                return stringFailure(bytes);
            continue;
        }
        if (!node->is_structured())
            continue;
        const std::size_t level = above + 1;
        if (level > limits.maxDepth)
            return depthFailure();
        if (node->is_object()) {
            if (node->size() > limits.maxObjectKeys)
                return limitFailure("keys", limits.maxObjectKeys,
                                    "JSON object has more than " +
                                        std::to_string(limits.maxObjectKeys) +
                                        " keys (key-count limit)");
            for (const auto &[key, child] : node->get_ref<const Object &>()) {
                if (key.size() > limits.maxStringBytes)
                    return stringFailure(key.size());
                pending.emplace_back(&child, level);
            }
            continue;
        }
        for (const auto &child : *node)
            pending.emplace_back(&child, level);
    }
    return {};
}

Result<void> BoundedJson::checkDepth(const nlohmann::ordered_json &value, std::size_t maxDepth)
{
    if (depth(value, maxDepth) <= maxDepth)
        return {};
    return limitFailure("depth", maxDepth,
                        "JSON nests deeper than " + std::to_string(maxDepth) +
                            " levels (depth limit)");
}

} // namespace zavro
