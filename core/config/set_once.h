#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace zavro {

/// A global value set a second time, or read before it was set: a start-up ordering mistake.
class GlobalsError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

/// One field of the per-engine globals: set exactly once during start-up, then only read. Both a
/// second set and a read before the first throw GlobalsError naming the field.
template <typename T> class SetOnce
{
public:
    /// `name` is the field's full name, such as "BaseGlobals.uuid"; it must outlive the field.
    explicit SetOnce(const char *name) : m_name(name) {}

    void set(T value)
    {
        if (m_value)
            throw GlobalsError(std::string(m_name) + " is already set");
        m_value = std::move(value);
    }
    const T &get() const
    {
        if (!m_value)
            throw GlobalsError(std::string(m_name) + " is not set yet");
        return *m_value;
    }
    bool isSet() const { return m_value.has_value(); }

private:
    const char *m_name;
    std::optional<T> m_value;
};

} // namespace zavro
