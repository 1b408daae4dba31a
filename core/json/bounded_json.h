#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace zavro {

/// What one JSON text may cost to read. Every value is checked while the text is parsed, before
/// the next byte is read, so no input spends more than its limits allow in time, memory or stack.
struct JsonLimits
{
    /// Nesting of arrays and objects; a scalar is 0 deep and `[]` 1. Every walk over a parsed
    /// value (copy, compare, dump, the canonical sort, the document readers) recurses once per
    /// level, so this bounds their stack use; no document we write nests past about 10.
    static constexpr std::size_t defaultMaxDepth = 256;
    std::size_t maxDepth = defaultMaxDepth;
    /// The whole text in bytes. A stored row or a single peer answer stays far below 16 MiB, and
    /// the parsed tree takes several times its text in memory.
    std::size_t maxBytes = std::size_t{16} << 20;
    /// One string or key in bytes (after unescaping). Ids, stamps and user texts are short; 1 MiB
    /// leaves room for a long note while an id the size of the whole input is refused.
    std::size_t maxStringBytes = std::size_t{1} << 20;
    /// Members of one object. The widest maps we keep (a session's scenes, a set's elements) stay
    /// far below this; wider objects only cost the readers downstream.
    std::size_t maxObjectKeys = 100'000;

    /// A whole document's state, as a snapshot baseline entry brings it and as it is stored: one
    /// document may carry a whole session's maps, so it may be larger and wider than a row;
    /// strings keep the common bound.
    static JsonLimits documentState();

    bool operator==(const JsonLimits &) const = default;
};

/// The one reader for JSON from outside the process or from storage: the wire, snapshots, stored
/// rows and settings. Stateless and thread-safe.
class BoundedJson
{
public:
    /// Parses `text` within `limits`. A breach, a syntax error, invalid UTF-8 or an integer past
    /// 64 bits (signed below zero, unsigned above) is a Decoding failure whose message names the
    /// limit or the fault; nothing throws. Integers stay exact: only a number written with a
    /// fraction or an exponent becomes a real. A key given twice keeps its first position and its
    /// last value. Object keys are looked up through a hash index while parsing, so wide objects
    /// parse in linear time.
    static Result<nlohmann::ordered_json> parse(std::string_view text,
                                                const JsonLimits &limits = {});

    /// `parse` for a body that has a name: a failure's message starts with `what` ("roster slots
    /// answer") and its details name it as "jsonBody", so a refusal says which body broke which
    /// limit.
    static Result<nlohmann::ordered_json> parseAs(std::string_view what, std::string_view text,
                                                  const JsonLimits &limits = {});

    /// The text of `value`, with any invalid UTF-8 in its strings replaced by U+FFFD instead of
    /// throwing: for values holding text from a peer, a file or the database.
    static std::string dump(const nlohmann::ordered_json &value, int indent = -1);

    /// Fails, as `parse` would, when `value` breaks a limit other than the size of its text: its
    /// nesting (counted from `depthAbove`, the levels that enclose it where it is written), a
    /// string or key longer than `maxStringBytes`, an object wider than `maxObjectKeys`. For
    /// values built in memory that are about to be written where `parse` reads them back; it
    /// walks without recursion, so it is safe on any nesting, and stops at the first breach.
    static Result<void> checkValue(const nlohmann::ordered_json &value, const JsonLimits &limits,
                                   std::size_t depthAbove = 0);

    /// Fails when `value` nests deeper than `maxDepth`, measured without recursion: for values
    /// that were built in memory rather than read through `parse`.
    static Result<void> checkDepth(const nlohmann::ordered_json &value, std::size_t maxDepth);
    /// The nesting depth of `value` (a scalar is 0), counted without recursion; stops counting
    /// once it passes `stopAt`.
    static std::size_t depth(const nlohmann::ordered_json &value, std::size_t stopAt);
};

} // namespace zavro
