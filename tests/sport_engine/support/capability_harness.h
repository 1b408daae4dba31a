#pragma once

#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zavro::test {

/// Drives one capability outside a run: a context over given parties and read models, and
/// operations that also check the state they are handed is left untouched.
class CapabilityHarness
{
public:
    explicit CapabilityHarness(
        const CapabilityContract &capability,
        const char *parties = R"([{"id": "p1"}, {"id": "p2"}])",
        nlohmann::ordered_json readModels = nlohmann::ordered_json::object());

    ReducerContext context() const;
    nlohmann::ordered_json &readModels() { return m_root["capabilities"]; }

    nlohmann::ordered_json init(const nlohmann::ordered_json &config) const;
    /// `init` from JSON text.
    nlohmann::ordered_json init(const char *config) const;
    /// The message of the `std::invalid_argument` that `init` throws, or "no failure".
    std::string initFailure(const char *config) const;
    /// `apply` for an action {"id": "a1"} merged with `action`; fails the test when the given
    /// state changed.
    nlohmann::ordered_json apply(const nlohmann::ordered_json &state, const std::string &op,
                                 const char *args = "{}", const char *action = "{}") const;
    /// The read model after `apply`.
    nlohmann::ordered_json applied(const nlohmann::ordered_json &state, const std::string &op,
                                   const char *args = "{}", const char *action = "{}") const;

private:
    const CapabilityContract &m_capability;
    nlohmann::ordered_json m_root;
};

/// Fails the test for every key of the JSON text `expected` whose value in `actual` differs
/// (compared as dumped text, so an integer never passes for a real).
void expectFields(const nlohmann::ordered_json &actual, const char *expected);

/// One operation of a scripted case.
struct Step
{
    const char *op;
    const char *args = "{}";
    const char *action = "{}";
};

} // namespace zavro::test
