/*
 * Keeps playlist bodies in a map by URL, beside a queue of the same URLs in the order they were
 * stored. Lookups judge freshness by the injected clock, and storing sweeps the expired entries
 * before it makes room by age.
 */
#include "data/services/media_server/vod_playlist_cache.h"

#include <utility>

namespace zavro {

VodPlaylistCache::VodPlaylistCache(SteadyClock now, std::chrono::seconds lifetime)
    : m_now(std::move(now)), m_lifetime(lifetime)
{}

std::optional<VodPlaylistCache::Entry> VodPlaylistCache::find(const std::string &url)
{
    const auto cached = m_entries.find(url);
    if (cached == m_entries.end())
        return std::nullopt;
    if (cached->second.expiresAt > m_now())
        return cached->second;
    m_entries.erase(cached);
    return std::nullopt;
}

void VodPlaylistCache::store(const std::string &url, const std::string &body,
                             std::optional<std::map<std::string, std::string>> routes,
                             const std::string &source)
{
    const auto now = m_now();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.expiresAt <= now) {
            std::erase(m_order, it->first);
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    std::erase(m_order, url);
    m_entries.erase(url);
    // Leaves one free place for the new entry. A URL that find dropped may still head m_order;
    // erasing it changes nothing, so the loop goes on to the next oldest.
    while (m_entries.size() > capacity - 1) {
        m_entries.erase(m_order.front());
        m_order.pop_front();
    }
    m_entries[url] = Entry{body, now + m_lifetime, std::move(routes), source};
    m_order.push_back(url);
}

} // namespace zavro
