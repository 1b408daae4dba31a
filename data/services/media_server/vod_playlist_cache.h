#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zavro {

/// The finished (end-listed) VOD playlists the proxy fetched lately, keyed by their upstream URL:
/// each one is answered from here for `lifetime`, at most `capacity` are kept, and storing one
/// first drops the expired ones and then the oldest. Main thread only; owned by the proxy.
class VodPlaylistCache
{
public:
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::size_t capacity = 16;

    struct Entry
    {
        std::string body;
        std::chrono::steady_clock::time_point expiresAt;
        /// The segments the playlist's body routes through the proxy, when there are any.
        std::optional<std::map<std::string, std::string>> routes;
        std::string source;
    };

    VodPlaylistCache(SteadyClock now, std::chrono::seconds lifetime);

    /// The entry while it is fresh; an expired one is dropped.
    std::optional<Entry> find(const std::string &url);
    void store(const std::string &url, const std::string &body,
               std::optional<std::map<std::string, std::string>> routes, const std::string &source);

private:
    SteadyClock m_now;
    std::chrono::seconds m_lifetime;
    std::map<std::string, Entry> m_entries;
    /// Oldest first.
    std::deque<std::string> m_order;
};

} // namespace zavro
