#pragma once

#include "sport_engine/predicates/helper_registry.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

namespace zavro {

class EvaluationContext;

/// Evaluates rules of sport definitions: JSON where an object of one key is an operation and
/// every other value a literal. Only whitelisted operators and the registered domain helpers run.
/// Pure: it keeps nothing between calls and never changes the rule, the context or its data.
/// Every failure is a `PredicateException`; rules nesting deeper than `maxJsonDepth`, values built
/// deeper than that, texts longer than `maxTextBytes`, lists longer than `maxListElements` and
/// work past the context's budget fail the same way instead of exhausting the stack, the memory
/// or the time.
class Engine
{
public:
    /// The longest text a rule may build (UTF-8 bytes): far above any label or id, and small
    /// enough that a text doubled in a `reduce` is refused after about twenty steps.
    static constexpr std::size_t maxTextBytes = std::size_t{1} << 20;
    /// The most elements a list built by a rule may hold: twenty times the longest match the
    /// benchmark projects, and small enough that a list doubled in a `reduce` is refused within
    /// a second even in a sanitizer build.
    static constexpr std::size_t maxListElements = 100'000;

    explicit Engine(HelperRegistry helpers = HelperRegistry{});

    nlohmann::ordered_json evaluate(const nlohmann::ordered_json &rule,
                                    const EvaluationContext &context) const;
    /// `truthy(evaluate(rule, context))` without copying a result that is part of the data.
    bool test(const nlohmann::ordered_json &rule, const EvaluationContext &context) const;

    /// Null, false, zero, the empty text and empty lists and maps are falsy; a NaN is truthy.
    static bool truthy(const nlohmann::ordered_json &value);
    /// The equality of "==": lists and maps equal only themselves (the same object).
    static bool looseEquals(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b);
    /// The equality of "===": no list or map equals anything.
    static bool strictEquals(const nlohmann::ordered_json &a, const nlohmann::ordered_json &b);

    const HelperRegistry &helpers() const { return m_helpers; }

private:
    HelperRegistry m_helpers;
};

} // namespace zavro
