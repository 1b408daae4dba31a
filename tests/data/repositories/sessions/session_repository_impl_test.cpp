#include "data/repositories/sessions/session_repository_impl.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/features/sessions/services/pending_session_deletion_service.h"

#include "tests/domain/features/sessions/session_store_test_base.h"
#include "tests/fakes/fake_entity_visibility_repository.h"

#include <functional>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::early;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

CrdtDocument session(const std::string &id, const std::string &entity,
                     std::vector<std::pair<std::string, bool>> flags = {})
{
    CrdtDocument document(id, CrdtMeta{early(0), early(0), entity, "u", {}, {}}, "session");
    document.fields.set("title", LwwRegister{JsonValue(nlohmann::ordered_json(id)), early(1)});
    for (const auto &[key, value] : flags)
        document.flags.set(key, LwwFlag{value, early(2)});
    return document;
}

std::vector<std::string> sessionIds(const Result<std::vector<SessionV2>> &result)
{
    std::vector<std::string> ids;
    for (const auto &s : result.value())
        ids.push_back(s.id);
    return ids;
}

class SessionRepositoryImplTest : public test::SessionStoreTest
{
protected:
    CrdtMaterializer m_materializer;
    test::FakeEntityVisibilityRepository m_visibility{{"team-1"}};
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    PendingSessionDeletionService m_pending{
        [](SessionDeletionRequest) -> QCoro::Task<Result<void>> { co_return Result<void>{}; },
        m_timers};
    SessionRepositoryImpl m_sessions{m_documents, m_materializer, m_clock, m_visibility,
                                     &m_pending};
};

} // namespace

TEST_F(SessionRepositoryImplTest, ListsTheTeamsLiveSessionsOnlyWhileTheTeamIsVisible)
{
    put(session("s_plain", "team-1"));
    put(session("s_archived", "team-1", {{"isArchived", true}}));
    put(session("s_deleted", "team-1", {{"deleted", true}}));
    put(session("s_unarchived", "team-1", {{"isArchived", false}}));
    put(session("s_other", "team-2"));

    std::optional<Result<std::vector<SessionV2>>> latest;
    auto subscription = m_sessions.watchAll("team-1").listen(
        [&](const Result<std::vector<SessionV2>> &result) { latest = result; });
    ASSERT_TRUE(runUntil([&] { return latest.has_value(); }));
    ASSERT_TRUE(latest->ok());
    auto ids = sessionIds(*latest);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"s_plain", "s_unarchived"}));

    m_visibility.setVisible({"team-2"});
    ASSERT_TRUE(latest->ok());
    EXPECT_TRUE(latest->value().empty());
}

TEST_F(SessionRepositoryImplTest, APendingDeletionHidesTheSessionUntilCancelled)
{
    put(session("s1", "team-1"));
    put(session("s2", "team-1"));
    std::vector<std::vector<std::string>> seen;
    auto subscription =
        m_sessions.watchAll("team-1").listen([&](const Result<std::vector<SessionV2>> &result) {
            auto ids = sessionIds(result);
            std::sort(ids.begin(), ids.end());
            seen.push_back(ids);
        });
    ASSERT_TRUE(runUntil([&] { return !seen.empty(); }));
    m_pending.schedule("team-1", "s1");
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"s2"}));
    m_pending.cancel("s1");
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"s1", "s2"}));
}

TEST_F(SessionRepositoryImplTest, EveryFlagIsWrittenWithAFreshStampAlsoWhenUnchanged)
{
    put(session("s1", "team-1"));
    using Setter = std::function<Result<void>(bool)>;
    const std::pair<const char *, Setter> flags[] = {
        {"deleted", [&](bool) { return runTask(m_sessions.deleteSession("s1")); }},
        {"uploadExcluded", [&](bool v) { return runTask(m_sessions.setUploadExcluded("s1", v)); }},
        {"playerAudioEnabled",
         [&](bool v) { return runTask(m_sessions.setPlayerAudioEnabled("s1", v)); }},
        {"playerAccess", [&](bool v) { return runTask(m_sessions.setPlayerAccess("s1", v)); }},
    };
    for (const auto &[key, setFlag] : flags) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(setFlag(true).ok());
        const auto first = stored("s1").flags.find(key)->hlc;
        ASSERT_TRUE(setFlag(true).ok());
        const auto document = stored("s1");
        EXPECT_TRUE(document.flags.find(key)->value);
        EXPECT_LT(first, document.flags.find(key)->hlc);
        EXPECT_EQ(document.meta.updatedAt, document.flags.find(key)->hlc);
    }
    ASSERT_TRUE(runTask(m_sessions.setPlayerAudioEnabled("s1", false)).ok());
    EXPECT_FALSE(m_materializer.playerAudioEnabledOf(stored("s1")));
}

