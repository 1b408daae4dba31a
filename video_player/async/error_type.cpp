/*
 * Rethrows a stored exception so that the catch clauses can sort it by type; the pointer must hold
 * an exception.
 */
#include "video_player/async/error_type.h"

#include "core/log/log_record.h"

namespace zavro {

std::string errorTypeName(const std::exception_ptr &error)
{
    // The first matching handler wins, so a failure is named by its kind before the general
    // handler sees it.
    try {
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return e.failure().kindName();
    } catch (const std::exception &e) {
        return ErrorInfo(e).typeName;
    } catch (...) {
        return "unknown";
    }
}

std::optional<Failure> thrownFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FailureException &e) {
        return e.failure();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace zavro
