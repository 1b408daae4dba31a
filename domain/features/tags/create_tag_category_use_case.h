#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>

namespace zavro {

class AuthStateRepository;
class TagCategoryRepository;

struct CreateTagCategoryRequest
{
    std::string label;
    /// "#" and six hexadecimal digits.
    std::string colorHex;
    TagDefinitionScope scope = TagDefinitionScope::Entity;
    /// The team of an entity-scoped category; not used for a private one.
    std::string entityId;
    std::int64_t sortOrder = 0;
};

/// Creates a tag category under a new random UUID; a private one belongs to the signed-in user
/// (unauthorized without one).
class CreateTagCategoryUseCase
{
public:
    CreateTagCategoryUseCase(TagCategoryRepository &repository, const AuthStateRepository &auth);

    QCoro::Task<Result<void>> call(CreateTagCategoryRequest request);

private:
    TagCategoryRepository &m_repository;
    const AuthStateRepository &m_auth;
};

} // namespace zavro