TEST_F(SessionRepositoryImplTest, AFlagOnAMissingSessionIsNotFoundAndWritesNothing)
{
    const Result<void> results[] = {
        runTask(m_sessions.deleteSession("s_gone")),
        runTask(m_sessions.setUploadExcluded("s_gone", true)),
        runTask(m_sessions.setPlayerAudioEnabled("s_gone", false)),
        runTask(m_sessions.setPlayerAccess("s_gone", true)),
    };
    for (const auto &result : results) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.failure().kind(), FailureKind::NotFound);
        EXPECT_EQ(result.failure().message(), "Session not found");
    }
    EXPECT_TRUE(m_writes.empty());
}

TEST_F(SessionRepositoryImplTest, FindAndWatchOneSession)
{
    EXPECT_EQ(runTask(m_sessions.findById("s1")).value(), std::nullopt);
    std::vector<std::optional<std::string>> titles;
    auto subscription =
        m_sessions.watchById("s1").listen([&](const Result<std::optional<SessionV2>> &s) {
            ASSERT_TRUE(s.ok()) << s.failure().toString();
            titles.push_back(s.value() ? std::optional(s.value()->title) : std::nullopt);
        });
    ASSERT_TRUE(runUntil([&] { return !titles.empty(); }));
    put(session("s1", "team-1"));
    ASSERT_TRUE(runUntil([&] { return titles.back().has_value(); }));
    EXPECT_EQ(titles.front(), std::nullopt);
    EXPECT_EQ(titles.back(), "s1");
    const auto found = runTask(m_sessions.findById("s1"));
    ASSERT_TRUE(found.ok() && found.value());
    EXPECT_EQ(found.value()->homeEntityId, std::nullopt);
    EXPECT_EQ(found.value()->title, "s1");
}

TEST_F(SessionRepositoryImplTest, WithoutAPendingDeletionServiceNothingIsHidden)
{
    put(session("s1", "team-1"));
    SessionRepositoryImpl sessions{m_documents, m_materializer, m_clock, m_visibility};
    std::optional<Result<std::vector<SessionV2>>> latest;
    auto subscription = sessions.watchAll("team-1").listen(
        [&](const Result<std::vector<SessionV2>> &result) { latest = result; });
    ASSERT_TRUE(runUntil([&] { return latest.has_value(); }));
    EXPECT_EQ(sessionIds(*latest), (std::vector<std::string>{"s1"}));
}

TEST_F(SessionRepositoryImplTest, AnUnreadableDocumentIsLeftOutAndTheWatchesRecover)
{
    put(session("s1", "team-1"));
    std::vector<Result<std::vector<SessionV2>>> lists;
    std::vector<Result<std::optional<SessionV2>>> ones;
    int errors = 0;
    const auto countError = [&](std::exception_ptr) { ++errors; };
    auto all = m_sessions.watchAll("team-1").listen(
        [&](const Result<std::vector<SessionV2>> &r) { lists.push_back(r); }, countError);
    auto one = m_sessions.watchById("s1").listen(
        [&](const Result<std::optional<SessionV2>> &r) { ones.push_back(r); }, countError);
    ASSERT_TRUE(runUntil([&] { return !lists.empty() && !ones.empty(); }));

    const auto setState = [&](SqlValue state) {
        ASSERT_TRUE(
            runTask(m_db.customStatement("UPDATE documents SET crdt_state = ? WHERE id = 's1'",
                                         {std::move(state)}))
                .ok());
        m_db.markTablesUpdated({"documents"});
    };
    const auto stored = runTask(m_db.customSelect("SELECT crdt_state FROM documents"));
    ASSERT_TRUE(stored.ok() && stored.value().size() == 1);
    // The store leaves a document it cannot read out of its lists, so the others still show.
    setState(SqlValue{std::string{"not a document"}});
    ASSERT_TRUE(runUntil([&] {
        return lists.back().ok() && lists.back().value().empty() && ones.back().ok() &&
               !ones.back().value().has_value();
    }));

    setState(stored.value().front().values().front());
    ASSERT_TRUE(runUntil([&] {
        return lists.back().ok() && !lists.back().value().empty() && ones.back().ok() &&
               ones.back().value().has_value();
    }));
    EXPECT_EQ(sessionIds(lists.back()), std::vector<std::string>{"s1"});
    ASSERT_TRUE(ones.back().value().has_value());
    EXPECT_EQ(ones.back().value()->title, "s1");
    EXPECT_EQ(errors, 0); // one channel: nothing arrives as a stream error
}
