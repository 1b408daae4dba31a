/*
 * Listens to two streams of the sync engine and turns them into calls of two request callbacks.
 * Lists of refused changes are summed and compared with the previous sum in `m_refused`, and only
 * growth asks for a refresh. Explicit requests carry a code that selects the callback and is
 * passed on as the reason.
 */
#include "app/features/membership/permission_rejection_refresher.h"

#include "domain/features/sync/sync_authorization_refresh_notifier.h"

#include <exception>

namespace zavro {

PermissionRejectionRefresher::PermissionRejectionRefresher(
    Request refreshAfterReconnect, Request refreshNow, Stream<std::string> refreshRequests,
    Stream<std::vector<RejectedLocalDocument>> rejections)
    : m_refreshAfterReconnect(std::move(refreshAfterReconnect)),
      m_refreshNow(std::move(refreshNow)), m_requestStream(std::move(refreshRequests)),
      m_rejectionStream(std::move(rejections))
{}

void PermissionRejectionRefresher::start()
{
    if (m_started)
        return;
    m_started = true;
    // The current list is replayed to a new listener, and that first delivery sets the baseline in
    // `m_refused`.
    m_rejections = m_rejectionStream.listen(
        [this](const std::vector<RejectedLocalDocument> &documents) { onRejections(documents); },
        [this](std::exception_ptr error) {
            m_logger.warning("permission rejection watch", ErrorInfo::of(error));
        });
    m_requests =
        m_requestStream.listen([this](const std::string &code) { onRefreshRequested(code); },
                               [this](std::exception_ptr error) {
                                   m_logger.warning("sync refresh requests", ErrorInfo::of(error));
                               });
}

// Compares totals over all documents, not single documents. For lists with the totals 3, 5, 2 and
// 4, the first sets the baseline, 5 reports two new refusals, 2 only lowers the baseline, and 4
// reports two again.
void PermissionRejectionRefresher::onRejections(const std::vector<RejectedLocalDocument> &documents)
{
    std::int64_t total = 0;
    for (const auto &document : documents)
        total += document.rejectedChanges;
    // Stores the new total before any return, so a list that shrank lowers the baseline for the
    // next one.
    const auto previous = std::exchange(m_refused, total);
    // The first list is what was refused before this run: the token has been refreshed since.
    if (!previous || total <= *previous)
        return;
    m_logger.info("peer refused " + std::to_string(total - *previous) +
                  " own change(s) for missing permission — refreshing the JWT");
    if (m_refreshNow)
        m_refreshNow("sync_write_forbidden");
}

void PermissionRejectionRefresher::onRefreshRequested(const std::string &code)
{
    m_logger.info("sync asks for a fresh JWT (" + code + ")");
    // A refusal right after a reconnect takes the path that may skip the refresh when a token was
    // just fetched; every other code takes the plain request.
    const Request &request = code == SyncAuthorizationRefreshNotifier::refusedOnReconnect
                                 ? m_refreshAfterReconnect
                                 : m_refreshNow;
    // Either callback may be empty, and calling an empty `std::function` would throw.
    if (request)
        request(code);
}

} // namespace zavro
