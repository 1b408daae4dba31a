/*
 * Holds readDocumentText, which goes straight from text to document, against the two-step path of
 * BoundedJson::parse and CrdtDocument::fromJson. Where the direct reader returns a document, both
 * results are turned back into JSON and compared by sameTree, down to the kind of each number. The
 * texts come from a seeded random generator and from handwritten spellings. The last test covers
 * the other outcome, an empty result, which leaves the text to the general reader whether that one
 * would accept or refuse it.
 */
#include "crdt/document/document_text_reader.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

/// The document as the general reader makes it: the tree first, then the document.
std::optional<CrdtDocument> generalRead(std::string_view text, const JsonLimits &limits)
{
    // Failure at either step becomes an empty result; the callers need to know whether the text
    // was taken, not why it was refused.
    auto json = BoundedJson::parse(text, limits);
    if (!json)
        return std::nullopt;
    auto document = CrdtDocument::fromJson(*json);
    if (!document)
        return std::nullopt;
    return std::move(document).value();
}

std::string kindOf(const Json &value)
{
    // Unsigned has to be asked first, because is_number_integer is true for unsigned numbers as
    // well. type_name would call all three kinds just "number".
    if (value.is_number_unsigned())
        return "unsigned number";
    if (value.is_number_integer())
        return "signed number";
    if (value.is_number_float())
        return "real number";
    return value.type_name();
}

/// Equal values of equal kinds: 2, 2u and 2.0 compare equal in nlohmann, and readers downstream
/// tell them apart.
::testing::AssertionResult sameTree(const Json &a, const Json &b, const std::string &at = "$")
{
    // Kinds come before values, so 2 against 2.0 fails here although a != b would find them equal.
    // Below this point both sides are of one kind, and testing a alone for object or array is
    // enough.
    if (kindOf(a) != kindOf(b))
        return ::testing::AssertionFailure() << at << ": " << kindOf(a) << " " << a.dump()
                                             << " against " << kindOf(b) << " " << b.dump();
    if (a.is_object()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << at << ": " << a.dump() << " against " << b.dump();
        // Members are compared by position, so a different key order is a mismatch too. The equal
        // sizes checked above keep j from running past its end. The path grows on the way down, as
        // in $.fields.a, and names the place of the first difference.
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key())
                return ::testing::AssertionFailure()
                       << at << ": key " << i.key() << " against " << j.key();
            if (auto same = sameTree(i.value(), j.value(), at + "." + i.key()); !same)
                return same;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return ::testing::AssertionFailure()
                   << at << ": " << a.dump() << " against " << b.dump();
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto same = sameTree(a[i], b[i], at + "[" + std::to_string(i) + "]"); !same)
                return same;
        return ::testing::AssertionSuccess();
    }
    if (a != b)
        return ::testing::AssertionFailure() << at << ": " << a.dump() << " against " << b.dump();
    return ::testing::AssertionSuccess();
}

/// Both readers take the text and give the same document, tombstones and value kinds included.
::testing::AssertionResult readsAsTheGeneralReader(std::string_view text,
                                                   const JsonLimits &limits = {})
{
    const auto general = generalRead(text, limits);
    // Checked first, so that a test text that is itself malformed is told apart from one the
    // direct reader does not take.
    if (!general)
        return ::testing::AssertionFailure() << "the general reader refuses it";
    const auto direct = readDocumentText(text, limits);
    if (!direct)
        return ::testing::AssertionFailure() << "the direct reader leaves it to the general one";
    return sameTree(direct->toJson(true), general->toJson(true));
}

const char *meta = R"("meta":{"created_at":"1:0:n","updated_at":"2:0:n","owner_id":"u"})";

std::string document(const std::string &members)
{
    // Members come without a leading comma, which is added here; an empty string gives the
    // smallest complete document, with just id, type and meta.
    return std::string(R"({"id":"d","type":"session",)") + meta +
           (members.empty() ? "" : "," + members) + "}";
}

Hlc readerStamp(std::mt19937 &random)
{
    // Braced initializers are evaluated left to right, so the three draws happen in a fixed order.
    return Hlc{std::uniform_int_distribution<std::int64_t>(0, 1'800'000'000'000)(random),
               std::uniform_int_distribution<std::int64_t>(0, 3)(random),
               "node" + std::to_string(random() % 3)};
}

