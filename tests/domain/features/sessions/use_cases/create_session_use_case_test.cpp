/*
 * Runs create requests through CreateSessionUseCase on the shared session store, then checks the
 * returned id, the stored document and the recorded writes. The signed-in user comes from a
 * callback and the permission context from a settable source, so a test changes m_user or
 * m_contexts.context before the call and the same use case object sees the new state. The real
 * PermissionServiceImpl takes the decision, which makes the role table in the last test a check of
 * the actual rules. Field order is checked through the stamps, because the recorded write names
 * are compared as a sorted list.
 */
#include "domain/features/sessions/use_cases/create_session_use_case.h"

#include "core/time/iso_time.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "tests/domain/features/sessions/session_store_test_base.h"
#include "tests/fakes/fake_permission_context_source.h"

#include <QRegularExpression>

using namespace zavro;
using zavro::test::memberOf;
using zavro::test::runTask;
using zavro::test::SettableContextSource;

namespace {

class CreateSessionUseCaseTest : public test::SessionStoreTest
{
protected:
    // Tests that never touch the context depend on this trainer role; without it their creates
    // would be refused with PermissionDenied.
    CreateSessionUseCaseTest() { m_contexts.context = memberOf("team-1", {MemberRole::Trainer}); }

    std::optional<std::string> m_user = "user-7";
    PermissionServiceImpl m_permissions;
    SettableContextSource m_contexts;
    // Members are initialised in declaration order, so this one must stay below the permission
    // members it is built from. The lambda captures this and reads m_user at call time, not at
    // construction.
    CreateSessionUseCase m_create{m_documents, m_clock, [this] { return m_user; }, m_permissions,
                                  m_contexts};
};

} // namespace

TEST_F(CreateSessionUseCaseTest, WritesTheSessionKeysWithStampsInCreationOrder)
{
    // The start carries a +01:00 offset on purpose: 16:00+01:00 has to come back as 15:00:00.000Z
    // with the "utc" format marker. No duration is requested, so the use case has to derive one.
    const auto id =
        runTask(m_create.call({.name = "Derby",
                               .type = "training",
                               .entityId = "team-1",
                               .startTime = parseIsoTime("2026-03-01T16:00:00+01:00")->time,
                               .sportSlug = "basketball",
                               .opponentName = "Rivals"}));
    ASSERT_TRUE(id.ok());
    // The prefix has 8 characters and the random part 12, which gives the total length of 20 that
    // a later test checks.
    EXPECT_TRUE(QRegularExpression("^session_[a-z0-9]{12}$")
                    .match(QString::fromStdString(id.value()))
                    .hasMatch())
        << id.value();

    // One entry in m_writes holding nine operations shows that the session is written in one
    // batch, not field by field.
    ASSERT_EQ(m_writes.size(), 1u);
    EXPECT_EQ(m_writes[0],
              sorted({"field_set title", "field_set sessionType", "field_set homeEntityId",
                      "field_set scheduledStart", "field_set scheduledStartFormat",
                      "field_set expectedDurationMinutes", "field_set sportSlug",
                      "field_set opponentName", "flag_set isArchived"}));
    const auto document = stored(id.value());
    EXPECT_EQ(document.type, "session");
    EXPECT_EQ(fieldValue(document, "title"), "Derby");
    EXPECT_EQ(fieldValue(document, "sessionType"), "training");
    EXPECT_EQ(fieldValue(document, "homeEntityId"), "team-1");
    EXPECT_EQ(fieldValue(document, "scheduledStart"), "2026-03-01T15:00:00.000Z");
    EXPECT_EQ(fieldValue(document, "scheduledStartFormat"), "utc");
    // 40 minutes is the default for the "basketball" slug.
    EXPECT_EQ(fieldValue(document, "expectedDurationMinutes"), 40);
    // Optional values that the request leaves out get no register, rather than one holding null.
    EXPECT_EQ(fieldValue(document, "sportModeId"), "<absent>");
    EXPECT_EQ(fieldValue(document, "analyzedTeamName"), "<absent>");
    // Fatal on purpose, because the next line dereferences the pointer that find returns.
    ASSERT_NE(document.flags.find("isArchived"), nullptr);
    EXPECT_FALSE(document.flags.find("isArchived")->value);

    // Every value has its own stamp, in the order of creation: title after the creation stamp,
    // the marker before the start, the archived flag last and equal to the update stamp.
    const auto stampOf = [&](const char *key) { return document.fields.find(key)->hlc; };
    EXPECT_LT(document.meta.createdAt, stampOf("title"));
    EXPECT_LT(stampOf("title"), stampOf("sessionType"));
    EXPECT_LT(stampOf("homeEntityId"), stampOf("scheduledStartFormat"));
    EXPECT_LT(stampOf("scheduledStartFormat"), stampOf("scheduledStart"));
    EXPECT_LT(stampOf("scheduledStart"), stampOf("expectedDurationMinutes"));
    EXPECT_LT(stampOf("sportSlug"), stampOf("opponentName"));
    EXPECT_LT(stampOf("opponentName"), document.flags.find("isArchived")->hlc);
    EXPECT_EQ(document.meta.updatedAt, document.flags.find("isArchived")->hlc);
    // The requested team ends up in two places: the homeEntityId field and the entity id of the
    // document meta.
    EXPECT_EQ(document.meta.entityId, "team-1");
    EXPECT_EQ(document.meta.ownerId, "user-7");
    EXPECT_EQ(document.meta.parentDocumentId, std::nullopt);
}

