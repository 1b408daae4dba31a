/*
 * Builds documents that sit at or just past a boundary and compares two verdicts on them:
 * checkDocumentLimits on the document in memory, and BoundedJson::parse followed by
 * CrdtDocument::fromJson on its written text. The helpers put a JSON value into a register, an
 * add-only set or a chain of child maps, so the same nesting can start at different levels. A
 * second test hands the check values far deeper or wider than the limits and tries
 * checkDocumentTextSize at its edge.
 */
#include "crdt/document/document_limits.h"

#include "crdt/document/crdt_document.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

Hlc limitsHlc(std::int64_t millis)
{
    return Hlc{millis, 0, "n1"};
}

CrdtDocument doc(const std::string &id)
{
    return CrdtDocument(
        id, CrdtMeta{limitsHlc(1), limitsHlc(1), "e1", "u1", std::nullopt, std::nullopt},
        "session");
}

/// Arrays nested `depth` deep, built without recursion and without copies.
Json nestedArrays(std::size_t depth)
{
    // Depth 1 is the empty array and each round wraps it once more, so 3 gives [[[]]]; 0 also
    // gives []. The moves matter, because copying a deeply nested nlohmann value recurses.
    Json value = Json::array();
    for (std::size_t i = 1; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

CrdtDocument withValue(CrdtDocument d, Json value)
{
    d.fields.set("v", LwwRegister{JsonValue(std::move(value)), limitsHlc(2)});
    return d;
}

/// `levels` child documents, each in a child map of the one above, the last holding `value`.
CrdtDocument withChildren(std::size_t levels, Json value)
{
    // Built from the innermost document outwards, since put takes a finished child. With 2 levels,
    // c2 gets the value and goes into a map of c1, which then goes into a map of root.
    CrdtDocument inner = withValue(doc("c" + std::to_string(levels)), std::move(value));
    for (std::size_t i = levels; i > 0; --i) {
        CrdtDocument outer = doc(i == 1 ? "root" : "c" + std::to_string(i - 1));
        AddRemoveMap map;
        EXPECT_TRUE(map.put("k", std::move(inner), limitsHlc(3)).ok());
        outer.maps.set("children", std::move(map));
        inner = std::move(outer);
    }
    return inner;
}

CrdtDocument withAddOnly(Json element)
{
    CrdtDocument d = doc("a");
    AddOnlySet set;
    set.add("x", JsonValue(std::move(element)), limitsHlc(2));
    d.addSets.set("items", std::move(set));
    return d;
}

} // namespace

TEST(DocumentLimits, RefusesExactlyWhatTheStoresReaderRefuses)
{
    // The writer's check against the reader itself, around each boundary: a register's value, an
    // add-only element, child documents nested in maps, long texts and wide containers.
    struct Case
    {
        const char *name;
        std::function<CrdtDocument()> document;
    };
    const std::string mebibyte(1u << 20, 'x');
    // The depths add up to 256 at the edge. A register's value lies below the root, "fields" and
    // the register, 3 + 253; an add-only element lies one level lower, 4 + 252. A child document
    // starts four levels below its parent, so 60 children give 240 + 3 + 13 = 256. With plain
    // numbers inside, 63 children reach 252 + 3 = 255 and 64 reach 259.
    const Case cases[] = {
        {"a value at the depth", [] { return withValue(doc("d"), nestedArrays(253)); }},
        {"a value past the depth", [] { return withValue(doc("d"), nestedArrays(254)); }},
        {"an add-only element at the depth", [] { return withAddOnly(nestedArrays(252)); }},
        {"an add-only element past the depth", [] { return withAddOnly(nestedArrays(253)); }},
        {"a value under 60 children", [] { return withChildren(60, nestedArrays(13)); }},
        {"a value under 60 children past the depth",
         [] { return withChildren(60, nestedArrays(14)); }},
        {"63 children", [] { return withChildren(63, Json(1)); }},
        {"64 children", [] { return withChildren(64, Json(1)); }},
        {"a text of a mebibyte", [&] { return withValue(doc("d"), Json(mebibyte)); }},
        {"a text past a mebibyte", [&] { return withValue(doc("d"), Json(mebibyte + "x")); }},
        {"a key past a mebibyte",
         [&] {
             CrdtDocument d = doc("d");
             d.fields.set(mebibyte + "x", LwwRegister{JsonValue(Json(1)), limitsHlc(2)});
             return d;
         }},
        {"an id past a mebibyte", [&] { return doc(mebibyte + "x"); }},
        {"a set element past a mebibyte",
         [&] {
             CrdtDocument d = doc("d");
             SimpleOrSet tags;
             tags.add(mebibyte + "x", limitsHlc(2));
             d.sets.set("tags", std::move(tags));
             return d;
         }},
        {"a node id past a mebibyte",
         [&] {
             CrdtDocument d = doc("d");
             // The node id alone is exactly a mebibyte. The stamp is written as one text with
             // 0000000000002:000000: in front, and those 21 bytes carry it past, to 1048597.
             d.flags.set("f", LwwFlag{true, Hlc{2, 0, mebibyte}});
             return d;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CrdtDocument document = c.document();
        const auto written = checkDocumentLimits(document);
        const auto read =
            BoundedJson::parse(document.toJsonText(true), JsonLimits::documentState());
        // Agreement is what is tested, so a limit changed on one side alone fails here. Text that
        // parses can still be refused by fromJson, hence both steps; the && keeps a failed parse
        // from being dereferenced.
        EXPECT_EQ(written.ok(), read.ok() && CrdtDocument::fromJson(*read).ok())
            << (written ? std::string("written") : written.failure().toString());
        if (!written) {
            EXPECT_EQ(written.failure().kind(), FailureKind::Validation);
            const std::string message = written.failure().message().value_or("");
            EXPECT_NE(message.find(" limit)"), std::string::npos) << message;
            // Some cases hold a key or id of 1048577 bytes, so a message quoting it whole would
            // fail here.
            EXPECT_LT(message.size(), 300u);
        }
    }
}

TEST(DocumentLimits, RefusesAHostileNestingWithoutRecursing)
{
    // Encoding or comparing this value would overflow the stack; the check walks it.
    for (const std::size_t depth : {5'000u, 100'000u}) {
        SCOPED_TRACE(depth);
        const auto checked = checkDocumentLimits(withValue(doc("d"), nestedArrays(depth)));
        ASSERT_FALSE(checked.ok());
        EXPECT_NE(checked.failure().message()->find("depth limit"), std::string::npos);
        const auto child = checkDocumentLimits(withChildren(3, nestedArrays(depth)));
        EXPECT_FALSE(child.ok());
    }
    // A value wider than one change may carry, though the state could hold it.
    Json wide = Json::object();
    // Appending to the underlying vector skips the search for an equal key that operator[] makes
    // in an ordered object, which would turn 100001 inserts quadratic. The keys are distinct, so
    // nothing is lost.
    auto &members = wide.get_ref<Json::object_t &>();
    for (int i = 0; i <= 100'000; ++i)
        members.emplace_back("k" + std::to_string(i), i);
    const auto tooWide = checkDocumentLimits(withValue(doc("d"), std::move(wide)));
    ASSERT_FALSE(tooWide.ok());
    EXPECT_NE(tooWide.failure().message()->find("key-count limit"), std::string::npos);
    // The limit is inclusive: maxBytes passes and one byte more fails. A length is enough, so no
    // text of that size is built.
    EXPECT_TRUE(checkDocumentTextSize("d", JsonLimits::documentState().maxBytes).ok());
    const auto tooLong = checkDocumentTextSize("d", JsonLimits::documentState().maxBytes + 1);
    ASSERT_FALSE(tooLong.ok());
    EXPECT_NE(tooLong.failure().message()->find("size limit"), std::string::npos);
}
