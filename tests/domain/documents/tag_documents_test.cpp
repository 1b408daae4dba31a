/*
 * Checks that tag definitions and tag categories can be written to CRDT documents and read back
 * unchanged. Writing over a stored document stamps what changed and yields nothing if the value is
 * the same. Reading has three outcomes: a failure for a value of the wrong kind, success without a
 * value if the document holds no usable definition, and success with one. The tables of malformed
 * values separate the fields that fail from those that fall back.
 */
#include "domain/documents/document_values.h"
#include "domain/documents/tag_category/tag_category_document.h"
#include "domain/documents/tag_definition/tag_definition_document.h"

#include "tests/domain/crdt/document_builder.h"
#include "tests/domain/documents/schema_clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using Json = nlohmann::ordered_json;

namespace {

// Leaves all other members at their defaults, so a round trip of the plain definition also covers
// the defaults.
SceneTagDefinition tagDocumentDefinition(std::string label)
{
    SceneTagDefinition d;
    d.id = "tag_1";
    d.label = std::move(label);
    d.entityId = "team_1";
    d.ownerId = "user_1";
    return d;
}

} // namespace

TEST(TagDefinitionDocument, WhatTheWriterWritesTheReaderReadsBack)
{
    auto withCategory = tagDocumentDefinition("Goal");
    withCategory.categoryId = "cat_1";
    // A negative order has to survive, as does the one of the hidden tag further down: 1 << 40 is
    // 1,099,511,627,776 and does not fit into 32 bits.
    withCategory.sortOrder = -3;
    auto privateAnd = tagDocumentDefinition("Mine");
    privateAnd.scope = TagDefinitionScope::Private;
    // A private tag belongs to its owner alone here, so the missing entity must come back as
    // missing and not as an empty text.
    privateAnd.entityId = std::nullopt;
    privateAnd.conditionType = FilterConditionType::And;
    auto hidden = tagDocumentDefinition("Hidden");
    hidden.countsForStats = false;
    hidden.showsInSceneList = false;
    hidden.sortOrder = std::int64_t{1} << 40;
    // The list copies the definitions, and each copy is written by a clock of its own as a new
    // document.
    for (const auto &d : {tagDocumentDefinition("Goal"), withCategory, privateAnd, hidden}) {
        SCOPED_TRACE(d.label);
        auto clock = schemaClock();
        const auto written = TagDefinitionDocument::write(std::nullopt, d, clock);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->type, TagDefinitionKeys::type);
        EXPECT_FALSE(isDocumentDeleted(*written));
        const auto read = TagDefinitionDocument::read(*written);
        ASSERT_TRUE(read.ok());
        // Compares with an optional, because a successful read may still hold no definition.
        EXPECT_EQ(read.value(), std::optional{d});
    }
}

TEST(TagDefinitionDocument, ARewriteStampsOnlyTheChangedRegisters)
{
    auto clock = schemaClock();
    const auto original = tagDocumentDefinition("Goal");
    const auto stored = TagDefinitionDocument::write(std::nullopt, original, clock);
    ASSERT_TRUE(stored);
    // The clock has moved on since the first write, yet an unchanged definition gives nothing to
    // store; new stamps alone are no reason to write.
    EXPECT_FALSE(TagDefinitionDocument::write(stored, original, clock));

    auto renamed = original;
    renamed.label = "Tor";
    const auto rewritten = TagDefinitionDocument::write(stored, renamed, clock);
    ASSERT_TRUE(rewritten);
    for (const auto &[key, reg] : rewritten->fields) {
        SCOPED_TRACE(key);
        // A register that was not changed keeps its stamp exactly, so any difference means that it
        // was written again.
        const bool restamped = reg.hlc.compareTo(stored->fields.find(key)->hlc) != 0;
        EXPECT_EQ(restamped, key == TagDefinitionKeys::label);
    }
    EXPECT_EQ(TagDefinitionDocument::read(*rewritten).value()->label, "Tor");
    // The rewrite keeps the creation time of the stored document.
    EXPECT_EQ(rewritten->meta.createdAt, stored->meta.createdAt);
}

