// Arbitrary bytes as one projection of the sport engine: {"definition", "parties", "actions"} as
// the match operation decodes them from the cloud. Nothing may crash, hang or leak; a projection
// either fails cleanly or gives a manifest that writes as JSON, the same on every run.
#include "core/json/bounded_json.h"
#include "sport_engine/capabilities/capability_args.h"
#include "sport_engine/capabilities/capability_contract.h"
#include "sport_engine/capabilities/capability_registry.h"
#include "sport_engine/capabilities/reducer_context.h"
#include "sport_engine/projector/sport_engine_projector.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

using Json = nlohmann::ordered_json;
using namespace zavro;

namespace {

// A small capability so that wiring, hook mutations and default widgets have something to reach.
class Tally : public CapabilityContract
{
public:
    const std::string &type() const override
    {
        static const std::string name = "Tally";
        return name;
    }
    Json init(const Json &config, const ReducerContext &context) const override
    {
        const auto start = config.find("start");
        if (start != config.end() && !start->is_number_integer())
            throw std::invalid_argument("Tally config: `start` must be an integer");
        Json state = Json::object();
        state["n"] = start == config.end() ? 0 : std::clamp<std::int64_t>(*start, -1000, 1000);
        state["parties"] = partyIds(context.parties());
        return state;
    }
    Json apply(const Json &state, const Json &action, const std::string &op, const Json &args,
               const ReducerContext &) const override
    {
        if (op != "add")
            return state;
        const Json by = resolveArg(action, args, "by");
        Json next = state;
        next["n"] = state.value("n", std::int64_t{0}) +
                    (by.is_number_integer() ? std::clamp<std::int64_t>(by, -1000, 1000) : 1);
        next["party"] = resolvePartyId(action, args);
        return next;
    }
    Json readModel(const Json &state) const override
    {
        Json model = Json::object();
        model["n"] = state.value("n", std::int64_t{0});
        model["terminated"] = state.value("n", std::int64_t{0}) >= 10;
        return model;
    }
    Json uiContribution() const override
    {
        return Json::parse(R"({"widgets": [{"id": "__default_tally", "type": "Tally",
            "bindings": {"n": "capabilities.__self.n"}}], "operator_controls": []})");
    }
};

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "sport engine invariant violated: %s\n", what);
    std::abort();
}

const Json &member(const Json &input, const char *key)
{
    static const Json missing;
    const auto it = input.find(key);
    return it == input.end() ? missing : *it;
}

// The built-in capabilities, so real sports project end to end, beside the small Tally.
const CapabilityRegistry &registry()
{
    static const CapabilityRegistry builtIn = CapabilityRegistry::defaults();
    static const CapabilityRegistry all = [] {
        std::vector<CapabilityFactory> factories = {[] { return std::make_unique<Tally>(); }};
        for (const auto &type : builtIn.types())
            factories.push_back([type] { return builtIn.resolve(type); });
        return CapabilityRegistry(factories);
    }();
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto input =
        BoundedJson::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!input.ok() || !input->is_object())
        return 0;
    // A budget far below the production one: the fuzzer looks for faults in the logic, and a
    // runaway rule must still end well inside its time-out.
    const SportEngineProjector projector(registry(), 200'000);
    const Json &definition = member(*input, "definition");
    const Json &parties = member(*input, "parties");
    const Json &actions = member(*input, "actions");
    const auto first = projector.project(definition, parties, actions, 1);
    const auto second = projector.project(definition, parties, actions, 2);
    if (first.ok() != second.ok())
        violated("the same inputs succeed once and fail once");
    if (!first.ok()) {
        if (!first.failure().message() || first.failure().message()->empty())
            violated("a failure without a text");
        return 0;
    }
    std::string text;
    try {
        text = first->manifest.dump();
    } catch (const std::exception &) {
        violated("a manifest that does not write as JSON");
    }
    if (second->manifest.dump() != text)
        violated("a projection that depends on the engine state version");
    return 0;
}
