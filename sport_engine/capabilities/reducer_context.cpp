/*
 * Gives capabilities a view of one root map by keeping pointers to the root and to its members
 * instead of copies. The members are looked up once, in the constructor, and toPredicateContext
 * hands the same values on to predicates.
 */
#include "sport_engine/capabilities/reducer_context.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

// Returns a reference into `root` or to `fallback`, and the constructor stores its address, so
// both must outlive the context.
const nlohmann::ordered_json &contextMember(const nlohmann::ordered_json &root, const char *key,
                                            const nlohmann::ordered_json &fallback)
{
    if (!root.is_object())
        return fallback;
    const auto it = root.find(key);
    return it == root.end() ? fallback : *it;
}

} // namespace

ReducerContext::ReducerContext(const nlohmann::ordered_json &root,
                               const nlohmann::ordered_json &actions, WorkBudget *budget,
                               const ActionIndex *actionIndex)
    : m_root(&root), m_parties(&contextMember(root, "parties", emptyJsonList())),
      m_capabilities(&contextMember(root, "capabilities", emptyJsonMap())),
      m_meta(&contextMember(root, "meta", emptyJsonMap())), m_actions(&actions), m_budget(budget),
      m_actionIndex(actionIndex)
{}

EvaluationContext ReducerContext::toPredicateContext() const
{
    return EvaluationContext(*m_root, *m_actions, *m_capabilities, m_budget, m_actionIndex);
}

nlohmann::ordered_json ReducerContext::makeRoot(nlohmann::ordered_json parties,
                                                nlohmann::ordered_json capabilities,
                                                nlohmann::ordered_json meta)
{
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["parties"] = std::move(parties);
    root["capabilities"] = std::move(capabilities);
    root["meta"] = std::move(meta);
    return root;
}

} // namespace zavro
