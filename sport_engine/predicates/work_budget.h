#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace zavro {

/// The work one projection may spend: one unit per rule node evaluated, per list element a list
/// operator or a helper visits, per value node copied into a new list or map (a text also per
/// `copiedTextBytesPerUnit` bytes), per byte of text a rule produces, and per hook, wiring
/// entry, metric action and warning byte the run goes through. Sport definitions come
/// from the cloud and are untrusted: nested `map`/`reduce` over long lists, or thousands of hooks
/// over thousands of actions, would otherwise keep a projection busy for minutes. Shared by
/// every engine of one projection; not thread-safe (a projection runs on one thread).
class WorkBudget
{
public:
    /// The 2,000-action match of the benchmark spends about 90,000 units; this leaves more than
    /// 500 times that for heavier definitions, while a runaway one still ends within seconds.
    static constexpr std::uint64_t perProjection = 50'000'000;

    /// A copy of a long text is work like copying that many small values: a text of this many
    /// bytes costs one unit more than a number.
    static constexpr std::uint64_t copiedTextBytesPerUnit = 16;

    explicit WorkBudget(std::uint64_t units = perProjection) : m_limit(units), m_remaining(units) {}

    /// Takes `units` or fails with `PredicateException::invalidArgs(where, ...)` naming the limit.
    void spend(std::uint64_t units, const std::string &where);
    /// Takes `copyUnits` of every node of `value`, counted without recursion: for a value about
    /// to be copied, so that copies of large data add up like the work they are.
    void spendOn(const nlohmann::ordered_json &value, const std::string &where);
    /// What copying one node (not its children) costs: 1, and for a text one more per
    /// `copiedTextBytesPerUnit` bytes.
    static std::uint64_t copyUnits(const nlohmann::ordered_json &node);
    std::uint64_t limit() const { return m_limit; }
    std::uint64_t spent() const { return m_limit - m_remaining; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_remaining;
};

} // namespace zavro
