#include "sport_engine/predicates/work_budget.h"

#include "sport_engine/predicates/predicate_exception.h"

namespace zavro {

void WorkBudget::spend(std::uint64_t units, const std::string &where)
{
    if (units > m_remaining) {
        m_remaining = 0;
        throw PredicateException::invalidArgs(where, "work budget of " + std::to_string(m_limit) +
                                                         " steps per projection exceeded");
    }
    m_remaining -= units;
}

} // namespace zavro
