/*
 * Parses the stored JSON text of a document directly into its containers in a single forward pass,
 * without a JSON tree for the document's own structure. Small read methods share one position in
 * the text and consume a token, a text or a whole object; the object reader calls back for the
 * value of each key, and child documents recurse through it. Nested values and unusual numbers are
 * cut out and given to the bounded JSON parser. A false result travels up to the entry function,
 * which then returns no document at all. Position, depth and the scratch buffer are not restored
 * on failure, so a reader serves one attempt.
 */
#include "crdt/document/document_text_reader.h"

#include "core/format/ascii.h"
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Up to 18 digits fit both 64-bit kinds; longer integers go to the general reader, which knows
// where each kind ends.
constexpr std::size_t plainIntegerDigits = 18;

/// The length of the UTF-8 sequence at `at` (its lead byte at or above 0x80), or 0 when it is not
/// one the JSON reader accepts: no overlong forms, no surrogates, nothing past U+10FFFF.
std::size_t utf8Length(const char *at, const char *end)
{
    // Past the end this yields 0, which lies outside every range tested below, so a sequence cut
    // off by the end of the text is refused without reading beyond it.
    const auto byte = [&](std::size_t i) {
        return at + i < end ? static_cast<unsigned char>(at[i]) : 0u;
    };
    const auto inRange = [&](std::size_t i, unsigned low, unsigned high) {
        return byte(i) >= low && byte(i) <= high;
    };
    const unsigned lead = byte(0);
    // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which take one
    // byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return inRange(1, 0x80, 0xBF) ? 2 : 0;
    // A second byte below 0xA0 would encode a value under 0x800, which fits in two bytes.
    if (lead == 0xE0)
        return inRange(1, 0xA0, 0xBF) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return inRange(1, 0x80, 0xBF) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    // A second byte of 0xA0 or more would land in the surrogate range, which starts at U+D800.
    if (lead == 0xED)
        return inRange(1, 0x80, 0x9F) && inRange(2, 0x80, 0xBF) ? 3 : 0;
    // A second byte below 0x90 would encode a value under 0x10000, which fits in three bytes.
    if (lead == 0xF0)
        return inRange(1, 0x90, 0xBF) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return inRange(1, 0x80, 0xBF) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    // The largest accepted sequence is F4 8F BF BF, which is U+10FFFF.
    if (lead == 0xF4)
        return inRange(1, 0x80, 0x8F) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
    // Stray continuation bytes, 0xC0, 0xC1 and leads from 0xF5 on end here.
    return 0;
}

