/*
 * Covers the life of a session action: creation under a session, edits of single metadata keys,
 * and annulment by a "deleted" flag. The tests store documents with old stamps, run one use case
 * and compare the recorded writes with the stored result. Annulment and metadata edits share their
 * refusals: a missing document, a document of another type and an action managed by a source are
 * turned down with nothing written. Notes and metadata values are trimmed, and a blank one counts
 * as none.
 */
#include "domain/features/sessions/use_cases/create_session_action_use_case.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"
#include "domain/features/sessions/use_cases/tombstone_session_action_use_case.h"

#include "core/time/iso_time.h"
#include "tests/domain/features/sessions/session_store_test_base.h"

#include <QRegularExpression>

#include <functional>

using namespace zavro;
using zavro::test::early;
using zavro::test::runTask;
using Writes = std::vector<std::vector<std::string>>;

namespace {

class SessionActionTest : public test::SessionStoreTest
{
protected:
    // Stores an action under session_1 with the given metadata. The type can be changed so that a
    // test gets a document that is an action in everything but its type.
    void makeAction(const std::string &id, nlohmann::ordered_json metadata,
                    nlohmann::ordered_json managedBy = nullptr, std::string type = "session_action")
    {
        CrdtDocument action(
            id, CrdtMeta{early(0), early(0), std::nullopt, "u", "session_1", "sessionActions"},
            std::move(type));
        action.fields.set("metadata", LwwRegister{JsonValue(std::move(metadata)), early(1)});
        // A null managedBy is not stored at all, so ordinary actions have no such field.
        if (!managedBy.is_null())
            action.fields.set("managedBy", LwwRegister{JsonValue(std::move(managedBy)), early(1)});
        put(action);
    }

    CreateSessionActionUseCase m_create{m_documents, m_clock};
    TombstoneSessionActionUseCase m_tombstone{m_documents, m_clock};
    SetSessionActionMetadataFieldUseCase m_setField{m_documents, m_clock};
};

} // namespace

TEST_F(SessionActionTest, CreatedActionHasItsRegistersInOrderUnderItsSession)
{
    // The parent session has to be in the store first; creation on an unknown session fails.
    put(CrdtDocument("session_1", CrdtMeta{early(0), early(0), "team-1", "u", {}, {}}, "session"));
    const auto id =
        runTask(m_create.call({.sessionId = "session_1",
                               .eventType = "PERIOD_START",
                               .ownerId = "user-7",
                               .timestamp = parseIsoTime("2026-01-05T15:00:00+01:00")->time}));
    ASSERT_TRUE(id.ok());
    // The same pattern as for session ids, with a shorter prefix and 12 random characters.
    EXPECT_TRUE(QRegularExpression("^sa_[a-z0-9]{12}$")
                    .match(QString::fromStdString(id.value()))
                    .hasMatch());
    // Six fields in one batch. The names are in alphabetical order here, so this comparison says
    // nothing about the order in which they were stamped.
    EXPECT_EQ(m_writes,
              (Writes{{"field_set entityId", "field_set eventType", "field_set metadata",
                       "field_set periodRef", "field_set schemaVersion", "field_set timestamp"}}));
    const auto action = stored(id.value());
    EXPECT_EQ(action.type, "session_action");
    EXPECT_EQ(fieldValue(action, "timestamp"), "2026-01-05T14:00:00.000Z");
    // Metadata starts as an empty object, not as null.
    EXPECT_EQ(fieldValue(action, "metadata"), nlohmann::ordered_json::object());
    EXPECT_EQ(fieldValue(action, "schemaVersion"), 1);
    // periodRef and entityId are written explicitly as null, and the write list above includes
    // them.
    EXPECT_EQ(fieldValue(action, "periodRef"), nlohmann::ordered_json(nullptr));
    EXPECT_EQ(fieldValue(action, "entityId"), nlohmann::ordered_json(nullptr));
    // A new action has no "deleted" flag; one appears with the first annulment.
    EXPECT_EQ(action.flags.find("deleted"), nullptr);
    // The update stamp stays at the creation stamp although the fields are stamped later. This
    // differs from creating a session, where it moves to the last stamp.
    EXPECT_EQ(action.meta.createdAt, action.meta.updatedAt);
    EXPECT_LT(action.meta.createdAt, action.fields.find("eventType")->hlc);
    EXPECT_EQ(action.meta.ownerId, "user-7");
    // The link to the session lies in the meta: the parent's id and the name of the map that holds
    // its actions.
    EXPECT_EQ(action.meta.parentDocumentId, "session_1");
    EXPECT_EQ(action.meta.parentMap, "sessionActions");
}