std::string text(std::mt19937 &random)
{
    // Most pieces need care in JSON: quotes, a backslash, control characters that must be escaped,
    // and UTF-8 sequences of two, three and four bytes. Up to two are joined, and the result may
    // be empty.
    static const char *const parts[] = {"a",           "Zoë",   "\"quoted\"", "back\\slash",
                                        "line\nbreak", "tab\t", "\x01",       "€",
                                        "😀",           "",      "title"};
    std::string out;
    // Tested before the decrement: a draw of 2 runs the body twice and 0 not at all. The counter
    // is unsigned and wraps after the last test, so the body must not use it.
    for (auto n = random() % 3; n-- > 0;)
        out += parts[random() % std::size(parts)];
    return out;
}

Json value(std::mt19937 &random, int depth)
{
    // Containers are cases 6 and 7. They can be drawn at depths 0 to 2, while at depth 3 the
    // modulus drops to 6 and leaves scalars, which ends the recursion.
    switch (random() % (depth > 2 ? 6 : 8)) {
    case 0: return text(random);
    case 1: return nullptr;
    case 2: return random() % 2 == 0;
    // From -1000 to 999, stored as signed. nlohmann's parser reads a text such as 5 as unsigned,
    // so a tree read back need not match this one in kind; the tests compare the two readers with
    // each other instead.
    case 3: return static_cast<std::int64_t>(random() % 2000) - 1000;
    // One 32-bit draw fills the upper half and one the lower, so values run up to
    // 18446744073709551615 and many lie beyond the signed range.
    case 4: return static_cast<std::uint64_t>(random()) * 4'294'967'296ull + random();
    // Quarters are exact in binary, and whole ones stay real numbers, since nlohmann writes 1.0
    // and not 1.
    case 5: return 0.25 * static_cast<double>(random() % 100);
    case 6: {
        Json object = Json::object();
        // The suffix keeps the key from being empty. A key drawn twice overwrites its first value,
        // so the object can end up smaller than n.
        for (auto n = random() % 3; n-- > 0;)
            object[text(random) + "k"] = value(random, depth + 1);
        return object;
    }
    default: {
        Json array = Json::array();
        for (auto n = random() % 3; n-- > 0;)
            array.push_back(value(random, depth + 1));
        return array;
    }
    }
}

CrdtDocument randomDocument(std::mt19937 &random, int depth)
{
    CrdtMeta documentMeta{readerStamp(random), readerStamp(random), std::nullopt,
                          text(random),        std::nullopt,        std::nullopt};
    if (random() % 2 == 0)
        documentMeta.entityId = text(random);
    if (random() % 3 == 0) {
        documentMeta.parentDocumentId = text(random);
        documentMeta.parentMap = text(random);
    }
    CrdtDocument doc("doc" + text(random), std::move(documentMeta),
                     depth == 0 ? "session" : "scene");
    for (auto n = random() % 4; n-- > 0;)
        doc.fields.set("f" + text(random), LwwRegister{value(random, 0), readerStamp(random)});
    for (auto n = random() % 3; n-- > 0;) {
        SimpleOrSet set;
        for (auto m = random() % 3; m-- > 0;)
            set.add(text(random), readerStamp(random));
        // Drawn apart from the adds, so a remove may name an element that was never added, and its
        // stamp must survive reading too.
        for (auto m = random() % 2; m-- > 0;)
            set.remove(text(random), readerStamp(random));
        doc.sets.set("s" + text(random), std::move(set));
    }
    for (auto n = random() % 3; n-- > 0;)
        doc.flags.set("g" + text(random), LwwFlag{random() % 2 == 0, readerStamp(random)});
    for (auto n = random() % 2; n-- > 0;) {
        AddOnlySet set;
        for (auto m = random() % 3; m-- > 0;) {
            auto element = value(random, 0);
            // Reading an add-only set refuses null elements, so a null left here would make the
            // general reader reject the whole document.
            if (element.is_null())
                element = "x";
            set.add("i" + text(random), JsonValue(element), readerStamp(random));
        }
        doc.addSets.set("a" + text(random), std::move(set));
    }
    // Documents at depths 0 and 1 may hold children, which gives at most three generations.
    if (depth < 2) {
        for (auto n = random() % 2; n-- > 0;) {
            AddRemoveMap map;
            for (auto m = random() % 3; m-- > 0;) {
                const auto key = "c" + text(random);
                // A third of the draws record a remove with no put beside it, which can leave an
                // entry that has a tombstone and no child.
                if (random() % 3 == 0) {
                    map.remove(key, readerStamp(random));
                } else {
                    auto child = randomDocument(random, depth + 1);
                    // A key can be drawn twice in one map. With the key as id and "scene" as type,
                    // both children then have the same identity.
                    child.id = key;
                    (void)map.put(key, std::move(child), readerStamp(random));
                    // The remove has a random stamp of its own, older or newer than that of the
                    // put, so the child may end up present or removed.
                    if (random() % 2 == 0)
                        map.remove(key, readerStamp(random));
                }
            }
            doc.maps.set("m" + text(random), std::move(map));
        }
    }
    return doc;
}

} // namespace

