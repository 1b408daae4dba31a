#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace zavro {

class EvaluationContext;

/// The operands of an operation as written in the rule, not evaluated. They point into the rule,
/// which outlives the evaluation.
using RawOperands = std::vector<const nlohmann::ordered_json *>;

/// An operator with sport meaning, reached by its name before the core operators. Stateless.
class DomainHelper
{
public:
    virtual ~DomainHelper() = default;
    virtual const std::string &name() const = 0;
    /// Reads only the context's action list and read models. Returns a boolean, an integer, a
    /// text or null; fails with `PredicateException::invalidArgs` for wrong arguments.
    virtual nlohmann::ordered_json evaluate(const RawOperands &args,
                                            const EvaluationContext &context) const = 0;
};

} // namespace zavro