// Expects a code point that is neither a surrogate nor above U+10FFFF; the escape reader rules
// both out before calling. U+20AC takes the three-byte branch: 0x20AC >> 12 is 2, giving E2, and
// the next two groups of six bits give 82 and AC.
void appendUtf8(std::string &out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

/// One pass over the text. Every read answers false when the text leaves what this reader takes;
/// the whole read then gives up, and nothing it built is used.
class DocumentTextReader
{
public:
    // Text and limits are not copied, so both must outlive the reader.
    DocumentTextReader(std::string_view text, const JsonLimits &limits)
        : m_at(text.data()), m_end(text.data() + text.size()), m_limits(limits),
          // The general reader refuses a document nested past this even when the text's limit is
          // wider.
          m_maxDepth(std::min(limits.maxDepth, maxJsonDepth))
    {}

    std::optional<CrdtDocument> read()
    {
        CrdtDocument document;
        if (!readDocument(document))
            return std::nullopt;
        // Only white space may follow the document; a second value or stray text refuses the whole
        // input.
        skipSpace();
        if (m_at != m_end)
            return std::nullopt;
        return document;
    }

private:
    // The members of the fixed-key objects, each allowed once.
    enum Member : unsigned {
        Id = 1u << 0,
        Type = 1u << 1,
        Meta = 1u << 2,
        Fields = 1u << 3,
        Sets = 1u << 4,
        Flags = 1u << 5,
        Maps = 1u << 6,
        AddSets = 1u << 7,
    };

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    /// The next token's first byte, or NUL at the end (a NUL never starts a token either).
    char peek()
    {
        skipSpace();
        return m_at == m_end ? '\0' : *m_at;
    }
    // White space before the token is consumed even when the token does not match, which is
    // harmless because it carries no meaning there.
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Matches at the exact position, without skipping white space. It does not look at the byte
    // after the word: in "nullx" the word is taken, and the caller's search for a comma or bracket
    // then fails on the x.
    bool takeWord(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() ||
            std::string_view(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }
    bool takeNull() { return peek() == 'n' && takeWord("null"); }

    /// Reads an object, handing each member's key to `member`, which reads the member's value.
    template <typename ReadMember> bool readObject(ReadMember &&member)
    {
        // The depth counts the objects currently open, so with a limit of 2 a third nested object
        // is refused before its bracket is consumed. This also bounds the recursion through child
        // documents.
        if (peek() != '{' || m_depth >= m_maxDepth)
            return false;
        ++m_at;
        // Lowered again only on success; after a failure the count no longer matters, since the
        // whole read is abandoned.
        ++m_depth;
        if (!take('}')) {
            std::size_t members = 0;
            do {
                // Tested before the key is read, so exactly the maximum is allowed: with a limit
                // of 2 the counts 0 and 1 pass and the third member fails.
                if (members++ >= m_limits.maxObjectKeys)
                    return false;
                std::string_view key;
                // The key is a view that the next text may overwrite, so a callback that needs it
                // after reading the value must copy it first. Since a key is demanded after every
                // comma, a trailing comma is refused.
                if (!readString(key) || !take(':') || !member(key))
                    return false;
            } while (take(','));
            if (!take('}'))
                return false;
        }
        --m_depth;
        return true;
    }

    /// A text, unescaped: a view into the input, or into the scratch buffer when it holds escapes.
    /// The view lasts until the next text is read.
    bool readString(std::string_view &out)
    {
        if (peek() != '"')
            return false;
        const char *start = ++m_at;
        while (m_at != m_end) {
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                // Without escapes the text stands in the input as it is, so nothing is copied.
                out = std::string_view(start, static_cast<std::size_t>(m_at - start));
                ++m_at;
                return out.size() <= m_limits.maxStringBytes;
            }
            // The position stays on the backslash, and the bytes since the opening quote are
            // handed over as the part already read.
            if (byte == '\\')
                return readEscapedString(start, out);
            // Raw control characters are not allowed inside a JSON text; they must be escaped.
            if (byte < 0x20)
                return false;
            if (byte < 0x80) {
                ++m_at;
                continue;
            }
            const std::size_t length = utf8Length(m_at, m_end);
            if (length == 0)
                return false;
            // The whole sequence is stepped over at once, so its continuation bytes are never
            // taken for lead bytes.
            m_at += length;
        }
        return false;
    }
    bool readEscapedString(const char *start, std::string_view &out)
    {
        // Replaces whatever an earlier escaped text left in the buffer, which ends the life of the
        // view handed out for it. The copied bytes were already validated by the caller.
        m_scratch.assign(start, m_at);
        while (m_at != m_end) {
            const auto byte = static_cast<unsigned char>(*m_at);
            if (byte == '"') {
                ++m_at;
                out = m_scratch;
                return out.size() <= m_limits.maxStringBytes;
            }
            if (byte == '\\') {
                if (!readEscape())
                    return false;
                continue;
            }
            if (byte < 0x20)
                return false;
            const std::size_t length = byte < 0x80 ? 1 : utf8Length(m_at, m_end);
            if (length == 0)
                return false;
            // Checked bytes are copied unchanged, a multi-byte sequence as one piece.
            m_scratch.append(m_at, length);
            m_at += length;
        }
        return false;
    }
    bool readEscape()
    {
        // Entered with the position on the backslash, which is skipped here.
        ++m_at;
        if (m_at == m_end)
            return false;
        const char c = *m_at++;
        switch (c) {
        case '"':
        case '\\':
        case '/': m_scratch.push_back(c); return true;
        case 'b': m_scratch.push_back('\b'); return true;
        case 'f': m_scratch.push_back('\f'); return true;
        case 'n': m_scratch.push_back('\n'); return true;
        case 'r': m_scratch.push_back('\r'); return true;
        case 't': m_scratch.push_back('\t'); return true;
        case 'u': break;
        default: return false;
        }
        // Must start at zero, because the hex reader shifts its digits into the value it is given.
        std::uint32_t unit = 0;
        if (!readHex(unit))
            return false;
        // A low surrogate is valid only as the second half of a pair, which is consumed below.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate stands only before a low one.
            std::uint32_t low = 0;
            // The second escape must follow directly, and the word match skips no white space that
            // would belong to the text.
            if (!takeWord("\\u") || !readHex(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits. D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(m_scratch, unit);
        return true;
    }
    bool readHex(std::uint32_t &out)
    {
        // Checked once for all four digits, so the loop needs no end test.
        if (m_end - m_at < 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            // Each digit moves the earlier ones up by four bits: "00e9" passes through 0, 0 and
            // 0xE and ends as 0xE9.
            out <<= 4;
            if (isAsciiDigit(c))
                out |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool readText(std::string &out)
    {
        std::string_view text;
        if (!readString(text))
            return false;
        // The copy is needed because the view ends with the next text read.
        out.assign(text);
        return true;
    }
    bool readOptionalText(std::optional<std::string> &out)
    {
        // An explicit null and a missing member both leave the value absent.
        if (takeNull()) {
            out.reset();
            return true;
        }
        return readText(out.emplace());
    }
    bool readHlc(Hlc &out)
    {
        std::string_view text;
        if (!readString(text))
            return false;
        // The stamp's own parser judges the text; one it refuses fails the whole document.
        auto parsed = Hlc::parse(text);
        if (!parsed)
            return false;
        out = std::move(parsed).value();
        return true;
    }
    bool readBool(bool &out)
    {
        // White space is skipped by this look ahead, so the word match starts on the first letter.
        const char c = peek();
        if (c == 't' && takeWord("true")) {
            out = true;
            return true;
        }
        if (c == 'f' && takeWord("false")) {
            out = false;
            return true;
        }
        return false;
    }

    /// Any JSON value, of the kind the general reader gives it.
    bool readValue(Json &out)
    {
        const char c = peek();
        if (c == '"') {
            std::string_view text;
            if (!readString(text))
                return false;
            out = std::string(text);
            return true;
        }
        if (c == 'n') {
            out = nullptr;
            // The value is set before the word is checked; a misspelt word returns false and the
            // value is discarded.
            return takeWord("null");
        }
        if (c == 't' || c == 'f') {
            bool value = false;
            if (!readBool(value))
                return false;
            out = value;
            return true;
        }
        // A failed attempt leaves the position on the number's first character, so the next test
        // sees the same number and passes it to the general reader.
        if ((c == '-' || isAsciiDigit(c)) && readPlainInteger(out))
            return true;
        if (c == '-' || isAsciiDigit(c) || c == '{' || c == '[')
            return readThroughGeneralReader(out);
        return false;
    }
    /// An integer without fraction or exponent and short enough to fit: a non-negative one is
    /// unsigned, as the general reader makes it. Anything else leaves the position as it was.
    bool readPlainInteger(Json &out)
    {
        const char *at = m_at;
        const bool negative = *at == '-';
        if (negative)
            ++at;
        const char *digits = at;
        while (at != m_end && isAsciiDigit(*at))
            ++at;
        const auto count = static_cast<std::size_t>(at - digits);
        // Refuses a lone minus, numbers too long for this path and leading zeros such as 007,
        // while a single 0 is taken.
        if (count == 0 || count > plainIntegerDigits || (count > 1 && *digits == '0'))
            return false;
        // Without this test 1.5 would be read as 1 and the rest left behind as a stray token.
        if (at != m_end && (*at == '.' || *at == 'e' || *at == 'E'))
            return false;
        std::uint64_t magnitude = 0;
        // Cannot overflow: 18 digits reach at most 999999999999999999, below the signed 64-bit
        // maximum, so the negation below is in range as well.
        std::from_chars(digits, at, magnitude);
        // The sign decides the kind, so -0 becomes a signed zero.
        if (negative)
            out = -static_cast<std::int64_t>(magnitude);
        else
            out = magnitude;
        m_at = at;
        return true;
    }
    /// A nested value or an unusual number, read by the general reader with the depth left.
    bool readThroughGeneralReader(Json &out)
    {
        const char *start = m_at;
        if (!skipValue())
            return false;
        JsonLimits limits = m_limits;
        // Subtracting cannot wrap, because objects open only while the depth is below the maximum.
        // The value of a root's register is read with three objects open, so a maximum of 10
        // leaves it 7 levels.
        limits.maxDepth = m_maxDepth - m_depth;
        auto parsed = BoundedJson::parse(
            std::string_view(start, static_cast<std::size_t>(m_at - start)), limits);
        if (!parsed)
            return false;
        out = std::move(parsed).value();
        return true;
    }
    /// Moves past a number, or past an object or array up to its matching bracket, without
    /// recursion: only the general reader's verdict on that span counts.
    bool skipValue()
    {
        // Relies on the caller having seen a first character, so there is one to look at.
        if (*m_at != '{' && *m_at != '[') {
            // Takes the whole run of number characters, well formed or not; something like 1-2
            // goes to the parser in one piece and is refused there.
            while (m_at != m_end && (isAsciiDigit(*m_at) || *m_at == '-' || *m_at == '+' ||
                                     *m_at == '.' || *m_at == 'e' || *m_at == 'E'))
                ++m_at;
            return true;
        }
        // Both bracket kinds share one count, so "[}" also ends a span, and the parser then
        // rejects it. For {"a":[1]} the count goes 1, 2, 1, 0 and the span ends at the last brace.
        std::size_t open = 0;
        while (m_at != m_end) {
            const char c = *m_at++;
            if (c == '"') {
                // Texts are stepped over, so brackets inside them do not change the count.
                while (m_at != m_end && *m_at != '"') {
                    // Skipping the character after a backslash keeps an escaped quote from ending
                    // the text early.
                    if (*m_at == '\\' && m_at + 1 != m_end)
                        ++m_at;
                    ++m_at;
                }
                if (m_at == m_end)
                    return false;
                ++m_at;
            } else if (c == '{' || c == '[') {
                ++open;
            } else if ((c == '}' || c == ']') && --open == 0) {
                return true;
            }
        }
        return false;
    }

    /// A container of the document: null is empty, else an object whose members `read` reads.
    template <typename V, typename Read>
    bool readContainer(InsertionOrderedMap<V> &map, Read &&read)
    {
        if (takeNull())
            return true;
        return readObject([&](std::string_view key) {
            // Copied before the value is read, since reading it can overwrite the buffer behind
            // the key.
            std::string name(key);
            V value;
            if (!read(value))
                return false;
            // A name already present does not make the map grow, so a repeated key is noticed by
            // the unchanged size and fails the read. With two entries named "a", the size is 1
            // before and after the second.
            const std::size_t before = map.size();
            map.set(std::move(name), std::move(value));
            return map.size() > before;
        });
    }

    bool readRegister(LwwRegister &out)
    {
        // Bit 1 marks the value and bit 2 the stamp. They may come in either order; a repeated or
        // unknown member falls through to false.
        unsigned seen = 0;
        Json value;
        const bool read = readObject([&](std::string_view key) {
            if (key == "value" && !(seen & 1u)) {
                seen |= 1u;
                return readValue(value);
            }
            if (key == "hlc" && !(seen & 2u)) {
                seen |= 2u;
                return readHlc(out.hlc);
            }
            return false;
        });
        // Only the stamp is required. A register without a value member keeps the null that the
        // variable starts with.
        if (!read || !(seen & 2u))
            return false;
        out.value = JsonValue(std::move(value));
        return true;
    }
    bool readFlag(LwwFlag &out)
    {
        unsigned seen = 0;
        const bool read = readObject([&](std::string_view key) {
            if (key == "value" && !(seen & 1u)) {
                seen |= 1u;
                return readBool(out.value);
            }
            if (key == "hlc" && !(seen & 2u)) {
                seen |= 2u;
                return readHlc(out.hlc);
            }
            return false;
        });
        // 3 is both bits together, so a flag needs its value as well as its stamp.
        return read && seen == 3u;
    }
    bool readStamps(InsertionOrderedMap<Hlc> &out)
    {
        // Going through the container reader means null stands for no stamps, and an element
        // listed twice is refused.
        return readContainer(out, [&](Hlc &hlc) { return readHlc(hlc); });
    }
    bool readOrSet(SimpleOrSet &out)
    {
        // Neither bit is required at the end: a missing "adds" or "removes" simply leaves that map
        // empty.
        unsigned seen = 0;
        InsertionOrderedMap<Hlc> adds;
        InsertionOrderedMap<Hlc> removes;
        const bool read = readObject([&](std::string_view key) {
            if (key == "adds" && !(seen & 1u)) {
                seen |= 1u;
                return readStamps(adds);
            }
            if (key == "removes" && !(seen & 2u)) {
                seen |= 2u;
                return readStamps(removes);
            }
            return false;
        });
        if (!read)
            return false;
        out = SimpleOrSet(std::move(adds), std::move(removes));
        return true;
    }
    bool readAddOnlySet(AddOnlySet &out)
    {
        InsertionOrderedMap<AddOnlySetEntry> entries;
        // Read as a plain object, so null in place of the whole set is refused, unlike null in
        // place of a stamp map or a top-level container.
        const bool read = readObject([&](std::string_view key) {
            std::string id(key);
            unsigned seen = 0;
            Json element;
            AddOnlySetEntry entry;
            const bool entryRead = readObject([&](std::string_view member) {
                if (member == "value" && !(seen & 1u)) {
                    seen |= 1u;
                    return readValue(element);
                }
                if (member == "hlc" && !(seen & 2u)) {
                    seen |= 2u;
                    return readHlc(entry.hlc);
                }
                return false;
            });
            // Both members must be there, and the element may not be null, which a register's
            // value may be.
            if (!entryRead || seen != 3u || element.is_null())
                return false;
            entry.element = JsonValue(std::move(element));
            const std::size_t before = entries.size();
            entries.set(std::move(id), std::move(entry));
            return entries.size() > before;
        });
        if (!read)
            return false;
        out = AddOnlySet(std::move(entries));
        return true;
    }
    bool readChildMap(AddRemoveMap &out)
    {
        InsertionOrderedMap<AddRemoveMapEntry> entries;
        const bool read = readObject([&](std::string_view key) {
            std::string name(key);
            unsigned seen = 0;
            AddRemoveMapEntry entry;
            const bool entryRead = readObject([&](std::string_view member) {
                if (member == "value" && !(seen & 1u)) {
                    seen |= 1u;
                    // Null leaves the entry without a child document, as does a missing "value"
                    // member.
                    if (takeNull())
                        return true;
                    auto child = std::make_shared<CrdtDocument>();
                    // Recurses with the same position and depth count. A child's object sits four
                    // levels below its parent's object, so each generation uses up four levels of
                    // the maximum.
                    if (!readDocument(*child))
                        return false;
                    // Attached only once the child has been read completely.
                    entry.document = std::move(child);
                    return true;
                }
                if (member == "deleted" && !(seen & 2u)) {
                    seen |= 2u;
                    return readFlag(entry.deleted);
                }
                return false;
            });
            // The deletion flag is required for an entry with a child and for one without.
            if (!entryRead || !(seen & 2u))
                return false;
            const std::size_t before = entries.size();
            entries.set(std::move(name), std::move(entry));
            return entries.size() > before;
        });
        if (!read)
            return false;
        out = AddRemoveMap(std::move(entries));
        return true;
    }
    bool readMeta(CrdtMeta &out)
    {
        enum : unsigned {
            Created = 1u << 0,
            Updated = 1u << 1,
            Owner = 1u << 2,
            Entity = 1u << 3,
            Parent = 1u << 4,
            ParentMap = 1u << 5,
        };
        unsigned seen = 0;
        // Marks a member as seen and answers false on its second appearance. It stands left of &&
        // in each branch, so a repeated member is refused before its value is read.
        const auto once = [&](unsigned member) {
            if (seen & member)
                return false;
            seen |= member;
            return true;
        };
        const bool read = readObject([&](std::string_view key) {
            if (key == "created_at")
                return once(Created) && readHlc(out.createdAt);
            if (key == "updated_at")
                return once(Updated) && readHlc(out.updatedAt);
            if (key == "owner_id")
                return once(Owner) && readText(out.ownerId);
            if (key == "entity_id")
                return once(Entity) && readOptionalText(out.entityId);
            if (key == "parent_document_id")
                return once(Parent) && readOptionalText(out.parentDocumentId);
            if (key == "parent_map")
                return once(ParentMap) && readOptionalText(out.parentMap);
            return false;
        });
        // The entity and the two parent members may be missing, which leaves them absent just as
        // null does.
        const unsigned required = Created | Updated | Owner;
        return read && (seen & required) == required;
    }

    bool readDocument(CrdtDocument &out)
    {
        unsigned seen = 0;
        const auto once = [&](unsigned member) {
            if (seen & member)
                return false;
            seen |= member;
            return true;
        };
        // Members may come in any order, but an unknown one ends the read, because skipping it
        // would silently drop data.
        const bool read = readObject([&](std::string_view key) {
            if (key == "id")
                return once(Id) && readText(out.id);
            if (key == "type")
                return once(Type) && readText(out.type);
            if (key == "meta")
                return once(Meta) && readMeta(out.meta);
            if (key == "fields")
                return once(Fields) &&
                       readContainer(out.fields, [&](LwwRegister &v) { return readRegister(v); });
            if (key == "sets")
                return once(Sets) &&
                       readContainer(out.sets, [&](SimpleOrSet &v) { return readOrSet(v); });
            if (key == "flags")
                return once(Flags) &&
                       readContainer(out.flags, [&](LwwFlag &v) { return readFlag(v); });
            if (key == "maps")
                return once(Maps) &&
                       readContainer(out.maps, [&](AddRemoveMap &v) { return readChildMap(v); });
            if (key == "add_sets")
                return once(AddSets) &&
                       readContainer(out.addSets, [&](AddOnlySet &v) { return readAddOnlySet(v); });
            return false;
        });
        // Containers are not required; one that is missing stays empty, as it does for null.
        const unsigned required = Id | Type | Meta;
        return read && (seen & required) == required;
    }

    // The next unread byte; every read method moves it forward.
    const char *m_at;
    const char *m_end;
    const JsonLimits &m_limits;
    const std::size_t m_maxDepth;
    // The number of objects now open, child documents included. Brackets inside values given to
    // the general reader are not counted here.
    std::size_t m_depth = 0;
    // One buffer for all escaped texts, which is why a view into it lasts only until another text
    // is read.
    std::string m_scratch;
};

} // namespace

// An empty result means only that this reader does not take the text, not that the text is invalid
// JSON: an unknown member or a repeated key gives the same answer as a syntax error, and no reason
// is reported.
std::optional<CrdtDocument> readDocumentText(std::string_view text, const JsonLimits &limits)
{
    // The size is checked before a single byte is parsed; a text of exactly the maximum is read.
    if (text.size() > limits.maxBytes)
        return std::nullopt;
    return DocumentTextReader(text, limits).read();
}

} // namespace zavro