TEST(DocumentTextReader, ReadsWhatTheStoreWritesAsTheGeneralReaderDoes)
{
    // The fixed seed repeats the same documents on each run of a build, so a failure can be
    // reproduced. Another standard library may draw others, as the results of its distributions
    // are not prescribed.
    std::mt19937 random(20240317);
    for (int i = 0; i < 150; ++i) {
        const auto doc = randomDocument(random, 0);
        // Both written forms are read, with removed entries and without them, which makes 300
        // texts.
        for (const bool tombstones : {true, false}) {
            const auto written = doc.toJsonText(tombstones);
            SCOPED_TRACE(written);
            ASSERT_TRUE(readsAsTheGeneralReader(written));
        }
    }
}

TEST(DocumentTextReader, ReadsOtherSpellingsOfTheSameDocumentAsTheGeneralReaderDoes)
{
    const std::string cases[] = {
        // Whitespace between tokens, members in another order, absent and null containers.
        " \n{ \"type\" : \"session\" ,\t\"meta\":{\"owner_id\":\"u\",\"updated_at\":\"2:0:n\","
        "\"created_at\":\"1:0:n\"}, \"id\":\"d\", \"fields\": null , \"sets\":{} }\r\n",
        // Optional metadata as null and as text.
        R"({"id":"d","type":"scene","meta":{"created_at":"1:0:n","updated_at":"2:0:n","owner_id":"",)"
        R"("entity_id":null,"parent_document_id":"p","parent_map":"scenes"}})",
        // Escapes of every kind, in keys and values, a surrogate pair and an escaped NUL.
        document(R"("fields":{"t\u00e9\"x\\\/":{"value":"a\b\f\n\r\t\u20AC\ud83d\ude00\u0000z",)"
                 R"("hlc":"3:0:n"}})"),
        // Numbers of both kinds, the edges of the short form, and those it hands on.
        document(R"("fields":{"a":{"value":0,"hlc":"3:0:n"},"b":{"value":-0,"hlc":"3:0:n"},)"
                 R"("c":{"value":999999999999999999,"hlc":"3:0:n"},)"
                 R"("d":{"value":-999999999999999999,"hlc":"3:0:n"},)"
                 R"("e":{"value":18446744073709551615,"hlc":"3:0:n"},)"
                 R"("f":{"value":-9223372036854775808,"hlc":"3:0:n"},)"
                 R"("g":{"value":1.5e3,"hlc":"3:0:n"},"h":{"value":-0.0,"hlc":"3:0:n"}})"),
        // A register without a value, nested values holding repeated keys, an empty text key.
        document(
            R"("fields":{"":{"hlc":"3:0:n"},"o":{"hlc":"3:0:n","value":{"k":1,"k":[2,{"x":"}"}]}}})"),
        // Set stamps, a null adds list, add-only elements of every kind.
        document(
            R"("sets":{"tags":{"adds":null,"removes":{"t1":"4:0:n"}}},)"
            R"("add_sets":{"drawings":{"i1":{"hlc":"5:0:n","value":[1,"2"]},"i2":{"value":false,"hlc":"5:1:n"}}})"),
        // A tombstone-only child entry and a child with its own maps.
        document(R"("maps":{"scenes":{"k1":{"deleted":{"hlc":"6:0:n","value":true}},)"
                 R"("k2":{"value":{"id":"k2","type":"scene","meta":{"created_at":"1:0:n",)"
                 R"("updated_at":"1:0:n","owner_id":""},"maps":{"x":{}}},)"
                 R"("deleted":{"value":false,"hlc":"6:1:n"}}}})"),
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(readsAsTheGeneralReader(c));
    }
}

