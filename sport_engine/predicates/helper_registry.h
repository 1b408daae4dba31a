#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zavro {

class DomainHelper;

/// The domain helpers one engine knows, by name. Copies share the (stateless) helpers.
class HelperRegistry
{
public:
    /// The seven domain helpers.
    HelperRegistry();
    /// No helpers at all.
    static HelperRegistry empty();

    /// Stores `helper` under its name, replacing one of the same name.
    void registerHelper(std::shared_ptr<const DomainHelper> helper);
    bool has(std::string_view name) const;
    /// Fails with `PredicateException::helperNotRegistered`.
    const DomainHelper &get(std::string_view name) const;
    /// The helper of that name, or null.
    const DomainHelper *find(std::string_view name) const;

private:
    struct Empty
    {
    };
    explicit HelperRegistry(Empty) {}
    std::map<std::string, std::shared_ptr<const DomainHelper>, std::less<>> m_helpers;
};

} // namespace zavro
