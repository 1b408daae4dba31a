#pragma once

#include <cstdint>
#include <string>

namespace zavro {

/// The work one projection may spend on rules: one unit per rule node evaluated, per list element
/// a list operator or a helper visits, and per value node copied into a new list or map. Sport
/// definitions come from the cloud and are untrusted: nested `map`/`reduce` over long lists would
/// otherwise keep the main thread busy for minutes. Shared by every engine of one projection;
/// not thread-safe (a projection runs on one thread).
class WorkBudget
{
public:
    /// The 2,000-action match of the benchmark spends about 25,000 units; this leaves 2,000
    /// times that for heavier definitions, while a runaway rule still ends within seconds.
    static constexpr std::uint64_t perProjection = 50'000'000;

    explicit WorkBudget(std::uint64_t units = perProjection) : m_limit(units), m_remaining(units) {}

    /// Takes `units` or fails with `PredicateException::invalidArgs(where, ...)` naming the limit.
    void spend(std::uint64_t units, const std::string &where);
    std::uint64_t limit() const { return m_limit; }
    std::uint64_t spent() const { return m_limit - m_remaining; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_remaining;
};

} // namespace zavro