TEST(TagDefinitionDocument, MalformedStoredValuesFailOrFallBackAsTheyAlwaysDid)
{
    struct Case
    {
        const char *what;
        const char *key;
        Json value;
        // None: the read fails.
        std::optional<bool> readable;
        // The value expected after a successful read; it stays true for the rows that are about
        // another field.
        bool countsForStats = true;
    };
    // The switch goes off for the number 0, the text "0" and FALSE in capitals. Anything else that
    // is not understood, such as "no" or an object, leaves it on. An unknown condition reads as
    // Or, which the loop expects of every readable row.
    const Case cases[] = {
        {"a label that is no text", "label", 3, std::nullopt},
        {"a sort order that is a real", "sortOrder", 1.5, std::nullopt},
        {"a category that is a list", "categoryId", Json::array(), std::nullopt},
        {"a switch given as the text 0", "countsForStats", "0", true, false},
        {"a switch given as FALSE", "countsForStats", "FALSE", true, false},
        {"a switch given as zero", "countsForStats", 0, true, false},
        {"a switch of another kind", "countsForStats", Json::object(), true, true},
        {"a switch given as another text", "countsForStats", "no", true, true},
        {"an unknown condition", "conditionType", "xor", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DocumentBuilder builder("tag_1", std::string{TagDefinitionKeys::type});
        // A definition needs a label, otherwise the read succeeds without a value and says nothing
        // about the field under test. The row about the label itself brings its own.
        if (std::string_view{c.key} != TagDefinitionKeys::label)
            builder.field("label", "Goal");
        builder.field(c.key, c.value);
        const auto read = TagDefinitionDocument::read(builder);
        ASSERT_EQ(read.ok(), c.readable.has_value());
        if (!read.ok())
            continue;
        // A successful read may be empty, so the inner optional is checked before it is followed.
        ASSERT_TRUE(read.value());
        EXPECT_EQ(read.value()->countsForStats, c.countsForStats);
        EXPECT_EQ(read.value()->conditionType, FilterConditionType::Or);
    }
    // A document without any fields is no error: the read succeeds and holds nothing.
    EXPECT_EQ(TagDefinitionDocument::read(DocumentBuilder("tag_1", "scene_tag_definition")).value(),
              std::nullopt);
}

TEST(TagCategoryDocument, WhatTheWriterWritesTheReaderReadsBackAndBadValuesFail)
{
    SceneTagCategory category;
    category.id = "cat_1";
    category.label = "Offence";
    category.color = "#FF0000";
    category.scope = TagDefinitionScope::Private;
    category.ownerId = "user_1";
    category.sortOrder = 7;
    auto clock = schemaClock();
    const auto written = TagCategoryDocument::write(std::nullopt, category, clock);
    ASSERT_TRUE(written);
    EXPECT_EQ(TagCategoryDocument::read(*written).value(), std::optional{category});
    // As with definitions, writing the same category over its stored document gives nothing to
    // store.
    EXPECT_FALSE(TagCategoryDocument::write(written, category, clock));

    struct Case
    {
        const char *key;
        Json value;
        bool readable;
        std::string color;
    };
    // A null colour is replaced by the default one, but a number is refused, and the order is not
    // parsed from the text "7". An unknown scope is tolerated. The empty colours belong to
    // unreadable rows and are not compared.
    const Case cases[] = {
        {"colorHex", nullptr, true, SceneTagCategory::defaultColor},
        {"colorHex", 255, false, ""},
        {"sortOrder", "7", false, ""},
        {"scope", "everyone", true, SceneTagCategory::defaultColor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string{c.key} + " " + c.value.dump());
        const auto read = TagCategoryDocument::read(
            DocumentBuilder("cat_1", "tag_category").field("label", "A").field(c.key, c.value));
        ASSERT_EQ(read.ok(), c.readable);
        if (read.ok()) {
            EXPECT_EQ(read.value()->color, c.color);
        }
    }
}
