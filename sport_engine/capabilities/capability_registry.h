#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class CapabilityContract;

using CapabilityFactory = std::function<std::unique_ptr<CapabilityContract>()>;

/// Turns a type name into a fresh capability instance. Copies share the factories.
class CapabilityRegistry
{
public:
    /// Calls each factory once to learn its type; a type given twice throws
    /// `std::invalid_argument` ("Duplicate capability type registered: " + type).
    explicit CapabilityRegistry(const std::vector<CapabilityFactory> &factories);
    /// The built-in capability types.
    static CapabilityRegistry defaults();

    /// A new instance on every call; an unregistered type throws `std::invalid_argument`
    /// ("Unknown capability type: " + type).
    std::unique_ptr<CapabilityContract> resolve(const std::string &type) const;
    bool has(const std::string &type) const;
    /// The registered type names in ascending order.
    std::vector<std::string> types() const;

private:
    std::map<std::string, CapabilityFactory> m_factories;
};

} // namespace zavro
