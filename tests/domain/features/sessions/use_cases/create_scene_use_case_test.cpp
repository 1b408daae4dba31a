/*
 * Runs the scene creation use case against a real document store on a temporary database and
 * checks what ends up there. The base fixture records the changes of each local write, and the
 * tests then read the stored document back for its values, its link to the parent session and the
 * order of its stamps.
 */
#include "domain/features/sessions/use_cases/create_scene_use_case.h"

#include "core/time/iso_time.h"
#include "tests/domain/features/sessions/session_store_test_base.h"

#include <QRegularExpression>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::runTask;

namespace {

class CreateSceneUseCaseTest : public test::SessionStoreTest
{
protected:
    /// The id of the one scene written so far.
    std::string onlySceneId()
    {
        // The id is generated during the call, so it is looked up in the database. A wrong row
        // count does not end the test here, hence the fallback for an empty result.
        const auto rows =
            runTask(m_db.customSelect("SELECT id FROM documents WHERE type = 'scene'")).value();
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? "" : std::get<std::string>(rows.front().values()[0]);
    }

    // Built on the base fixture's store and clock, which exist before this member. The function
    // supplies the owner id.
    CreateSceneUseCase m_create{m_documents, m_clock, [] { return std::string("user-7"); }};
};

} // namespace

TEST_F(CreateSceneUseCaseTest, WritesTagsTimeDurationVisibilityTitleAndTheDeletedFlagLast)
{
    // The start time carries a +01:00 offset and microseconds, to show that it is stored in UTC
    // without losing precision: 15:03:12.250123 becomes 14:03:12.250123Z.
    ASSERT_TRUE(
        runTask(m_create.call({.sessionId = "session_abc",
                               .entityId = "team-1",
                               .startTime = parseIsoTime("2026-01-05T15:03:12.250123+01:00")->time,
                               .duration = 1999us,
                               .name = "Corner",
                               .tags = {"t2", "t1"}}))
            .ok());
    const auto id = onlySceneId();
    EXPECT_TRUE(
        QRegularExpression("^scene_[a-z0-9]{12}$").match(QString::fromStdString(id)).hasMatch())
        << id;
    // One entry means the whole scene was committed as a single write. Both sides are sorted, so
    // this comparison says nothing about order.
    ASSERT_EQ(m_writes.size(), 1u);
    EXPECT_EQ(m_writes[0], sorted({"set_add tags t2", "set_add tags t1", "field_set timestamp",
                                   "field_set durationMs", "field_set visibility",
                                   "field_set title", "flag_set deleted"}));
    const auto document = stored(id);
    EXPECT_EQ(fieldValue(document, "timestamp"), "2026-01-05T14:03:12.250123Z");
    EXPECT_EQ(fieldValue(document, "durationMs"), 1); // 1.999 ms, truncated
    EXPECT_EQ(fieldValue(document, "visibility"), "public");
    EXPECT_EQ(fieldValue(document, "title"), "Corner");
    // Tags keep the order they were given in, t2 before t1, and are not sorted.
    EXPECT_EQ(document.sets.find("tags")->elements(), (std::vector<std::string>{"t2", "t1"}));
    EXPECT_EQ(document.meta.parentDocumentId, "session_abc");
    EXPECT_EQ(document.meta.parentMap, "scenes");
    // The entity id passed in does not appear in the scene's metadata; the scene is tied to its
    // session through the parent fields.
    EXPECT_EQ(document.meta.entityId, std::nullopt);
    EXPECT_EQ(document.meta.ownerId, "user-7");
    // The document's update time is the stamp of the last change, the deleted flag. The final
    // comparison below relies on this to place the title before the flag.
    EXPECT_EQ(document.meta.updatedAt, document.flags.find("deleted")->hlc);
    // Stamps in creation order: the tags, the time, duration, visibility, title, the flag.
    const auto *tags = document.sets.find("tags");
    EXPECT_LT(*tags->adds().find("t2"), *tags->adds().find("t1"));
    EXPECT_LT(*tags->adds().find("t1"), document.fields.find("timestamp")->hlc);
    EXPECT_LT(document.fields.find("timestamp")->hlc, document.fields.find("durationMs")->hlc);
    EXPECT_LT(document.fields.find("visibility")->hlc, document.fields.find("title")->hlc);
    EXPECT_LT(document.fields.find("title")->hlc, document.meta.updatedAt);
}

TEST_F(CreateSceneUseCaseTest, WithoutNameOrTagsThereIsNoTitleAndAnEmptySet)
{
    ASSERT_TRUE(runTask(m_create.call({.sessionId = "session_abc",
                                       .startTime = parseIsoTime("2026-01-05T14:03:12Z")->time,
                                       .duration = 8s}))
                    .ok());
    const auto document = stored(onlySceneId());
    EXPECT_EQ(fieldValue(document, "title"), "<absent>");
    // Whole seconds are written with three decimals, while the microsecond value in the test above
    // keeps six.
    EXPECT_EQ(fieldValue(document, "timestamp"), "2026-01-05T14:03:12.000Z");
    EXPECT_EQ(fieldValue(document, "durationMs"), 8000);
    // The set must exist even without tags. A missing one would come back as a null pointer, so
    // the test stops here before using it.
    ASSERT_NE(document.sets.find("tags"), nullptr);
    EXPECT_TRUE(document.sets.find("tags")->elements().empty());
}
