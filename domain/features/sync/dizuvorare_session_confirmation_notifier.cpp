/*
 * Forwards a batch of session ids to the stream; duplicates are tracked per call, so a later call
 * can announce an id again.
 */
#include "domain/features/sync/dizuvorare_session_confirmation_notifier.h"

#include <set>

namespace zavro {

void DizuvorareSessionConfirmationNotifier::confirm(const std::vector<std::string> &sessionIds)
{
    std::set<std::string> seen;
    for (const auto &id : sessionIds) {
        // Checked before each id, so closing midway drops the rest.
        if (m_confirmed.isClosed())
            return;
        if (!id.empty() && seen.insert(id).second)
            m_confirmed.add(id);
    }
}

} // namespace zavro
