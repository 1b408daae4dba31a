/*
 * Tests how SessionShareManagementCubit merges three sources into one list of rows: the outbox,
 * the server's shares and the link reports. Each test scripts the fake repo and outbox, builds a
 * cubit with make() and pumps the event loop until the asynchronous answer has landed. Loading
 * begins with construction, so whatever the first load should return has to be scripted before
 * make(). Rows are read back through the model, which covers the ids, order and values that the
 * sheet gets.
 */
#include "app/features/sharing/session_share_management_cubit.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "tests/fakes/fake_session_share_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runUntil;

namespace {

using Loaded = LoadableLoaded<SessionShareManagementView>;

SessionShareInfo serverShare(std::string id, std::string status = "active")
{
    SessionShareInfo share;
    share.id = std::move(id);
    share.status = std::move(status);
    // Registered is the default so that a row does not count as activating; the subtitle test
    // resets this field to get the activating case.
    share.linkRegistrationStatus = "registered";
    return share;
}

// Every row gets the same token, so the tests tell rows apart by short code, from which the row id
// is built: NEWCODE1 becomes pending.NEWCODE1.
PendingSessionShare outboxRow(std::string code, SessionShareOutboxStatus status,
                              std::optional<std::string> shareId = std::nullopt)
{
    PendingSessionShare row;
    row.token = std::string(43, 'T');
    row.shortCode = std::move(code);
    row.sessionId = "s1";
    row.status = status;
    row.shareId = std::move(shareId);
    return row;
}

class SessionShareManagementCubitTest : public ::testing::Test
{
protected:
    // The session id matches the one outboxRow() writes into its rows.
    std::unique_ptr<SessionShareManagementCubit> make()
    {
        return std::make_unique<SessionShareManagementCubit>("s1", m_repo, m_outbox);
    }
    /// The ids of the sheet's rows, in order.
    static std::vector<std::string> rowIds(const SessionShareManagementCubit &cubit)
    {
        // Reads through data() and IdRole instead of the rows() maps, so the role lookup that a
        // QML delegate relies on is exercised too.
        std::vector<std::string> ids;
        for (int i = 0; i < cubit.rows()->rowCount(); ++i)
            ids.push_back(cubit.rows()
                              ->data(cubit.rows()->index(i), NamedRowsModel::IdRole)
                              .toString()
                              .toStdString());
        return ids;
    }
    static QVariantMap row(const SessionShareManagementCubit &cubit, int i)
    {
        // at() needs an index in range, so callers wait for the rows or compare their ids first.
        return cubit.rows()->rows().at(i).toMap();
    }
    static ShareStatusKind statusOf(const QVariantMap &row)
    {
        // The enum travels through the map as an int and is cast back here, so a failed comparison
        // is about the status itself.
        return static_cast<ShareStatusKind>(row.value("status").toInt());
    }

