/*
 * Builds the message texts of rule errors: each named constructor puts the operator name, key
 * count or detail into its own wording and hands it to the private constructor, which stores it
 * for `message`, `what` and `toString`.
 */
#include "sport_engine/predicates/predicate_exception.h"

namespace zavro {

PredicateException::PredicateException(std::string message) : m_message(std::move(message)) {}

PredicateException PredicateException::operatorNotAllowed(const std::string &name)
{
    return PredicateException("Operator not whitelisted: '" + name + "'");
}

PredicateException PredicateException::multipleKeys(std::size_t keyCount)
{
    return PredicateException(
        "JSONLogic predicate must have exactly one operator key per object, got " +
        std::to_string(keyCount));
}

PredicateException PredicateException::invalidArgs(const std::string &name,
                                                   const std::string &detail)
{
    return PredicateException("Invalid arguments for '" + name + "': " + detail);
}

PredicateException PredicateException::helperNotRegistered(const std::string &name)
{
    return PredicateException("Domain helper not registered: '" + name + "'");
}

// The prefix is added here on each call, so `what` returns the bare message without it.
std::string PredicateException::toString() const
{
    return "PredicateException: " + m_message;
}

} // namespace zavro
