#include "domain/features/entity_hub/entity_visibility_repository.h"

namespace zavro {

QCoro::Task<Result<std::vector<std::string>>>
EntityVisibilityRepository::filterUndecided(std::vector<std::string>)
{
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

} // namespace zavro
