/*
 * Runs a download toggle as a coroutine with at most two attempts, the second only after the sheet
 * reports freed space. The outcome is overwritten by the second attempt, while the sheet count
 * grows after each finished showing.
 */
#include "app/shared/views/downloads/toggle_session_download.h"

#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/storage_full_sheet.h"

namespace zavro {

namespace {

bool isForLackOfRoom(const Result<void> &result)
{
    // The success test comes first, so failure() is read only from a result that holds one.
    return !result && (result.failure().kind() == FailureKind::StorageBudgetExceeded ||
                       result.failure().kind() == FailureKind::DiskNearFull);
}

} // namespace

QCoro::Task<SessionDownloadToggleOutcome>
toggleSessionDownload(SessionDownloadContainer *container, std::shared_ptr<StorageFullSheet> sheet,
                      std::function<bool()> mounted)
{
    SessionDownloadToggleOutcome outcome;
    auto first = container->toggleDownload();
    outcome.result = co_await std::move(first);
    // The mounted check precedes any further use of the raw container pointer, which may dangle
    // after a wait.
    if (!mounted() || !sheet || !isForLackOfRoom(outcome.result))
        co_return outcome;
    auto showing = sheet->show(outcome.result.failure());
    const bool freed = co_await std::move(showing);
    ++outcome.sheetsShown;
    if (!freed || !mounted())
        co_return outcome;
    auto second = container->toggleDownload();
    outcome.result = co_await std::move(second);
    // A second failure of another kind returns here with sheetsShown at 1.
    if (!mounted() || !isForLackOfRoom(outcome.result))
        co_return outcome;
    // Whatever the user does in this second sheet, the switch stays off until turned on again.
    auto again = sheet->show(outcome.result.failure());
    co_await std::move(again);
    ++outcome.sheetsShown;
    co_return outcome;
}

} // namespace zavro
