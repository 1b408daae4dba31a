/*
 * Checks the model behind the storage full sheet without any QML: the order of the sessions, the
 * sum of the ticked ones, and what confirming and cancelling do. Each test prepares the fake
 * session stream, budget and delete use case, then calls open(), which builds the model and waits
 * until it has loaded. The order matters, because the model keeps the session list it got on
 * opening. Results are read from the model, its finished signal and the calls the fakes recorded.
 */
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/views/downloads/storage_full_sheet_model.h"
#include "tests/fakes/fake_delete_local_session_use_case.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/run_task.h"

#include "core/log/log_hub.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Entries differ in age only through the day, which has to be a valid day of March. The title is
// derived from the id.
LocalSessionEntry entry(std::string id, int day, std::int64_t bytes)
{
    // 2026-03-<day> 12:00 UTC.
    const auto base = std::chrono::sys_days{std::chrono::year{2026} / 3 / day} + 12h;
    return {id, "Session " + id, base, 1, bytes, true};
}

class StorageFullSheetModelTest : public testing::Test
{
protected:
    // Returns a model that has finished loading, so tests can read rows and summary at once. The
    // default of 2048 missing bytes reads "2.0 kB", as sizes are divided by 1024.
    std::unique_ptr<StorageFullSheetModel> open(std::int64_t missing = 2048)
    {
        StorageFullSheetServices services;
        services.localSessions = [this] { return m_sessions.stream(); };
        services.deleteLocalSession = m_delete;
        services.budget = m_budget;
        auto model = std::make_unique<StorageFullSheetModel>(
            services, missing, [this]() -> const AppLocalizations & { return *m_l10n; });
        // EXPECT and not ASSERT, because the fatal form can only be used in functions returning
        // void.
        EXPECT_TRUE(runUntil([&] { return !model->loading(); }));
        return model;
    }
    // The session ids in row order, so one comparison checks both content and sorting.
    static QStringList ids(const StorageFullSheetModel &model)
    {
        QStringList out;
        for (const auto &row : model.sessions()->rows())
            out << row.toMap().value("sessionId").toString();
        return out;
    }

    std::unique_ptr<AppLocalizations> m_l10n = defaultAppLocalizations();
    // Deliberately not in order of age: days 10, 20 and 1 have to come out as old, mid, new.
    BehaviorSubject<std::vector<LocalSessionEntry>> m_sessions{std::vector<LocalSessionEntry>{
        entry("mid", 10, 1536), entry("new", 20, 1536), entry("old", 1, 4096)}};
    std::shared_ptr<FakeDeleteLocalSessionUseCase> m_delete =
        std::make_shared<FakeDeleteLocalSessionUseCase>();
    std::shared_ptr<FakeStorageBudgetRepository> m_budget =
        std::make_shared<FakeStorageBudgetRepository>();
};

TEST_F(StorageFullSheetModelTest, ListsTheOldestFirstAndSumsTheSelection)
{
    auto model = open();
    EXPECT_EQ(ids(*model), (QStringList{"old", "mid", "new"}));
    // Without a budget measured: nothing used, no cap known.
    EXPECT_EQ(model->summary(), "Zavro's limit is reached (0 B / —). You still need 2.0 kB. "
                                "Which sessions should be deleted locally?");
    EXPECT_FALSE(model->canConfirm());
    struct Step
    {
        const char *id;
        bool selected;
        const char *line;
    };
    // Each step builds on the one before. Ticking mid and new gives 1536 + 1536 = 3072 bytes,
    // shown as 3.0 kB, and unticking mid leaves the 1.5 kB of new. An empty line stands for no
    // selection, which is also when confirming is not possible.
    const Step steps[] = {
        {"mid", true, "1 selected — 1.5 kB"},  {"new", true, "2 selected — 3.0 kB"},
        {"new", true, "2 selected — 3.0 kB"}, // ticking twice counts once
        {"mid", false, "1 selected — 1.5 kB"}, {"new", false, ""},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.id);
        model->setSelected(step.id, step.selected);
        EXPECT_EQ(model->selectionText(), QString::fromUtf8(step.line));
        EXPECT_EQ(model->canConfirm(), QString::fromUtf8(step.line).size() > 0);
    }
    // The list is the one of the opening: later changes do not reach the sheet.
    m_sessions.add({});
    EXPECT_EQ(ids(*model).size(), 3);
}

TEST_F(StorageFullSheetModelTest, ConfirmDeletesInTickOrderThroughTheUseCaseAndGoesOnPastAFailure)
{
    StorageBudget budget;
    budget.capBytes = 10LL << 30;
    budget.usage.downloadsBytes = 9LL << 30;
    budget.usage.databaseBytes = 1LL << 30;
    // Published before open(), so the summary has figures: 9 GiB of downloads and 1 GiB of
    // database make 10.0 GB used of 10.0 GB.
    m_budget->publish(budget);
    std::vector<std::string> warnings;
    // The log hub is shared by the whole process, so only records with the key of the sheet are
    // collected.
    auto logs = LogHub::instance().records().listen([&](const LogRecord &record) {
        if (record.key == "StorageFullSheet")
            warnings.push_back(record.message);
    });
    m_delete->failingIds = {"new"};
    auto model = open();
    EXPECT_EQ(model->summary(),
              "Zavro's limit is reached (10.0 GB / 10.0 GB). You still need 2.0 kB. "
              "Which sessions should be deleted locally?");
    QSignalSpy finished(model.get(), &StorageFullSheetModel::finished);
    // Ticked in the opposite order to the list, where old comes first, so the recorded calls can
    // tell tick order from list order.
    model->setSelected("new", true);
    model->setSelected("old", true);
    model->confirm();
    EXPECT_TRUE(model->deleting());
    EXPECT_FALSE(model->canConfirm());
    model->confirm(); // while deleting: nothing more
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }));
    // One of the two deletions worked, so the answer is still that space was freed.
    EXPECT_TRUE(finished.front().front().toBool());
    EXPECT_EQ(m_delete->calls, (std::vector<std::string>{"new", "old"}));
    // A single entry for two deletions: the budget is asked once per confirmation, not once per
    // session.
    EXPECT_EQ(m_budget->reasons, std::vector<std::string>{"storage_full_sheet_cleanup"});
    EXPECT_EQ(warnings, std::vector<std::string>{"StorageFullSheet: delete failed for new"});
}

TEST_F(StorageFullSheetModelTest, CancelAnswersNothingFreedAndAnEmptyListCannotConfirm)
{
    // Emptied before open(), as a later change would not reach the model.
    m_sessions.add({});
    auto model = open();
    EXPECT_TRUE(model->empty());
    // An id that is not in the list must not become a selection, so the confirm after it deletes
    // nothing.
    model->setSelected("ghost", true);
    model->confirm();
    QSignalSpy finished(model.get(), &StorageFullSheetModel::finished);
    model->cancel();
    // Checked without waiting: cancel() emits the signal before it returns.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_TRUE(m_delete->calls.empty());
}

} // namespace
