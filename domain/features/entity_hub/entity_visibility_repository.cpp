/*
 * Gives the repository's optional operations a default that answers "not available", and converts
 * a visibility status to and from its stored word. A subclass that keeps decisions overrides the
 * operations; one that supplies only the streams can leave them, and its callers get a failure
 * instead of a silent success.
 */
#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro {

QCoro::Task<Result<std::vector<std::string>>>
EntityVisibilityRepository::filterUndecided(std::vector<std::string>)
{
    // co_return makes the body a coroutine, so the failure reaches the caller through the awaited
    // task.
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<void>> EntityVisibilityRepository::markVisibleFromDizuvorare(std::string,
                                                                                std::string)
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<void>> EntityVisibilityRepository::removeEntries(std::vector<std::string>)
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<void>> EntityVisibilityRepository::recordDecisions(std::vector<EntityDecision>)
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<void>> EntityVisibilityRepository::setStatus(std::string, EntityVisibilityStatus)
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<RecorderConnectResult>>
EntityVisibilityRepository::recordRecorderConnect(std::string, std::string,
                                                  std::vector<std::string>)
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

QCoro::Task<Result<void>> EntityVisibilityRepository::wipeLocalState()
{
    co_return Failure::notAvailable("EntityVisibilityRepository");
}

const char *entityVisibilityStatusWord(EntityVisibilityStatus status)
{
    // The word must stay the one entityVisibilityStatusFromWord compares with, or a hidden entity
    // would read back as visible.
    return status == EntityVisibilityStatus::Hidden ? "hidden" : "visible";
}

EntityVisibilityStatus entityVisibilityStatusFromWord(const std::string &word)
{
    // The comparison is exact, so "Hidden" with a capital reads as visible.
    return word == "hidden" ? EntityVisibilityStatus::Hidden : EntityVisibilityStatus::Visible;
}

} // namespace zavro
