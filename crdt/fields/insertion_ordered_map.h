#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zavro {

/// A map from text keys that keeps the order in which keys were first inserted and never removes
/// a key (CRDT containers only grow). Lookup and insertion are constant time on average, so one
/// change to a large document costs what the change touches.
template <typename V> class InsertionOrderedMap
{
public:
    using Entry = std::pair<std::string, V>;

    const V *find(std::string_view key) const
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    V *find(std::string_view key)
    {
        const auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_entries[it->second].second;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    /// The value under `key`, inserted from `make()` at the end when the key is new.
    template <typename Make> V &findOrInsert(std::string_view key, Make &&make)
    {
        if (V *present = find(key))
            return *present;
        return insertNew(std::string{key}, std::forward<Make>(make)());
    }
    /// Replaces the value of a present key in place, or appends a new key.
    void set(std::string key, V value)
    {
        if (V *present = find(key)) {
            *present = std::move(value);
            return;
        }
        insertNew(std::move(key), std::move(value));
    }

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const InsertionOrderedMap &other) const { return m_entries == other.m_entries; }

private:
    V &insertNew(std::string key, V value)
    {
        m_index.emplace(key, m_entries.size());
        m_entries.emplace_back(std::move(key), std::move(value));
        return m_entries.back().second;
    }

    struct KeyHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept
        {
            return std::hash<std::string_view>{}(key);
        }
    };

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> m_index;
};

} // namespace zavro
