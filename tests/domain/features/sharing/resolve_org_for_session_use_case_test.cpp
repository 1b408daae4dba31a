/*
 * Runs the use case that finds the organisation for a session against an in-memory document store
 * and a fake sign-in state, one outcome per row. A row gives just a session id and whether an
 * account is signed in; the stored documents and memberships are the same for all rows. The lookup
 * goes from session id to document, from the document's entity id to a membership, and from there
 * to the organisation. A gap at any of these steps has to end in an empty optional, not in an
 * error.
 */
#include "domain/features/sharing/resolve_org_for_session_use_case.h"

#include "domain/crdt/document_repository.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <map>

using namespace zavro;
using zavro::test::runTask;

namespace {

/// Answers reads from a map; a read of "broken" fails. Only reads are used here.
class StoredDocuments final : public DocumentRepository
{
public:
    // Public so that a test can fill it before the use case runs; the key, not the id inside the
    // document, is what a read looks up.
    std::map<std::string, CrdtDocument> documents;

    QCoro::Task<Result<void>> upsertDocument(CrdtDocument) override { co_return Result<void>{}; }
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override
    {
        // Comes before the lookup, so this id fails whatever the map holds.
        if (id == "broken")
            co_return Failure::databaseUnavailable(DatabaseUnavailableReason::Busy);
        const auto found = documents.find(id);
        // An absent document is a successful read with an empty optional. "s-missing" and "broken"
        // therefore take different paths, though both rows expect no organisation.
        if (found == documents.end())
            co_return std::optional<CrdtDocument>{};
        co_return std::optional<CrdtDocument>(found->second);
    }
    Stream<std::optional<CrdtDocument>> watchDocument(std::string) override { return {}; }
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string, std::optional<std::string>,
                                                           bool) override
    {
        return {};
    }
    Stream<std::vector<CrdtDocument>> watchDocumentsByParent(std::string,
                                                             std::optional<std::string>) override
    {
        return {};
    }
};

CrdtDocument sessionOfTeam(const std::string &id, std::optional<std::string> entityId)
{
    // The team travels as the entity id of the metadata; std::nullopt and "" are distinct inputs
    // here.
    CrdtMeta meta;
    meta.entityId = std::move(entityId);
    return CrdtDocument(id, meta, "session");
}

ServerAuthSession resolveOrgSignedIn(std::vector<EntityMembership> memberships)
{
    ServerAuthSession session;
    session.token = "token";
    session.userId = "user-1";
    // Differs from all the membership organisations, so a fallback to it would show up as a wrong
    // result.
    session.orgId = "org-of-the-account";
    session.entityMemberships = std::move(memberships);
    return session;
}

struct OrgCase
{
    const char *name;
    const char *sessionId;
    bool signedIn;
    std::optional<std::string> expected;
};

class ResolveOrgForSessionUseCaseTest : public ::testing::TestWithParam<OrgCase>
{
};

TEST_P(ResolveOrgForSessionUseCaseTest, GivesTheOrganisationOfTheFirstMembershipThatMapsTheTeam)
{
    auto documents = std::make_shared<StoredDocuments>();
    // "team-9" of s-other appears in none of the memberships below.
    documents->documents.emplace("s-team", sessionOfTeam("s-team", "team-1"));
    documents->documents.emplace("s-other", sessionOfTeam("s-other", "team-9"));
    documents->documents.emplace("s-no-team", sessionOfTeam("s-no-team", std::nullopt));
    documents->documents.emplace("s-empty-team", sessionOfTeam("s-empty-team", ""));
    auto auth = std::make_shared<test::FakeAuthStateRepository>();
    if (GetParam().signedIn)
        // The first membership of team-1 has no organisation, the second an empty one: neither
        // counts, and the account's own organisation is no stand-in for the team's.
        auth->setSession(
            resolveOrgSignedIn({EntityMembership{"team-1", {MemberRole::Spieler}},
                                EntityMembership{"team-1", {MemberRole::Spieler}, ""},
                                EntityMembership{"team-2", {MemberRole::Trainer}, "org-2"},
                                EntityMembership{"team-1", {MemberRole::Trainer}, "org-1"},
                                EntityMembership{"team-1", {MemberRole::Trainer}, "org-x"}}));

    ResolveOrgForSessionUseCase useCase(documents, auth);

    // For "s-team" the document gives team-1: the first two memberships are passed over, team-2
    // does not match, the fourth gives "org-1", and "org-x" comes too late.
    EXPECT_EQ(runTask(useCase.call(GetParam().sessionId)), GetParam().expected);
}

// The row's name becomes the test's suffix, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveOrgForSessionUseCaseTest,
    ::testing::Values(OrgCase{"MappedTeam", "s-team", true, "org-1"},
                      OrgCase{"SignedOut", "s-team", false, std::nullopt},
                      OrgCase{"NoDocument", "s-missing", true, std::nullopt},
                      OrgCase{"UnreadableDocument", "broken", true, std::nullopt},
                      OrgCase{"DocumentWithoutTeam", "s-no-team", true, std::nullopt},
                      OrgCase{"DocumentWithEmptyTeam", "s-empty-team", true, std::nullopt},
                      OrgCase{"NoMembershipForTheTeam", "s-other", true, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
