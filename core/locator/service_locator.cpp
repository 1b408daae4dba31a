/*
 * Keeps one registration per type in a shared state and creates, hands out and disposes the
 * instances behind it. A lookup either returns the kept instance or runs the factory and stores
 * its result with the next creation number; `reset` walks those numbers backwards. Factories and
 * disposal functions are outside code that may call back into the locator, so map entries are
 * looked up again after a factory or an await. The generation counter tells a creation that began
 * before a `reset` that its result no longer belongs here.
 */
#include "core/locator/service_locator.h"

#include "core/log/log_record.h"
#include "core/log/zavro_logger.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <vector>

namespace zavro {

namespace {

using detail::ServiceLifetime;
using detail::ServiceLocatorState;
using detail::ServiceRegistration;

const ZavroLogger &locatorLog()
{
    static const ZavroLogger log("ServiceLocator");
    return log;
}

// Runs the one asynchronous creation of a registration. It holds the state only weakly: when the
// locator was reset or destroyed meanwhile, the new instance is disposed and the waiters fail.
QCoro::Task<> createAsync(std::weak_ptr<ServiceLocatorState> weakState, std::type_index type,
                          std::uint64_t generation, std::string typeName,
                          std::function<QCoro::Task<std::shared_ptr<void>>()> factory,
                          std::function<void(void *)> dispose)
{
    // The parameters are taken by value because they have to live in the coroutine frame across
    // this wait. No reference into the map is held over it.
    auto instance = co_await factory();
    if (!instance)
        throw ServiceLocatorError("ServiceLocator: the factory of " + typeName +
                                  " gave no instance");
    const auto state = weakState.lock();
    // The lock alone is not enough: a lookup waiting in `instanceAsync` keeps the state alive
    // after the locator is gone, and then the generation shows the reset. The `contains` test
    // covers `remove`, which drops the type without changing the generation.
    if (!state || state->generation != generation || !state->registrations.contains(type)) {
        if (dispose)
            dispose(instance.get());
        throw ServiceLocatorError("ServiceLocator: reset while " + typeName + " was being created");
    }
    auto &registration = state->registrations.at(type);
    registration.instance = std::move(instance);
    registration.createdAt = state->nextCreation++;
}

} // namespace

ServiceLocator::ServiceLocator() : m_state(std::make_shared<ServiceLocatorState>()) {}

ServiceLocator::~ServiceLocator()
{
    reset();
}

std::string ServiceLocator::typeName(const std::type_index &type)
{
    int status = 0;
    // The demangler allocates its result with `malloc`, hence `std::free` as the deleter. If it
    // fails, the mangled name is returned instead.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void ServiceLocator::add(std::type_index type, ServiceRegistration registration, bool created)
{
    const auto existing = m_state->registrations.find(type);
    if (existing != m_state->registrations.end() && existing->second.replacement)
        return;
    if (existing != m_state->registrations.end())
        throw ServiceLocatorError("ServiceLocator: " + registration.typeName +
                                  " is already registered");
    // An instance supplied by the caller counts as created at registration. Lazy ones get their
    // number once their factory has returned.
    if (created)
        registration.createdAt = m_state->nextCreation++;
    m_state->registrations.emplace(type, std::move(registration));
}

void ServiceLocator::remove(std::type_index type)
{
    const auto it = m_state->registrations.find(type);
    if (it == m_state->registrations.end())
        return;
    // The entry is moved out and erased before disposal, so the disposal function already sees the
    // type as unregistered, and the function object outlives its map entry while it runs. An
    // exception from it reaches the caller, unlike in `reset`.
    ServiceRegistration registration = std::move(it->second);
    m_state->registrations.erase(it);
    if (registration.instance && registration.dispose)
        registration.dispose(registration.instance.get());
}

// Synchronous lookup. Only a lazy singleton without an instance gets past the switch to the
// creation code; the other lifetimes return or throw inside it.
std::shared_ptr<void> ServiceLocator::instance(std::type_index type)
{
    const auto it = m_state->registrations.find(type);
    if (it == m_state->registrations.end())
        throw ServiceNotRegistered("ServiceLocator: " + typeName(type) + " is not registered");
    auto &registration = it->second;
    switch (registration.lifetime) {
    case ServiceLifetime::Singleton: return registration.instance;
    case ServiceLifetime::AsyncLazySingleton:
        if (!registration.instance)
            throw ServiceNotReady("ServiceLocator: " + registration.typeName +
                                  " is not ready yet; wait for it with getAsync");
        return registration.instance;
    case ServiceLifetime::Factory: {
        auto created = registration.factory();
        if (!created)
            throw ServiceLocatorError("ServiceLocator: the factory of " + registration.typeName +
                                      " gave no instance");
        return created;
    }
    case ServiceLifetime::LazySingleton: break;
    }
    if (registration.instance)
        return registration.instance;
    // A factory that (through others) looks its own type up would recurse without end.
    if (registration.creating)
        throw ServiceLocatorError("ServiceLocator: " + registration.typeName +
                                  " is looked up while it is being created (a dependency cycle)");
    // Set before the factory runs so that a nested lookup of the same type hits the check above.
    // It has to be cleared on failure as well, or each later lookup would report a cycle instead
    // of trying again.
    registration.creating = true;
    const auto generation = m_state->generation;
    std::shared_ptr<void> created;
    try {
        created = registration.factory();
    } catch (...) {
        const auto again = m_state->registrations.find(type);
        if (generation == m_state->generation && again != m_state->registrations.end())
            again->second.creating = false;
        throw;
    }
    // The factory may have registered more services; look the registration up afresh.
    const auto again = m_state->registrations.find(type);
    if (generation != m_state->generation || again == m_state->registrations.end())
        throw ServiceLocatorError("ServiceLocator: reset while " + typeName(type) +
                                  " was being created");
    again->second.creating = false;
    if (!created)
        throw ServiceLocatorError("ServiceLocator: the factory of " + again->second.typeName +
                                  " gave no instance");
    again->second.instance = created;
    // The number is taken after the factory returns, so dependencies created inside it come first.
    // In a fresh locator, if the factory of A looks up lazy B, B gets 1 and A gets 2; `reset` then
    // disposes A while B is still usable.
    again->second.createdAt = m_state->nextCreation++;
    return created;
}

QCoro::Task<std::shared_ptr<void>> ServiceLocator::instanceAsync(std::type_index type)
{
    // The state outlives this coroutine even when the locator is destroyed while it waits.
    const auto state = m_state;
    const auto it = state->registrations.find(type);
    if (it == state->registrations.end())
        throw ServiceNotRegistered("ServiceLocator: " + typeName(type) + " is not registered");
    auto &registration = it->second;
    if (registration.lifetime != ServiceLifetime::AsyncLazySingleton)
        co_return instance(type);
    // QCoro 0.8 moves from an lvalue given to co_return; hand it a copy of the kept instance.
    if (registration.instance)
        co_return std::shared_ptr<void>(registration.instance);
    // No creation yet, or the last one failed: start one that every waiter shares.
    if (!registration.creation || registration.creation->isReady())
        registration.creation.emplace(createAsync(state, type, state->generation,
                                                  registration.typeName, registration.asyncFactory,
                                                  registration.dispose));
    const auto generation = state->generation;
    // An exception thrown in `createAsync` comes out here for each waiter.
    co_await *registration.creation;
    const auto after = state->registrations.find(type);
    // Even after a successful creation, a waiter resumed earlier may have reset the locator or
    // unregistered the type, so `registration` may refer to an erased entry and is not used again.
    if (state->generation != generation || after == state->registrations.end() ||
        !after->second.instance)
        throw ServiceLocatorError("ServiceLocator: reset while " + typeName(type) +
                                  " was being created");
    co_return std::shared_ptr<void>(after->second.instance);
}

void ServiceLocator::reset()
{
    auto &registrations = m_state->registrations;
    std::vector<ServiceRegistration *> created;
    for (auto &[type, registration] : registrations)
        if (registration.instance)
            created.push_back(&registration);
    // Each number is handed out once per generation, so there are no ties and the order is fully
    // determined.
    std::sort(created.begin(), created.end(),
              [](const ServiceRegistration *a, const ServiceRegistration *b) {
                  return a->createdAt > b->createdAt;
              });

    // Disposal runs while every registration is still in place, so a disposal function may look
    // up the services it talks to on its way out.
    for (auto *registration : created) {
        if (!registration->dispose)
            continue;
        // One failing disposal is logged and the rest still run. The destructor calls this method,
        // and an exception leaving a destructor would end the process.
        try {
            registration->dispose(registration->instance.get());
        } catch (const std::exception &e) {
            locatorLog().error("Disposing " + registration->typeName + " failed", ErrorInfo(e));
        } catch (...) {
            locatorLog().error("Disposing " + registration->typeName + " failed");
        }
    }

    ++m_state->generation;
    // Moving the map keeps its nodes in place, so the pointers in `created` stay valid for as long
    // as `dropped` lives. The `clear` that follows gives the moved-from map a definite empty
    // state.
    auto dropped = std::move(registrations);
    registrations.clear();
    m_state->nextCreation = 1;
    // The instances are gathered and reset one by one because neither the hash map nor the
    // destruction of a vector promises an order. Where a caller still shares an instance, this
    // gives up only the locator's share.
    std::vector<std::shared_ptr<void>> instances;
    for (auto *registration : created)
        instances.push_back(std::move(registration->instance));
    // Release newest first; the rest of the registrations (and any creation still running) go with
    // `dropped`.
    for (auto &instance : instances)
        instance.reset();
}

} // namespace zavro
