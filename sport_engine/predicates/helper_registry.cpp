/*
 * Maps names to shared helper objects, with the built-in set registered on default construction
 * and `empty()` bypassing it through a private tag constructor. Lookups all go through `find`,
 * which reports an unknown name as null; `get` turns that null into an exception.
 */
#include "sport_engine/predicates/helper_registry.h"

#include "sport_engine/predicates/domain_helper.h"
#include "sport_engine/predicates/helpers/capability_helpers.h"
#include "sport_engine/predicates/helpers/event_helpers.h"
#include "sport_engine/predicates/predicate_exception.h"

namespace zavro {

HelperRegistry::HelperRegistry()
{
    registerHelper(std::make_shared<EventSeen>());
    registerHelper(std::make_shared<EventCountOfType>());
    registerHelper(std::make_shared<EventSeenInPhase>());
    registerHelper(std::make_shared<ScoreTied>());
    registerHelper(std::make_shared<CurrentParty>());
    registerHelper(std::make_shared<PhaseTerminated>());
    registerHelper(std::make_shared<CapabilityTerminated>());
}

HelperRegistry HelperRegistry::empty()
{
    return HelperRegistry(Empty{});
}

void HelperRegistry::registerHelper(std::shared_ptr<const DomainHelper> helper)
{
    // The name is copied out first because the key is moved into the map while the helper is
    // handed over. `helper` must not be null, as it is dereferenced here.
    auto name = helper->name();
    m_helpers[std::move(name)] = std::move(helper);
}

bool HelperRegistry::has(std::string_view name) const
{
    return find(name) != nullptr;
}

const DomainHelper &HelperRegistry::get(std::string_view name) const
{
    const auto *helper = find(name);
    if (!helper)
        throw PredicateException::helperNotRegistered(std::string(name));
    return *helper;
}

const DomainHelper *HelperRegistry::find(std::string_view name) const
{
    // The map's transparent comparator lets a `string_view` be searched without building a string.
    const auto it = m_helpers.find(name);
    return it == m_helpers.end() ? nullptr : it->second.get();
}

} // namespace zavro
