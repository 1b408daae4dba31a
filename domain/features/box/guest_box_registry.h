#pragma once

#include <set>
#include <string>

namespace zavro {

/// The node ids of borrowed guest boxes: an opposing team's box whose stream this device watches
/// with a guest key. Discovery ignores such a box, and it never enters the trust store. Main
/// thread only; one per process.
class GuestBoxRegistry
{
public:
    /// True when the id is not empty and is borrowed.
    bool isBorrowed(const std::string &recorderId) const
    {
        return !recorderId.empty() && m_ids.count(recorderId) > 0;
    }
    /// Adds a non-empty id.
    void remember(const std::string &recorderId)
    {
        if (!recorderId.empty())
            m_ids.insert(recorderId);
    }
    void forget(const std::string &recorderId) { m_ids.erase(recorderId); }
    /// Clears the set and adds every non-empty id.
    template <typename Ids> void replaceAll(const Ids &recorderIds)
    {
        m_ids.clear();
        for (const auto &id : recorderIds)
            remember(id);
    }
    std::size_t size() const { return m_ids.size(); }

private:
    std::set<std::string> m_ids;
};

} // namespace zavro
