#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace zavro {

/// A wiring mistake: a lookup or registration that no caller can handle at run time. Lookups throw
/// it instead of answering a `Failure` because a missing registration is a programming error that
/// start-up must surface loudly. The App registers every service it asks for; only the
/// registration itself (`app/di`) and tests ask with `getIfRegistered`.
class ServiceLocatorError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

/// The looked-up type has no registration in this locator.
class ServiceNotRegistered : public ServiceLocatorError
{
public:
    using ServiceLocatorError::ServiceLocatorError;
};

/// A synchronous lookup of an asynchronous registration whose instance is not ready yet.
class ServiceNotReady : public ServiceLocatorError
{
public:
    using ServiceLocatorError::ServiceLocatorError;
};

namespace detail {

enum class ServiceLifetime { Singleton, LazySingleton, AsyncLazySingleton, Factory };

struct ServiceRegistration
{
    ServiceLifetime lifetime = ServiceLifetime::Singleton;
    std::string typeName;
    std::function<std::shared_ptr<void>()> factory;
    std::function<QCoro::Task<std::shared_ptr<void>>()> asyncFactory;
    std::function<void(void *)> dispose;
    std::shared_ptr<void> instance;
    // The position of the instance in creation order; disposal runs backwards over it.
    std::uint64_t createdAt = 0;
    bool creating = false;
    // Put in by a test in place of the App's own: a later registration of the type leaves it.
    bool replacement = false;
    // The one creation of an asynchronous registration that every waiting lookup awaits.
    std::optional<QCoro::Task<>> creation;
};

struct ServiceLocatorState
{
    std::unordered_map<std::type_index, ServiceRegistration> registrations;
    std::uint64_t nextCreation = 1;
    // Bumped by reset(), so that a creation still running from before knows it is stale.
    std::uint64_t generation = 0;
};

} // namespace detail

/// The service locator of one engine: maps a type to one registration with one of five lifetimes
/// (singleton, lazy singleton, lazy singleton with disposal, asynchronous lazy singleton, factory).
/// Each engine owns its own instance; there is no process-wide locator. Main thread only.
///
/// Lookups hand out shared ownership, so a caller that keeps a service keeps it alive even past
/// reset(). reset() and the destructor run the disposal functions of the created instances in
/// reverse creation order (a service created while another one's factory ran is disposed after
/// that one), then release the instances in the same order.
class ServiceLocator
{
public:
    template <typename T> using Factory = std::function<std::shared_ptr<T>()>;
    template <typename T> using AsyncFactory = std::function<QCoro::Task<std::shared_ptr<T>>()>;
    template <typename T> using Dispose = std::function<void(T &)>;

