/*
 * Turns failures and exceptions into the type name and text that a log record carries, and levels
 * into words. `ErrorInfo::of` rethrows a stored pointer to recover the exception's type, then uses
 * the `std::exception` constructor, which demangles the dynamic type's name.
 */
#include "core/log/log_record.h"

#include "core/result/failure.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zavro {

namespace {

std::string demangledName(const std::type_info &type)
{
    int status = 0;
    // `__cxa_demangle` allocates its result with malloc, hence `free` as the deleter; if
    // demangling fails, the mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string text = status == 0 && name ? name.get() : type.name();
    // "zavro::SocketException" reads as "SocketException" in logs.
    if (text.starts_with("zavro::"))
        text.erase(0, 7);
    return text;
}

} // namespace

const char *logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Verbose: return "verbose";
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Critical: return "critical";
    }
    return "info";
}

ErrorInfo::ErrorInfo(const Failure &failure)
    : typeName(failure.kindName()), text(failure.toString())
{}

ErrorInfo::ErrorInfo(const std::exception &exception)
    : typeName(demangledName(typeid(exception))), text(exception.what())
{}

ErrorInfo ErrorInfo::of(const std::exception_ptr &error)
{
    if (!error)
        return {"Null", "null"};
    try {
        // Rethrowing is the portable way to inspect an `exception_ptr`; a thrown
        // non-`std::exception` value, such as an int, gets the fixed pair.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return ErrorInfo(e);
    } catch (...) {
        return {"UnknownException", "unknown exception"};
    }
}

} // namespace zavro