TEST_F(CreateSessionUseCaseTest, SignedOutSessionHasNoOwnerAndTheDefaultLength)
{
    // Clears the user id while the context stays that of a trainer. The create is therefore still
    // allowed, and the test isolates what a missing user does to the stored owner.
    m_user = std::nullopt;
    const auto id = runTask(m_create.call({.name = "Open",
                                           .type = "game",
                                           .entityId = "team-1",
                                           .startTime = parseIsoTime("2026-03-01T15:00:00Z")->time,
                                           .sportModeId = "mode-1"}));
    ASSERT_TRUE(id.ok());
    const auto document = stored(id.value());
    // A missing user becomes an empty owner string.
    EXPECT_EQ(document.meta.ownerId, "");
    // The mode id names no slug, so only the (absent) sport decides: 90 minutes.
    EXPECT_EQ(fieldValue(document, "expectedDurationMinutes"), 90);
    EXPECT_EQ(fieldValue(document, "sportModeId"), "mode-1");
}

TEST_F(CreateSessionUseCaseTest, TwoSessionsGetDifferentIds)
{
    // The very same request is used twice, so differing ids cannot come from its content. It also
    // shows that a start time is not required.
    const CreateSessionRequest request{.name = "A", .type = "game", .entityId = "team-1"};
    const auto first = runTask(m_create.call(request));
    const auto second = runTask(m_create.call(request));
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_NE(first.value(), second.value());
    EXPECT_EQ(first.value().size(), 20u);
}

TEST_F(CreateSessionUseCaseTest, OnlyThoseWhoMayCreateSessionsInTheTeamWriteOne)
{
    // This context has no membership, so being box admin of the entity must be enough by itself.
    PermissionContext boxAdmin;
    boxAdmin.boxAdminEntities = {"team-1"};
    // The Spieler role is refused on its own in the table below, so the isTeamAdmin flag is what
    // makes this case pass.
    PermissionContext teamAdmin = memberOf("team-1", {MemberRole::Spieler});
    teamAdmin.memberships.front().isTeamAdmin = true;
    const struct
    {
        const char *who;
        PermissionContext context;
        bool allowed;
    } cases[] = {
        {"nobody signed in", PermissionContext::empty(), false},
        {"a player of the team", memberOf("team-1", {MemberRole::Spieler}), false},
        {"a parent of the team", memberOf("team-1", {MemberRole::Eltern}), false},
        {"a trainer of another team", memberOf("team-2", {MemberRole::Trainer}), false},
        {"a trainer of the team", memberOf("team-1", {MemberRole::Trainer}), true},
        {"a team admin", teamAdmin, true},
        {"the box admin of the team", boxAdmin, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        // Both resets belong before the call: the context decides this case, and old writes would
        // spoil the count of one or zero.
        m_contexts.context = c.context;
        m_writes.clear();
        const auto id =
            runTask(m_create.call({.name = "Derby", .type = "game", .entityId = "team-1"}));
        if (c.allowed) {
            ASSERT_TRUE(id.ok()) << id.failure().toString();
            EXPECT_EQ(m_writes.size(), 1u);
        } else {
            // Stops here on an unexpected success, since failure() is read next.
            ASSERT_FALSE(id.ok());
            EXPECT_EQ(id.failure().kind(), FailureKind::PermissionDenied);
            EXPECT_TRUE(m_writes.empty()) << "a refused create wrote something";
        }
    }
}
