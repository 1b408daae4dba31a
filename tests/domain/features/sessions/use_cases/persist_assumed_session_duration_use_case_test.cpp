/*
 * Checks the use case that writes a default duration into a running session that has none. Each
 * test stores a session document, sets the current time through m_now and the editable teams
 * through TeamPermissions, and then calls the use case with the document id. The answer is true
 * when a duration was written and false when a condition was not met; false is an ordinary result
 * here, not a failure. The table test changes one condition at a time from a base session that
 * would otherwise qualify.
 */
#include "domain/features/sessions/use_cases/persist_assumed_session_duration_use_case.h"

#include "core/time/iso_time.h"
#include "domain/crdt/crdt_materializer.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"

#include "tests/domain/features/sessions/session_store_test_base.h"

#include <functional>

using namespace zavro;
using zavro::test::early;
using zavro::test::runTask;

namespace {

/// Allows editing the sessions of the teams in `editable` and records the scopes it was asked for.
class TeamPermissions : public PermissionService
{
public:
    // Ignores the context and decides by the team id in the scope. A scope that is not a
    // SessionScope is denied and not recorded; a permission other than EditSession fails the
    // running test.
    Decision decide(const PermissionContext &, Permission permission,
                    const PermissionScope &scope) const override
    {
        EXPECT_EQ(permission, Permission::EditSession);
        const auto *session = std::get_if<SessionScope>(&scope);
        if (!session)
            return Decision::denied(DenialReason::NotMember);
        // Recorded before the decision, so denied questions show up in the list as well.
        asked.push_back(session->entityId);
        return editable.contains(session->entityId) ? Decision::allowed()
                                                    : Decision::denied(DenialReason::NotMember);
    }

    std::set<std::string> editable{"team-home", "team-away"};
    // Mutable because decide is const but has to record its calls.
    mutable std::vector<std::string> asked;
};

class PersistAssumedSessionDurationTest : public test::SessionStoreTest
{
protected:
    /// A basketball session (40 minutes by default) starting at 15:00 UTC; `edit` changes it.
    CrdtDocument session(const std::function<void(CrdtDocument &)> &edit = {})
    {
        // The document starts at stamp 0 and its base fields get stamp 1; the edits in the tests
        // use stamp 2 and so count as newer.
        CrdtDocument document("session_1", CrdtMeta{early(0), early(0), "team-home", "u", {}, {}},
                              "session");
        const auto set = [&](const char *key, nlohmann::ordered_json value) {
            document.fields.set(key, LwwRegister{JsonValue(std::move(value)), early(1)});
        };
        set("title", "Derby");
        set("homeEntityId", "team-home");
        set("scheduledStart", "2026-03-01T15:00:00.000Z");
        set("scheduledStartFormat", "utc");
        set("sportSlug", "basketball");
        // Calling an empty std::function would throw, and the default argument is empty.
        if (edit)
            edit(document);
        return document;
    }

    // Twenty minutes into the 40 minute session, so the default time lies within the live window.
    std::chrono::system_clock::time_point m_now = parseIsoTime("2026-03-01T15:20:00Z")->time;
    CrdtMaterializer m_materializer;
    TeamPermissions m_permissions;
    FixedPermissionContextSource m_contexts;
    // The clock lambda reads m_now on each call, which lets the table test move time without
    // building a new use case.
    PersistAssumedSessionDurationUseCase m_persist{
        m_documents, m_clock, m_materializer, m_permissions, m_contexts, [this] { return m_now; }};
};

} // namespace

