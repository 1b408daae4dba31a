#pragma once

#include "core/locator/service_locator.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// The one way a test puts its own service in place of the App's: registered before the App's
/// registration runs, it stays, and the App's later registration of that type is dropped. Any
/// other second registration of a type is a start-up error that names the type. Only the tests
/// link this; the App has no way to replace a service.
class ServiceReplacements
{
public:
    template <typename T> static void replace(ServiceLocator &locator, std::shared_ptr<T> instance)
    {
        locator.registerSingleton<T>(std::move(instance));
        mark(locator, typeid(T));
    }

    template <typename T>
    static void replaceLazy(ServiceLocator &locator, ServiceLocator::Factory<T> factory)
    {
        locator.registerLazySingleton<T>(std::move(factory));
        mark(locator, typeid(T));
    }

    template <typename T> static bool isReplaced(const ServiceLocator &locator)
    {
        const auto found = locator.m_state->registrations.find(typeid(T));
        return found != locator.m_state->registrations.end() && found->second.replacement;
    }

    /// The full names ("zavro::SyncManager") of every registration, and whether a test put it in.
    struct Entry
    {
        std::string name;
        bool replaced = false;
    };
    static std::vector<Entry> entries(const ServiceLocator &locator)
    {
        std::vector<Entry> all;
        for (const auto &[type, registration] : locator.m_state->registrations)
            all.push_back({registration.typeName, registration.replacement});
        return all;
    }

    /// Resolves the registration of that full name as a lookup would, waiting for an asynchronous
    /// one; throws as `get` does when its factory fails, and ServiceNotRegistered when none has
    /// the name.
    static QCoro::Task<std::shared_ptr<void>> resolve(ServiceLocator &locator, std::string name)
    {
        std::optional<std::type_index> found;
        for (const auto &[type, registration] : locator.m_state->registrations) {
            if (registration.typeName == name)
                found = type;
        }
        if (found)
            co_return co_await locator.instanceAsync(*found);
        throw ServiceNotRegistered("ServiceLocator: " + name + " is not registered");
    }

private:
    static void mark(ServiceLocator &locator, const std::type_index &type)
    {
        locator.m_state->registrations.at(type).replacement = true;
    }
};

} // namespace zavro
