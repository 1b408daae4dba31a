/*
 * Keeps a short, ordered memory of box addresses and mirrors the last good one to a store through
 * the options' callbacks. seed() fills it from the store, remember() and forget() change it as
 * boxes answer or are rejected, and urls() offers the addresses to try. m_entries and m_last
 * change at once, while the store is written by a background task, so callers do not wait for it.
 */
#include "data/repositories/box/known_good_recorders.h"

#include "core/log/zavro_logger.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_discovery_log.h"

#include <algorithm>
#include <set>

namespace zavro {

KnownGoodRecorders::KnownGoodRecorders(const RecorderDiscoveryOptions &options, TaskSet &tasks,
                                       KeepAlive keepAlive, PreferenceCheck preferred)
    : m_options(options), m_tasks(tasks), m_keepAlive(std::move(keepAlive)),
      m_preferred(std::move(preferred))
{}

// Walks backwards because new entries are appended at the end.
std::vector<std::string> KnownGoodRecorders::urls() const
{
    std::vector<std::string> urls;
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        urls.push_back(it->first);
    return urls;
}

// An absent `url` clears the store. The lambda captures nothing and takes its values as
// parameters, since a coroutine frame copies parameters but not the captures of a closure that is
// soon destroyed.
void KnownGoodRecorders::persistInBackground(std::optional<std::string> url, const char *label)
{
    // The owner rides in the frame: the options and the store they reach live as long as the write.
    auto write = []([[maybe_unused]] std::shared_ptr<void> owner,
                    const RecorderDiscoveryOptions &options, std::optional<std::string> url,
                    std::string label) -> QCoro::Task<> {
        Result<void> written;
        if (url && options.persistUrl)
            written = co_await options.persistUrl(*url);
        else if (!url && options.clearPersistedUrl)
            written = co_await options.clearPersistedUrl();
        if (!written)
            recorderDiscoveryLog().warning(label, ErrorInfo(written.failure()));
    };
    m_tasks.start(write(m_keepAlive(), m_options, std::move(url), label));
}

QCoro::Task<> KnownGoodRecorders::seed(std::function<bool()> current)
{
    // Keeps the owner alive across the await, so the members used after it still exist.
    const auto owner = m_keepAlive();
    if (m_seeded)
        co_return;
    if (!m_options.loadPersistedUrl || m_last) {
        if (current())
            m_seeded = true;
        co_return;
    }
    auto stored = co_await m_options.loadPersistedUrl();
    if (!stored)
        recorderDiscoveryLog().warning("read last-known-good recorder url",
                                       ErrorInfo(stored.failure()));
    if (!current())
        co_return;
    // Set even when the read failed, so a failing store is not asked again.
    m_seeded = true;
    if (!stored || !stored.value() || stored.value()->empty())
        co_return;
    const auto numeric = numericUrl(*stored.value());
    if (!numeric) {
        recorderDiscoveryLog().info("discarded non-numeric persisted recorder url");
        co_return;
    }
    m_last = numeric;
    // The box id is unknown until the box answers, so it is left empty; a later remember() of this
    // URL replaces the entry.
    if (std::none_of(m_entries.begin(), m_entries.end(),
                     [&](const auto &entry) { return entry.first == *numeric; }))
        m_entries.emplace_back(*numeric, "");
    recorderDiscoveryLog().debug("seeded last-known-good recorder url from disk");
}

QCoro::Task<> KnownGoodRecorders::remember(RecorderHealth health, std::string url)
{
    const bool known = std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &entry) {
        return entry.first == url && entry.second == health.recorderId;
    });
    if (known && m_last == url)
        co_return;
    if (!m_preferred(health)) {
        recorderDiscoveryLog().debug("not remembering demoted recorder " + health.recorderId +
                                     " as last-known-good");
        co_return;
    }
    // Matches on either half: with (A, 1) and (B, 2) stored, remembering box 2 at A removes both
    // and leaves just (A, 2).
    std::erase_if(m_entries, [&](const auto &entry) {
        return entry.first == url || entry.second == health.recorderId;
    });
    m_entries.emplace_back(url, health.recorderId);
    // Drops from the front, so a ninth entry pushes out the oldest and never the one just added.
    while (m_entries.size() > capacity)
        m_entries.erase(m_entries.begin());
    // The store holds only the URL, so a different box at the same address needs no write.
    if (m_last != url) {
        m_last = url;
        persistInBackground(url, "persist last-known-good recorder url");
    }
}

void KnownGoodRecorders::forget(const std::string &recorderId,
                                const std::optional<std::string> &alsoUrl)
{
    // Collected before the entries are erased, because m_last is checked against these URLs
    // afterwards.
    std::set<std::string> forget;
    for (const auto &[url, id] : m_entries)
        if (id == recorderId)
            forget.insert(url);
    if (alsoUrl)
        forget.insert(*alsoUrl);
    std::erase_if(m_entries, [&](const auto &entry) { return forget.count(entry.first) > 0; });
    if (m_last && forget.count(*m_last)) {
        // With no entry left this becomes empty, and the write below then clears the store.
        m_last = m_entries.empty() ? std::nullopt : std::optional(m_entries.back().first);
        recorderDiscoveryLog().info(
            "recorder " + recorderId +
            " is no longer last-known-good (replacement: " + m_last.value_or("none") + ")");
        persistInBackground(m_last, "replace rejected last-known-good recorder url");
    }
}

} // namespace zavro
