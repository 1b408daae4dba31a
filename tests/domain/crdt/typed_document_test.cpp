/*
 * Checks how single stored fields of a document are read and replaced, first on the bare wrapper
 * and then through two mappers that turn a document into a plain view. The tests build their input
 * with DocumentBuilder, so a test names just the fields it is about and the rest stays absent.
 */
#include "domain/crdt/entity_document_mapper.h"
#include "domain/crdt/scene_document_mapper.h"
#include "domain/documents/document_values.h"
#include "domain/documents/typed_document.h"

#include "tests/domain/crdt/document_builder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;
using zavro::test::DocumentBuilder;

namespace {

// Opens the building blocks to the tests, as a document type's wrapper would use them.
class ProbeDocument : public TypedDocument
{
public:
    using TypedDocument::looseIntField;
    using TypedDocument::textField;
    using TypedDocument::TypedDocument;
    using TypedDocument::withField;
    using TypedDocument::withFlag;
};

} // namespace

TEST(TypedDocument, ALooseIntegerReadsIntegersRealsAndDecimalTexts)
{
    struct Case
    {
        Json value;
        std::optional<std::int64_t> expected;
    };
    // Reals lose their fraction toward zero, so 1500.9 gives 1500 and -2.5 gives -2, not -3. A
    // text has to be a whole number: "1500" is read, "15.5" is not cut to 15. 1e300 lies far
    // outside the 64-bit range and gives nothing, and true does not count as 1.
    const Case cases[] = {{1500, 1500},         {1500.9, 1500},        {-2.5, -2},
                          {"1500", 1500},       {"abc", std::nullopt}, {"15.5", std::nullopt},
                          {true, std::nullopt}, {1e300, std::nullopt}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value.dump());
        const ProbeDocument document(
            DocumentBuilder("scene_1", "scene").field("durationMs", c.value));
        EXPECT_EQ(document.looseIntField("durationMs"), c.expected);
    }
    EXPECT_EQ(ProbeDocument(DocumentBuilder("scene_1", "scene")).looseIntField("durationMs"),
              std::nullopt);
}

TEST(TypedDocument, SettersReplaceUnconditionallyAndLeaveTheWrappedDocumentAlone)
{
    // The title is built with 10 and then overwritten with stamp(2). The new value still wins,
    // because the setter compares no stamps; last-writer-wins is not decided here.
    const ProbeDocument original(DocumentBuilder("scene_1", "scene").field("title", "New", 10));
    const auto older =
        original.withField("title", JsonValue{Json("Old")}, DocumentBuilder::stamp(2));
    EXPECT_EQ(older.fields.find("title")->value.get(), "Old");
    // The setter touches the register alone and leaves the update time of the document as it was.
    EXPECT_EQ(older.meta.updatedAt, original.document().meta.updatedAt);
    EXPECT_EQ(original.textField("title").value(), "New");

    EXPECT_FALSE(isDocumentDeleted(original.document()));
    EXPECT_TRUE(isDocumentDeleted(original.withFlag("deleted", true, DocumentBuilder::stamp(3))));
    // A number in a text field reads as no text; it is not converted to "3".
    EXPECT_FALSE(ProbeDocument(DocumentBuilder("s", "scene").field("title", 3)).textField("title"));
}

TEST(SceneDocumentMapper, ToleratesABadTimestampButNotAWrongKind)
{
    const SceneDocumentMapper mapper;
    const auto bare = mapper.fromDocument(DocumentBuilder("scene_1", "scene")).value();
    // A missing timestamp stays empty, whereas one that is present but unparsable, such as "soon"
    // below, is replaced by the creation time of the document.
    EXPECT_EQ(bare.time, std::nullopt);
    EXPECT_EQ(bare.entityId, std::nullopt);
    EXPECT_EQ(bare.title, "");

    const auto unparsable =
        mapper.fromDocument(DocumentBuilder("scene_1", "scene").field("timestamp", "soon")).value();
    EXPECT_EQ(unparsable.time, std::chrono::system_clock::time_point{} +
                                   std::chrono::milliseconds{DocumentBuilder::createdMillis});
    // A number where a text belongs fails the whole mapping, unlike the bad timestamp above.
    EXPECT_FALSE(mapper.fromDocument(DocumentBuilder("scene_1", "scene").field("notes", 1)));

    const EntityDocumentMapper entities;
    EXPECT_EQ(entities.fromDocument(DocumentBuilder("team", "entity")).value(),
              (EntityDocView{"team", ""}));
}