    std::shared_ptr<test::FakeSessionShareRepo> m_repo =
        std::make_shared<test::FakeSessionShareRepo>();
    std::shared_ptr<test::FakeSessionShareOutbox> m_outbox =
        std::make_shared<test::FakeSessionShareOutbox>();
};

TEST_F(SessionShareManagementCubitTest, NothingSharedShowsTheEmptyListFromTheFirstOutboxList)
{
    // Holding the server's answer means the first expectation can only be met by the outbox list.
    m_repo->holdList();
    auto cubit = make();
    EXPECT_TRUE(cubit->empty()) << "the empty outbox list shows before the server answers";
    m_repo->releaseList();
    // empty() is already true before the release, so the condition also asks that the list was
    // fetched exactly once.
    runUntil([&] { return m_repo->listCalls == 1 && cubit->empty(); });
    EXPECT_TRUE(cubit->empty());
}

TEST_F(SessionShareManagementCubitTest, AShareTheServerListsIsShownOnceAsTheServers)
{
    // Three cases for the merge: a share with no server id yet, one whose id the server will list,
    // and a registered one whose id it will not list.
    m_outbox->publish({outboxRow("NEWCODE1", SessionShareOutboxStatus::Pending),
                       outboxRow("LISTED01", SessionShareOutboxStatus::Pending, "sh1"),
                       outboxRow("REGISTRD", SessionShareOutboxStatus::Registered, "sh9")});
    m_repo->holdList();
    auto cubit = make();
    // Before the server's list: every outbox row.
    EXPECT_EQ(rowIds(*cubit), (std::vector<std::string>{"pending.NEWCODE1", "pending.LISTED01",
                                                        "pending.REGISTRD"}));
    // Only sh1 comes back, so LISTED01 gives way to share.sh1, REGISTRD drops out and NEWCODE1
    // stays: three rows become two.
    m_repo->list = std::vector<SessionShareInfo>{serverShare("sh1")};
    m_repo->releaseList();
    runUntil([&] { return rowIds(*cubit).size() == 2; });
    // A registered row counts as listed once the server's list is there, even when it is not in
    // it; the one the server lists shows as the server's share.
    EXPECT_EQ(rowIds(*cubit), (std::vector<std::string>{"pending.NEWCODE1", "share.sh1"}));
    EXPECT_EQ(statusOf(row(*cubit, 0)), ShareStatusKind::StatusPending);
}

TEST_F(SessionShareManagementCubitTest, AnUnreachableServerShowsTheOutboxRowsOrElseTheFailure)
{
    // With the outbox empty there is nothing else to show, so the failure itself becomes the
    // state.
    m_repo->list = Failure::network();
    auto alone = make();
    runUntil([&] { return alone->failed(); });

    // The next expectation follows without pumping events, so the new outbox list has to reach the
    // running cubit within publish().
    m_outbox->publish({outboxRow("FAILED01", SessionShareOutboxStatus::Failed)});
    EXPECT_FALSE(alone->failed()) << "a later outbox list brings the sheet back";
    auto withRows = make();
    // Both cubits share one repo: the first call was made for alone, the second belongs to
    // withRows.
    runUntil([&] { return m_repo->listCalls == 2; });
    // The call count does not tell whether the cubit has handled the answer. These turns of the
    // event loop let the failure arrive; without them the check that it is not shown could pass
    // too early.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(withRows->failed());
    EXPECT_EQ(rowIds(*withRows), std::vector<std::string>{"pending.FAILED01"});
    EXPECT_EQ(statusOf(row(*withRows, 0)), ShareStatusKind::StatusFailed);
}

TEST_F(SessionShareManagementCubitTest, ShareRowsCarryWhatTheirSubtitleShows)
{
    auto revoked = serverShare("gone", "revoked");
    auto claimed = serverShare("claimed");
    claimed.audience = SessionShareAudience::Opponent;
    claimed.claimedByOrgName = "TSV Nord";
    claimed.resolveCount = 4;
    // ShareTime{} is the epoch, so the same number of seconds must come back from
    // toSecsSinceEpoch() below.
    claimed.expiresAt = ShareTime{} + std::chrono::seconds{1767225600};
    auto unregistered = serverShare("fresh");
    // A missing registration status is what makes the row activating; the revoked share keeps
    // "registered" and must not be.
    unregistered.linkRegistrationStatus.reset();
    m_repo->list = std::vector<SessionShareInfo>{revoked, claimed, unregistered};
    auto cubit = make();
    runUntil([&] { return rowIds(*cubit).size() == 3; });

    const auto gone = row(*cubit, 0), taken = row(*cubit, 1), fresh = row(*cubit, 2);
    EXPECT_EQ(statusOf(gone), ShareStatusKind::StatusRevoked);
    EXPECT_FALSE(gone.value("activating").toBool());
    EXPECT_EQ(static_cast<ShareAudienceKind>(taken.value("audience").toInt()),
              ShareAudienceKind::OpponentAudience);
    EXPECT_EQ(taken.value("claimedBy").toString(), "TSV Nord");
    EXPECT_EQ(taken.value("openCount").toLongLong(), 4);
    EXPECT_EQ(taken.value("expiresAt").toDateTime().toSecsSinceEpoch(), 1767225600);
    // No expiry was set on this share, and the row must then carry an invalid QVariant instead of
    // some default date.
    EXPECT_FALSE(gone.value("expiresAt").isValid());
    EXPECT_TRUE(fresh.value("activating").toBool());
}

TEST_F(SessionShareManagementCubitTest, OnlyLinksWithAReportGetATileAndAMissingCheckIsPending)
{
    SessionLinkReports silent;
    silent.linkId = "quiet";
    m_repo->reports = std::vector<SessionLinkReports>{silent};
    auto onlySilent = make();
    // A link without reports adds no row, so there is no row count to wait for; the loaded state
    // is inspected instead.
    runUntil([&] {
        const auto *loaded = std::get_if<Loaded>(&onlySilent->state());
        return loaded && loaded->data.reports.size() == 1;
    });
    EXPECT_FALSE(onlySilent->empty()) << "a link without reports still counts";
    EXPECT_TRUE(rowIds(*onlySilent).empty());

    SessionLinkReports incoming;
    incoming.linkId = "l1";
    incoming.direction = "incoming";
    SnapshotReportInfo latest, older;
    latest.copiedCount = 12;
    latest.skippedCount = 2;
    older.reducerCheck = "divergent";
    // The tile takes its numbers from the first report, 12 copied and 2 skipped. That report has
    // no reducer check, and the tile must say pending instead of borrowing "divergent" from the
    // older one.
    incoming.reports = {latest, older};
    m_repo->reports = std::vector<SessionLinkReports>{silent, incoming};
    auto cubit = make();
    runUntil([&] { return rowIds(*cubit).size() == 1; });
    const auto tile = row(*cubit, 0);
    EXPECT_EQ(tile.value("id").toString(), "report.l1");
    EXPECT_TRUE(tile.value("incoming").toBool());
    EXPECT_EQ(tile.value("copied").toLongLong(), 12);
    EXPECT_EQ(tile.value("skipped").toLongLong(), 2);
    EXPECT_EQ(static_cast<ReducerCheckKind>(tile.value("reducerCheck").toInt()),
              ReducerCheckKind::CheckPending);
}

TEST_F(SessionShareManagementCubitTest, ARevokeReloadsAndARefusedOneShowsTheFailure)
{
    m_repo->list = std::vector<SessionShareInfo>{serverShare("sh1")};
    auto cubit = make();
    runUntil([&] { return rowIds(*cubit).size() == 1; });

    // The second answer is scripted before the revoke, because the reload is part of the task that
    // revoke() returns.
    m_repo->list = std::vector<SessionShareInfo>{serverShare("sh1", "revoked")};
    auto revoking = cubit->revoke("sh1");
    // Once runTask() returns the reload is finished too, so the call count and the row can be
    // checked without another wait.
    test::runTask(std::move(revoking));
    EXPECT_EQ(m_repo->revoked, std::vector<std::string>{"sh1"});
    EXPECT_EQ(m_repo->listCalls, 2);
    EXPECT_EQ(statusOf(row(*cubit, 0)), ShareStatusKind::StatusRevoked);

    // The count is already 2 from the revoke above, so a reload after the refusal would show as 3.
    m_repo->revokeAnswer = Failure::network();
    auto refused = cubit->revoke("sh1");
    test::runTask(std::move(refused));
    EXPECT_TRUE(cubit->failed());
    EXPECT_EQ(m_repo->listCalls, 2) << "a refused revoke does not reload";
}

} // namespace