TEST(DocumentTextReader, LeavesEveryTextItDoesNotTakeExactlyToTheGeneralReader)
{
    JsonLimits shallow;
    // The value [[1]] of a register opens levels 4 and 5, below the root, "fields" and the
    // register, so its inner array is one too deep.
    shallow.maxDepth = 4;
    JsonLimits narrow;
    // id, type and meta already use up the three keys, so the two empty containers make five.
    narrow.maxObjectKeys = 3;
    JsonLimits shortTexts;
    // Has to stay above 10, the length of "created_at" and "updated_at", or the keys of meta would
    // trip the limit before the 17-byte id does.
    shortTexts.maxStringBytes = 12;
    JsonLimits small;
    small.maxBytes = 4096;
    struct Case
    {
        const char *name;
        std::string text;
        JsonLimits limits;
    };
    const Case cases[] = {
        // The general reader reads these, by rules of its own.
        {"a key given twice",
         document(R"("fields":{"a":{"value":1,"hlc":"3:0:n"},"a":{"value":2,"hlc":"3:0:n"}})"),
         {}},
        {"a member given twice",
         R"({"id":"d","id":"e","type":"session",)" + std::string(meta) + "}",
         {}},
        {"an unknown member", document(R"("extra":1)"), {}},
        {"an unknown member of a register",
         document(R"("fields":{"a":{"value":1,"hlc":"3:0:n","x":0}})"),
         {}},
        {"a child value that is no object",
         document(R"("maps":{"m":{"k":{"value":"x","deleted":{"value":false,"hlc":"1:0:n"}}}})"),
         {}},
        {"a byte order mark", "\xEF\xBB\xBF" + document(""), {}},
        // The general reader refuses these, and names why.
        {"no meta", R"({"id":"d","type":"session"})", {}},
        {"a stamp that does not parse", document(R"("fields":{"a":{"value":1,"hlc":"x"}})"), {}},
        {"a flag without a boolean", document(R"("flags":{"a":{"value":1,"hlc":"3:0:n"}})"), {}},
        {"an add-only element of null",
         document(R"("add_sets":{"s":{"i":{"value":null,"hlc":"3:0:n"}}})"),
         {}},
        {"a child entry without its flag", document(R"("maps":{"m":{"k":{"value":null}}})"), {}},
        {"a child without an id",
         document(R"("maps":{"m":{"k":{"value":{},"deleted":{"value":false,"hlc":"1:0:n"}}}})"),
         {}},
        {"text after the document", document("") + "x", {}},
        {"an unterminated text", R"({"id":"d)", {}},
        {"an unknown escape", document(R"("fields":{"a":{"value":"\q","hlc":"3:0:n"}})"), {}},
        {"a lone low surrogate",
         document(R"("fields":{"a":{"value":"\udc00","hlc":"3:0:n"}})"),
         {}},
        {"a high surrogate alone",
         document(R"("fields":{"a":{"value":"\ud800x","hlc":"3:0:n"}})"),
         {}},
        {"invalid UTF-8",
         document("\"fields\":{\"a\":{\"value\":\"Zo\xeb\",\"hlc\":\"3:0:n\"}}"),
         {}},
        {"an overlong UTF-8 form",
         document("\"fields\":{\"a\":{\"value\":\"\xc0\xaf\",\"hlc\":\"3:0:n\"}}"),
         {}},
        {"a control character",
         document("\"fields\":{\"a\":{\"value\":\"a\tb\",\"hlc\":\"3:0:n\"}}"),
         {}},
        {"a leading zero", document(R"("fields":{"a":{"value":012,"hlc":"3:0:n"}})"), {}},
        {"an integer past 64 bits",
         document(R"("fields":{"a":{"value":123456789012345678901,"hlc":"3:0:n"}})"),
         {}},
        {"a nested value left open",
         std::string(R"({"id":"d","type":"session",)") + meta +
             R"(,"fields":{"a":{"value":[1,{"x":"]"})",
         {}},
        // The limits of the text, as the general reader counts them.
        {"nesting past the depth limit",
         document(R"("fields":{"a":{"value":[[1]],"hlc":"3:0:n"}})"), shallow},
        {"more keys than the limit", document(R"("sets":{},"flags":{})"), narrow},
        {"a text past the length limit",
         R"({"id":"longer than eight","type":"s",)" + std::string(meta) + "}", shortTexts},
        {"a text past the size limit",
         document(std::string(R"("fields":{"a":{"value":")") + std::string(5000, 'x') +
                  R"(","hlc":"3:0:n"}})"),
         small},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result carries no reason, so a text the general reader accepts and one it
        // refuses look alike here. A case that begins to return a document needs a check that both
        // readers agree on it.
        EXPECT_FALSE(readDocumentText(c.text, c.limits).has_value());
    }
}
