/*
 * Checks how a team's roster is fetched over HTTP from a scripted server: what is sent, how the
 * answer is parsed and what is logged on failure. The API gets two functions, one that supplies
 * the token and one that opens a connection with it, and the tests steer it through the token and
 * the scripted answer.
 */
#include "data/repositories/entity_roster/entity_roster_api.h"

#include "core/log/log_hub.h"
#include "data/services/remote/zavro_server_connection.h"
#include "tests/data/services/remote/cloud_api_fixture.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

namespace {

// Takes the token by value, so the coroutine frame holds its own copy and doesn't depend on the
// lambda that started it.
QCoro::Task<std::optional<std::string>> tokenOf(std::optional<std::string> token)
{
    co_return token;
}

class EntityRosterApiTest : public zavro::test::CloudApiTest
{
protected:
    EntityRosterApi apiWithToken(std::optional<std::string> token)
    {
        // A null token stands for being signed out. The second function uses the fixture's server
        // and globals, so the returned API must not outlive the fixture.
        return EntityRosterApi([token] { return tokenOf(token); },
                               [this](std::optional<std::string> bearer) {
                                   return ZavroServerConnection::create(m_cloud.baseUrl(),
                                                                        &m_globals, bearer);
                               });
    }
    // Picks this API's warnings out of the shared log history, which holds the records of other
    // components too.
    std::vector<std::string> warnings() const
    {
        std::vector<std::string> lines;
        for (const auto &record : LogHub::instance().history())
            if (record.key == "EntityRosterApi" && record.level == LogLevel::Warning)
                lines.push_back(record.message);
        return lines;
    }
};

TEST_F(EntityRosterApiTest, SignedOutGivesAnEmptyRosterWithoutARequest)
{
    auto api = apiWithToken(std::nullopt);
    // Being signed out is an ordinary state: a success with no slots, no request and no warning.
    const auto roster = runTask(api.fetchRoster("team_1"));
    ASSERT_TRUE(roster);
    EXPECT_TRUE(roster.value().empty());
    EXPECT_TRUE(m_cloud.requests().empty());
    EXPECT_TRUE(warnings().empty());
}

TEST_F(EntityRosterApiTest, SlotsKeepTheServersOrderAndOnlyTextValues)
{
    // The space in "team 1" has to arrive encoded as %201 in the path, or the script wouldn't
    // match.
    m_cloud.scriptJson("/api/v1/entities/team%201/roster-slots", 200, R"({"data": [
        {"id": "s1", "name": "Lea", "number": "7", "position": "Rückraum"},
        {"id": 12, "name": "dropped: numeric id"},
        "not an object",
        {"id": "s2", "number": 9},
        {"id": "s3", "name": null, "position": "Tor"}
    ]})");
    auto api = apiWithToken("cloud_token_a");
    const auto roster = runTask(api.fetchRoster("team 1"));
    ASSERT_TRUE(roster) << roster.failure().toString();
    // Five entries give three slots: a numeric id or a non-object drops the entry, while a numeric
    // number (9) just becomes nullopt, and a missing or null name becomes an empty string.
    EXPECT_EQ(roster.value(), (std::vector<EntityRosterSlot>{
                                  {"s1", "Lea", "7", "Rückraum"},
                                  {"s2", "", std::nullopt, std::nullopt},
                                  {"s3", "", std::nullopt, "Tor"},
                              }));
    ASSERT_EQ(m_cloud.requests().size(), 1u);
    EXPECT_EQ(lastRequest().headers.at("authorization"), "Bearer cloud_token_a");
}

TEST_F(EntityRosterApiTest, AServerRefusalIsReturnedAndWarnedAboutNamingTheTeamButNotTheToken)
{
    struct Case
    {
        int status;
        FailureKind kind;
    };
    for (const auto &c : {Case{401, FailureKind::Unauthorized}, Case{500, FailureKind::Server}}) {
        SCOPED_TRACE(c.status);
        // The history is shared by the whole process; clearing it lets the count of one warning
        // below apply to this case alone.
        LogHub::instance().clearHistory();
        m_cloud.scriptJson("/api/v1/entities/team_1/roster-slots", c.status,
                           R"({"message": "no"})");
        auto api = apiWithToken("cloud_token_secret_a");
        const auto roster = runTask(api.fetchRoster("team_1"));
        ASSERT_FALSE(roster);
        EXPECT_EQ(roster.failure().kind(), c.kind);
        const auto lines = warnings();
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 tests for a prefix: the message has to begin with the call and the
        // team id.
        EXPECT_EQ(lines[0].rfind("fetchRoster(team_1) failed: ", 0), 0u) << lines[0];
        // Looks through records of every level and component, not just the warnings, since the
        // token could leak from any of them.
        for (const auto &record : LogHub::instance().history())
            EXPECT_EQ(record.message.find("cloud_token_secret_a"), std::string::npos);
    }
}

} // namespace