TEST_F(PersistAssumedSessionDurationTest, WritesTheSportsDefaultIntoALiveSession)
{
    put(session());
    const auto before = stored("session_1");
    EXPECT_EQ(runTask(m_persist.call("session_1")).value(), true);
    EXPECT_EQ(m_writes,
              (std::vector<std::vector<std::string>>{{"field_set expectedDurationMinutes"}}));
    const auto after = stored("session_1");
    EXPECT_EQ(fieldValue(after, "expectedDurationMinutes"), 40);
    // The new field and the document's update stamp share one and the same stamp.
    EXPECT_EQ(after.meta.updatedAt, after.fields.find("expectedDurationMinutes")->hlc);
    EXPECT_LT(before.meta.updatedAt, after.meta.updatedAt);
    // Checked before the second call, so the single entry belongs to the call that wrote.
    EXPECT_EQ(m_permissions.asked, (std::vector<std::string>{"team-home"}));
    // Once written, the session has a duration and is left alone.
    EXPECT_EQ(runTask(m_persist.call("session_1")).value(), false);
}

TEST_F(PersistAssumedSessionDurationTest, AnAwayTeamIsAskedWhenThereIsNoHomeTeam)
{
    put(session([](CrdtDocument &d) {
        // The home team is overwritten with null, not removed. Null must count as no team, so the
        // away team is asked instead.
        d.fields.set("homeEntityId", LwwRegister{JsonValue(), early(2)});
        d.fields.set("awayEntityId",
                     LwwRegister{JsonValue(nlohmann::ordered_json("team-away")), early(2)});
    }));
    EXPECT_EQ(runTask(m_persist.call("session_1")).value(), true);
    EXPECT_EQ(m_permissions.asked, (std::vector<std::string>{"team-away"}));
}

TEST_F(PersistAssumedSessionDurationTest, EveryUnmetConditionAnswersFalseAndWritesNothing)
{
    // Builds an edit that overwrites one field with a newer stamp. The value is captured by copy
    // because the edit runs later, inside session().
    const auto field = [](const char *key, nlohmann::ordered_json value) {
        return [key, value](CrdtDocument &d) {
            d.fields.set(key, LwwRegister{JsonValue(value), early(2)});
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(CrdtDocument &)> edit;
        const char *now = "2026-03-01T15:20:00Z";
        bool forbidden = false;
        const char *type = "session";
    };
    // The base session starts at 15:00 and lasts 40 minutes. "not live yet" is one hour and one
    // second before the start; "over" is one millisecond past 18:40, the end plus three hours. "no
    // team" clears the home team, and the base session has no away team to fall back on.
    const Case cases[] = {
        {"already has a duration", field("expectedDurationMinutes", 90)},
        {"no scheduled start", field("scheduledStart", nullptr)},
        {"deleted",
         [](CrdtDocument &d) {
             d.flags.set("deleted", LwwFlag{true, early(2)});
         }},
        {"archived",
         [](CrdtDocument &d) {
             d.flags.set("isArchived", LwwFlag{true, early(2)});
         }},
        {"not live yet", {}, "2026-03-01T13:59:59Z"},
        // 15:00 + 40 min + 3 h
        {"over", {}, "2026-03-01T18:40:00.001Z"},
        {"no team", field("homeEntityId", nullptr)},
        {"may not edit", {}, "2026-03-01T15:20:00Z", true},
        {"not a session", {}, "2026-03-01T15:20:00Z", false, "collection"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionStoreTest::m_writes.clear();
        CrdtDocument document = session(c.edit);
        // The type is replaced after session() has built the document, so the "collection" case
        // differs from a valid session in nothing but its type.
        document.type = c.type;
        // A separate id per case keeps the documents of earlier cases out of the way.
        document.id = std::string("doc_") + c.name;
        put(document);
        m_now = parseIsoTime(c.now)->time;
        // Set again in every round, so the empty set of the forbidden case does not leak into the
        // next one.
        m_permissions.editable =
            c.forbidden ? std::set<std::string>{} : std::set<std::string>{"team-home", "team-away"};
        EXPECT_EQ(runTask(m_persist.call(document.id)).value(), false);
        EXPECT_TRUE(m_writes.empty());
    }
    // An unknown id is also answered with a plain false; value() is read directly, so a failure
    // result is not expected.
    EXPECT_EQ(runTask(m_persist.call("session_missing")).value(), false);
}
