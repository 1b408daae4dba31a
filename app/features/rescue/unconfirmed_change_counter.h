#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace zavro {

/// Counts, before the rescue screen deletes the database, this device's own changes that the
/// cloud has not confirmed yet: the ones that "Reset app completely" would lose for good. It reads
/// the database file directly, since on the rescue screen no service runs: own changes are those
/// of the nodes in the clock-state table, and a change counts unless its organisation's confirmed
/// frontier for its node is at or past its stamp. A missing database file has nothing to lose.
/// Nothing is written and no schema step runs. Main thread.
class UnconfirmedChangeCounter
{
public:
    /// The prefix of the peer row that holds the cloud-confirmed frontier of an organisation.
    static constexpr const char *confirmedPeerPrefix = "dizuvorare_confirmed:";

    explicit UnconfirmedChangeCounter(std::string databasePath);

    /// The count, or a failure when the file cannot be read or holds unreadable stamps; never a
    /// guessed 0.
    QCoro::Task<Result<std::int64_t>> count() const;

private:
    std::string m_databasePath;
};

} // namespace zavro
