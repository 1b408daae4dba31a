#pragma once

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

/// The sessions the cloud has confirmed: committed by a pull or push delivery, or accepted as this
/// device's own change. The session channel subscriber opens a channel for each. Main thread only;
/// one instance for the process.
class DizuvorareSessionConfirmationNotifier
{
public:
    DizuvorareSessionConfirmationNotifier() = default;
    ~DizuvorareSessionConfirmationNotifier() { m_confirmed.close(); }
    DizuvorareSessionConfirmationNotifier(const DizuvorareSessionConfirmationNotifier &) = delete;
    DizuvorareSessionConfirmationNotifier &
    operator=(const DizuvorareSessionConfirmationNotifier &) = delete;

    /// Announces each distinct non-empty id of the call once, in first-seen order; nothing once
    /// closed.
    void confirm(const std::vector<std::string> &sessionIds);
    void close() { m_confirmed.close(); }
    /// Shared by every listener; a late listener gets only later ids.
    Stream<std::string> confirmedSessionIds() const { return m_confirmed.stream(); }

private:
    StreamController<std::string> m_confirmed;
};

} // namespace zavro
