/*
 * Runs one capability's init and apply against a single root object, with no run around it. The
 * constructor builds that root from the given parties and read models, and every call then gets a
 * fresh context made from it. Input is dumped before and after each checked call, so a capability
 * that edits its input fails right there.
 */
#include "tests/sport_engine/support/capability_harness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zavro::test {

using Json = nlohmann::ordered_json;

CapabilityHarness::CapabilityHarness(const CapabilityContract &capability, const char *parties,
                                     Json readModels)
    : m_capability(capability)
{
    // The harness does not count the actions it applies, so the capability sees this same meta on
    // every call.
    Json meta = Json::object();
    meta["last_reduced_hlc"] = nullptr;
    meta["actions_total"] = 0;
    meta["actions_synthetic"] = 0;
    m_root = ReducerContext::makeRoot(Json::parse(parties), std::move(readModels), std::move(meta));
}

ReducerContext CapabilityHarness::context() const
{
    // Static, so the array outlives the returned context even if that keeps only a reference.
    static const Json noActions = Json::array();
    return ReducerContext(m_root, noActions);
}

Json CapabilityHarness::init(const Json &config) const
{
    const Json before = config;
    Json state = m_capability.init(config, context());
    EXPECT_EQ(config.dump(), before.dump()) << "init changed its configuration";
    return state;
}

Json CapabilityHarness::init(const char *config) const
{
    return init(Json::parse(config));
}

std::string CapabilityHarness::initFailure(const char *config) const
{
    try {
        m_capability.init(Json::parse(config), context());
    } catch (const std::invalid_argument &e) {
        // Malformed JSON text escapes this catch, because nlohmann's parse error is not a
        // std::invalid_argument.
        return e.what();
    }
    return "no failure";
}

Json CapabilityHarness::apply(const Json &state, const std::string &op, const char *args,
                              const char *action) const
{
    Json record = Json::parse(R"({"id": "a1", "metadata": {}})");
    // Top-level keys are replaced whole: an action with its own id loses "a1", and its metadata is
    // not merged.
    record.update(Json::parse(action));
    const Json before = state;
    const Json argMap = Json::parse(args);
    Json next = m_capability.apply(state, record, op, argMap, context());
    EXPECT_EQ(state.dump(), before.dump()) << op << " changed the state it was given";
    return next;
}

Json CapabilityHarness::applied(const Json &state, const std::string &op, const char *args,
                                const char *action) const
{
    return m_capability.readModel(apply(state, op, args, action));
}

void expectFields(const Json &actual, const char *expected)
{
    const Json wanted = Json::parse(expected);
    // Keys found only in `actual` are ignored, but a nested object must match in full, key order
    // included.
    for (const auto &[key, value] : wanted.items()) {
        const auto it = actual.find(key);
        EXPECT_TRUE(it != actual.end()) << "missing " << key << " in " << actual.dump();
        if (it != actual.end()) {
            EXPECT_EQ(it->dump(), value.dump()) << key << " in " << actual.dump();
        }
    }
}

} // namespace zavro::test
