#pragma once

#include "crdt/changes/change_entry.h"

#include <string>
#include <vector>

namespace zavro {

/// The engine's organisation filter for what goes to the box. Its organisation is the empty text,
/// which admits every organisation and every change.
class DiagnosticSyncScope
{
public:
    const std::string &orgId() const { return m_orgId; }
    bool allows(const std::string &orgId) const { return m_orgId.empty() || orgId == m_orgId; }
    std::vector<ChangeEntry> filterChanges(std::vector<ChangeEntry> changes) const
    {
        return changes;
    }

private:
    std::string m_orgId;
};

} // namespace zavro
