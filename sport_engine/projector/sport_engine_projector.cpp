/*
 * Runs one projection from raw JSON to a manifest and turns the exceptions thrown on the way into
 * failures. `project` checks the nesting depth and then the shape of the three inputs, replays the
 * actions through the reducer and passes its result to the manifest generator. Both stages draw on
 * one budget, so units the replay has used are no longer there for the manifest.
 */
#include "sport_engine/projector/sport_engine_projector.h"

#include "sport_engine/metrics/metric_exception.h"
#include "sport_engine/predicates/predicate_exception.h"
#include "sport_engine/predicates/work_budget.h"

#include "crdt/json/json_read.h"

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Every walk over the inputs (copies, compares, the rules) recurses per level: a hostile
// definition nested thousands deep is refused before anything walks it.
void checkDepth(const Json &value, const char *name)
{
    if (jsonDepth(value, maxJsonDepth) > maxJsonDepth)
        throw PredicateException::invalidArgs(name, "nests deeper than maxJsonDepth (" +
                                                        std::to_string(maxJsonDepth) + " levels)");
}

} // namespace

SportEngineProjector::SportEngineProjector(CapabilityRegistry registry, std::uint64_t workBudget)
    : m_reducer(registry), m_manifests(registry), m_workBudget(workBudget)
{}

Result<ProjectorOutput> SportEngineProjector::project(const Json &sportDefinition,
                                                      const Json &parties,
                                                      const Json &sessionActions,
                                                      std::int64_t engineStateVersion) const
{
    static_cast<void>(engineStateVersion); // the output is the same for every version
    try {
        checkDepth(sportDefinition, "sportDefinition");
        checkDepth(parties, "parties");
        checkDepth(sessionActions, "sessionActions");
        if (!sportDefinition.is_object())
            throw std::invalid_argument("The sport definition must be an object");
        if (!parties.is_array())
            throw std::invalid_argument("The parties must be a list");
        if (!sessionActions.is_array())
            throw std::invalid_argument("The session actions must be a list");
        // `m_workBudget` is only the starting amount. The counter itself is local, so calls do not
        // use up each other's units and the method can stay const.
        WorkBudget budget(m_workBudget);
        const ReducerResult result =
            m_reducer.run(parties, sessionActions, sportDefinition, &budget);
        return ProjectorOutput{m_manifests.generate(parties, result, sportDefinition, &budget)};
    } catch (const PredicateException &e) {
        // The handlers go from specific to general. `PredicateException` derives from
        // `std::exception`, so with the last handler first a rule error would be reported as
        // unknown instead of as a validation failure.
        return Failure::validation({}, e.toString());
    } catch (const MetricException &e) {
        return Failure::validation({}, e.toString());
    } catch (const std::invalid_argument &e) {
        // Besides the shape checks above, this takes the errors the reducer throws for a malformed
        // hook `do` or a `__synthetic` value of the wrong type.
        return Failure::validation({}, std::string(e.what()));
    } catch (const std::exception &e) {
        return Failure::unknown(std::string(e.what()));
    }
}

} // namespace zavro