TEST_F(SessionActionTest, CreationOnAMissingSessionFails)
{
    // The type is given, so the missing session is the reason for the failure.
    const auto id = runTask(m_create.call({.sessionId = "session_none", .eventType = "SHOT"}));
    ASSERT_FALSE(id.ok());
    EXPECT_EQ(id.failure().kind(), FailureKind::NotFound);
    EXPECT_EQ(id.failure().message(), "Session not found");
    EXPECT_TRUE(m_writes.empty());
}

TEST_F(SessionActionTest, AnnulmentSetsDeletedAndANonBlankNote)
{
    struct Case
    {
        std::optional<std::string> note;
        Writes writes;
        nlohmann::ordered_json metadata;
    };
    // No note and a note of three spaces both write just the flag and leave the metadata as it
    // was. " wrong player " is trimmed and added as operator_note next to the existing key x, in
    // the same batch as the flag.
    const Case cases[] = {
        {std::nullopt, {{"flag_set deleted"}}, {{"x", 1}}},
        {"   ", {{"flag_set deleted"}}, {{"x", 1}}},
        {" wrong player ",
         {{"field_set metadata", "flag_set deleted"}},
         {{"x", 1}, {"operator_note", "wrong player"}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note.value_or("<none>"));
        const std::string id = "sa_" + std::to_string(n++);
        makeAction(id, {{"x", 1}});
        ASSERT_TRUE(
            runTask(m_tombstone.call({.sessionActionId = id, .operatorNote = c.note})).ok());
        EXPECT_EQ(m_writes, c.writes);
        const auto action = stored(id);
        EXPECT_TRUE(action.flags.find("deleted")->value);
        // The complete metadata object is compared, which proves that x survives when the note is
        // added.
        EXPECT_EQ(fieldValue(action, "metadata"), c.metadata);
        EXPECT_EQ(action.meta.updatedAt, early(0)); // annulment leaves the meta alone
        m_writes.clear();
    }
}

TEST_F(SessionActionTest, AnnullingTwiceSetsTheFlagAgainWithANewerStamp)
{
    makeAction("sa_1", nlohmann::ordered_json::object());
    ASSERT_TRUE(runTask(m_tombstone.call({.sessionActionId = "sa_1"})).ok());
    // The stamp is copied before the second call; an annulled action is not refused but gets its
    // flag written again.
    const auto first = stored("sa_1").flags.find("deleted")->hlc;
    ASSERT_TRUE(runTask(m_tombstone.call({.sessionActionId = "sa_1"})).ok());
    EXPECT_LT(first, stored("sa_1").flags.find("deleted")->hlc);
}

TEST_F(SessionActionTest, RefusalsWriteNothing)
{
    // Both documents must exist before the loop, so that the refusals come from managedBy and from
    // the type, not from a failed lookup.
    makeAction("sa_managed", nlohmann::ordered_json::object(), "provider");
    makeAction("scene_1", nlohmann::ordered_json::object(), nullptr, "scene");
    struct Case
    {
        const char *name;
        std::function<Result<void>()> run;
        FailureKind kind;
        const char *message;
    };
    // Annulment and edit are paired for each reason. They agree on the failure kind, but except
    // for a missing action the messages differ, and callers can see them, so the texts are
    // compared exactly.
    const Case cases[] = {
        {"tombstone missing",
         [&] { return runTask(m_tombstone.call({.sessionActionId = "sa_x"})); },
         FailureKind::NotFound, "SessionAction not found"},
        {"edit missing",
         [&] { return runTask(m_setField.call({.sessionActionId = "sa_x", .field = "f"})); },
         FailureKind::NotFound, "SessionAction not found"},
        {"tombstone other type",
         [&] { return runTask(m_tombstone.call({.sessionActionId = "scene_1"})); },
         FailureKind::UnsupportedOperation, "Document is not a session_action — cannot tombstone"},
        {"edit other type",
         [&] {
             return runTask(
                 m_setField.call({.sessionActionId = "scene_1", .field = "f", .value = "v"}));
         },
         FailureKind::UnsupportedOperation, "Document is not a session_action"},
        {"tombstone managed",
         [&] { return runTask(m_tombstone.call({.sessionActionId = "sa_managed"})); },
         FailureKind::UnsupportedOperation, "Imported (source-managed) events cannot be annulled"},
        {"edit managed",
         [&] {
             return runTask(
                 m_setField.call({.sessionActionId = "sa_managed", .field = "f", .value = "v"}));
         },
         FailureKind::UnsupportedOperation, "Imported (source-managed) events cannot be edited"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The use case runs here, not when the table is built, because the entries hold lambdas.
        const auto result = c.run();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind(), c.kind);
        EXPECT_EQ(result.failure().message(), c.message);
    }
    // Checked once after the loop: a write by any of the six calls would still be in the list.
    EXPECT_TRUE(m_writes.empty());
}

TEST_F(SessionActionTest, MetadataEditWritesOnlyARealChange)
{
    struct Case
    {
        const char *name;
        std::string field;
        std::optional<std::string> value;
        nlohmann::ordered_json after; // null: nothing written
    };
    // The starting metadata mixes a text and a number, so the cases can tell a comparison by type
    // from one by printed text.
    const nlohmann::ordered_json before = {{"player", "7"}, {"minute", 12}};
    // " 7 " is trimmed to the stored "7", so nothing is written. "12" is a text while the stored
    // minute is the number 12, so it counts as a change and turns the value into text. A blank
    // value removes its key just as no value does, and removing a key that is not there writes
    // nothing.
    const Case cases[] = {
        {"same value after trimming", "player", " 7 ", nullptr},
        {"removing an absent key", "note", std::nullopt, nullptr},
        {"blank removing an absent key", "note", "  ", nullptr},
        {"new value", "player", "9", {{"player", "9"}, {"minute", 12}}},
        {"digits as text differ from a number",
         "minute",
         "12",
         {{"player", "7"}, {"minute", "12"}}},
        {"blank removes", "player", " ", {{"minute", 12}}},
        {"none removes", "minute", std::nullopt, {{"player", "7"}}},
        {"new key", "note", "ok", {{"player", "7"}, {"minute", 12}, {"note", "ok"}}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "sa_" + std::to_string(n++);
        makeAction(id, before);
        ASSERT_TRUE(
            runTask(m_setField.call({.sessionActionId = id, .field = c.field, .value = c.value}))
                .ok());
        // The null marker is tested first, because such a case expects the old metadata and no
        // write at all.
        if (c.after.is_null()) {
            EXPECT_TRUE(m_writes.empty());
            EXPECT_EQ(fieldValue(stored(id), "metadata"), before);
        } else {
            EXPECT_EQ(m_writes, (Writes{{"field_set metadata"}}));
            // The register holds the whole object, so the keys that were not edited must be
            // written back with it.
            EXPECT_EQ(fieldValue(stored(id), "metadata"), c.after);
        }
        m_writes.clear();
    }
}