    ServiceLocator();
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator &) = delete;
    ServiceLocator &operator=(const ServiceLocator &) = delete;

    /// Registering a type twice throws ServiceLocatorError naming it, unless the first is a
    /// replacement that a test put in through `ServiceReplacements` (test support only): then the
    /// later registration is dropped and the replacement stays.
    friend class ServiceReplacements;

    /// An instance made by the caller. Registering a type twice throws ServiceLocatorError. `T`
    /// is not deduced from a factory or a derived pointer: name it.
    template <typename T>
    void registerSingleton(std::shared_ptr<T> instance, Dispose<T> dispose = {})
    {
        if (!instance)
            throw ServiceLocatorError("ServiceLocator: null singleton for " + typeName(typeid(T)));
        auto registration =
            makeRegistration<T>(detail::ServiceLifetime::Singleton, std::move(dispose));
        registration.instance = std::move(instance);
        add(typeid(T), std::move(registration), true);
    }

    /// Created by `factory` at the first lookup, then kept; `dispose` (optional) runs on reset.
    template <typename T> void registerLazySingleton(Factory<T> factory, Dispose<T> dispose = {})
    {
        auto registration =
            makeRegistration<T>(detail::ServiceLifetime::LazySingleton, std::move(dispose));
        registration.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            return factory();
        };
        add(typeid(T), std::move(registration), false);
    }

    /// Created by an asynchronous factory at the first asynchronous lookup; every lookup that
    /// arrives meanwhile waits for that one creation. A factory that throws hands its exception to
    /// every waiting lookup, and the next lookup tries again.
    template <typename T>
    void registerLazySingletonAsync(AsyncFactory<T> factory, Dispose<T> dispose = {})
    {
        auto registration =
            makeRegistration<T>(detail::ServiceLifetime::AsyncLazySingleton, std::move(dispose));
        registration.asyncFactory =
            [factory = std::move(factory)]() -> QCoro::Task<std::shared_ptr<void>> {
            return upcastTask(factory());
        };
        add(typeid(T), std::move(registration), false);
    }

    /// A new instance from `factory` at every lookup; the locator keeps none.
    template <typename T> void registerFactory(Factory<T> factory)
    {
        auto registration = makeRegistration<T>(detail::ServiceLifetime::Factory, {});
        registration.factory = [factory = std::move(factory)]() -> std::shared_ptr<void> {
            return factory();
        };
        add(typeid(T), std::move(registration), false);
    }

    /// `Impl` lazily from `factory`, and `Interface` as a lazy lookup of `Impl`: both give the one
    /// instance, whichever is looked up first. Disposal belongs to `Impl`. For a second interface
    /// over an `Impl` already registered, register the interface alone
    /// (`registerLazySingleton<Interface>` over a cast of the instance): this throws.
    template <typename Interface, typename Impl>
    void registerLazySingletonAs(Factory<Impl> factory, Dispose<Impl> dispose = {})
    {
        static_assert(std::is_base_of_v<Interface, Impl>, "Impl must implement Interface");
        registerLazySingleton<Impl>(std::move(factory), std::move(dispose));
        registerLazySingleton<Interface>(
            [this]() -> std::shared_ptr<Interface> { return get<Impl>(); });
    }

    /// Drops the registration of `T` (running its disposal when it has an instance), so that a
    /// newer one can take its place; nothing happens when `T` is not registered. Callers that hold
    /// the old instance keep it.
    template <typename T> void unregister() { remove(typeid(T)); }

    template <typename T> bool isRegistered() const
    {
        return m_state->registrations.contains(typeid(T));
    }

    /// The instance of `T`, creating a lazy one; throws ServiceNotRegistered for an unregistered
    /// type and ServiceNotReady for an asynchronous one that is not ready yet.
    template <typename T> std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(instance(typeid(T)));
    }

    /// As get(), but null when `T` is not registered: for the registration's own choices and for
    /// tests. The App's code asks with get(), whose failure names the missing type.
    template <typename T> std::shared_ptr<T> getIfRegistered()
    {
        return isRegistered<T>() ? get<T>() : nullptr;
    }

    /// The instance of `T`, waiting for (and starting) an asynchronous creation; other lifetimes
    /// answer at once.
    template <typename T> QCoro::Task<std::shared_ptr<T>> getAsync()
    {
        auto instance = co_await instanceAsync(typeid(T));
        co_return std::static_pointer_cast<T>(std::move(instance));
    }

    /// Waits until the registration of `T` has its instance (starting its creation if needed).
    template <typename T> QCoro::Task<> waitUntilReady() { co_await instanceAsync(typeid(T)); }

    /// Disposes and drops every registration (see the class comment).
    void reset();

private:
    template <typename T>
    static detail::ServiceRegistration makeRegistration(detail::ServiceLifetime lifetime,
                                                        Dispose<T> dispose)
    {
        detail::ServiceRegistration registration;
        registration.lifetime = lifetime;
        registration.typeName = typeName(typeid(T));
        if (dispose)
            registration.dispose = [dispose = std::move(dispose)](void *instance) {
                dispose(*static_cast<T *>(instance));
            };
        return registration;
    }

    template <typename T>
    static QCoro::Task<std::shared_ptr<void>> upcastTask(QCoro::Task<std::shared_ptr<T>> task)
    {
        co_return co_await std::move(task);
    }

    static std::string typeName(const std::type_index &type);
    void add(std::type_index type, detail::ServiceRegistration registration, bool created);
    void remove(std::type_index type);
    std::shared_ptr<void> instance(std::type_index type);
    QCoro::Task<std::shared_ptr<void>> instanceAsync(std::type_index type);

    std::shared_ptr<detail::ServiceLocatorState> m_state;
};

} // namespace zavro
