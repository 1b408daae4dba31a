#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "domain/features/sync/rejected_local_changes_repository.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Turns the sync engine's permission signals into membership refreshes: a growing count of own
/// changes the peers refused for a missing permission, and the engine's own requests for a
/// fresh token. Main thread only; a process-lifetime singleton.
class PermissionRejectionRefresher
{
public:
    using Request = std::function<void(std::string reason)>;

    /// `rejections` replays its current list to a new listener.
    PermissionRejectionRefresher(Request refreshAfterReconnect, Request refreshNow,
                                 Stream<std::string> refreshRequests,
                                 Stream<std::vector<RejectedLocalDocument>> rejections);

    /// Subscribes to both streams once; later calls add nothing.
    void start();

private:
    void onRejections(const std::vector<RejectedLocalDocument> &documents);
    void onRefreshRequested(const std::string &code);

    Request m_refreshAfterReconnect;
    Request m_refreshNow;
    Stream<std::string> m_requestStream;
    Stream<std::vector<RejectedLocalDocument>> m_rejectionStream;
    Subscription m_requests;
    Subscription m_rejections;
    bool m_started = false;
    /// The refused changes of the last list; none before the first, which only sets it.
    std::optional<std::int64_t> m_refused;
    ZavroLogger m_logger{"PermissionRejectionRefresher"};
};

} // namespace zavro
