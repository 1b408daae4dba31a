#pragma once

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

/// The sessions the cloud has confirmed: the session channel subscriber opens a refused channel
/// again when its session shows up here. Main thread only; one instance for the process.
class DizuvorareSessionConfirmationNotifier
{
public:
    ~DizuvorareSessionConfirmationNotifier() { m_confirmed.close(); }

    /// Emits each distinct non-empty id of the call once, in first-seen order; nothing once closed.
    void confirm(const std::vector<std::string> &sessionIds);
    void close() { m_confirmed.close(); }
    /// Broadcast; a late listener gets only later ids.
    Stream<std::string> confirmedSessionIds() const { return m_confirmed.stream(); }

private:
    StreamController<std::string> m_confirmed;
};

} // namespace zavro
