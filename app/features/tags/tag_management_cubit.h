#pragma once

#include "app/features/tags/tags_kinds.h"
#include "domain/features/permissions/permission_context.h"
#include "domain/models/tag/scene_tag_definition.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/failure.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class CreateSceneTagDefinitionUseCase;
class CreateTagCategoryUseCase;
class DeleteSceneTagDefinitionUseCase;
class DeleteTagCategoryUseCase;
class NamedRowsModel;
class PermissionContextSource;
class UpdateSceneTagDefinitionUseCase;
class UpdateTagCategoryUseCase;
class WatchSceneTagDefinitionsUseCase;
class WatchTagCategoriesUseCase;

/// The ten category colours, in the order the pickers offer them; a new category starts with the
/// first.
const std::vector<std::string> &tagCategoryPalette();

/// Whether the user may change a category or tag: a team's only as one of its administrators or
/// as a box admin of the team, a private one only as its owner.
bool mayEditTagItem(const PermissionContext &context, TagDefinitionScope scope,
                    const std::optional<std::string> &entityId, const std::string &ownerId);

/// The page's vocabulary: the categories and the (undeleted) definitions, each in stored order.
struct TagManagementData
{
    std::vector<SceneTagCategory> categories;
    std::vector<SceneTagDefinition> definitions;
    bool operator==(const TagManagementData &) const = default;
};

struct TagManagementLoading
{
    bool operator==(const TagManagementLoading &) const = default;
};
struct TagManagementLoaded
{
    TagManagementData data;
    bool operator==(const TagManagementLoaded &) const = default;
};
struct TagManagementFailed
{
    Failure failure;
    bool operator==(const TagManagementFailed &other) const
    {
        return failure.isSameAs(other.failure);
    }
};
using TagManagementState =
    std::variant<TagManagementLoading, TagManagementLoaded, TagManagementFailed>;

/// What the tag page reads and writes through; every use case may be missing (a write then does
/// nothing).
struct TagManagementServices
{
    std::shared_ptr<WatchTagCategoriesUseCase> watchCategories;
    std::shared_ptr<WatchSceneTagDefinitionsUseCase> watchDefinitions;
    std::shared_ptr<CreateTagCategoryUseCase> createCategory;
    std::shared_ptr<UpdateTagCategoryUseCase> updateCategory;
    std::shared_ptr<DeleteTagCategoryUseCase> deleteCategory;
    std::shared_ptr<CreateSceneTagDefinitionUseCase> createDefinition;
    std::shared_ptr<UpdateSceneTagDefinitionUseCase> updateDefinition;
    std::shared_ptr<DeleteSceneTagDefinitionUseCase> deleteDefinition;
    /// Who is looking: without it every item is read-only.
    std::shared_ptr<PermissionContextSource> permissions;
    /// Tells the user a write was refused; may be missing.
    std::function<void(std::string text)> reportRefusal;
};

/// One tag definition as the edit sheet opens it; its id is empty when no such definition is
/// there.
struct TagDefinitionRecord
{
    Q_GADGET
    QML_VALUE_TYPE(tagDefinition)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString label MEMBER label)
    /// Empty without a category.
    Q_PROPERTY(QString categoryId MEMBER categoryId)
    Q_PROPERTY(bool countsForStats MEMBER countsForStats)
    Q_PROPERTY(bool showsInSceneList MEMBER showsInSceneList)
    /// The user may change it.
    Q_PROPERTY(bool editable MEMBER editable)
public:
    QString id;
    QString label;
    QString categoryId;
    bool countsForStats = false;
    bool showsInSceneList = false;
    bool editable = false;
    bool operator==(const TagDefinitionRecord &) const = default;
};

/// The tag vocabulary of a team (its categories, then the user's private ones) or, without an
/// entity id, the user's private vocabulary: loads at once, shows every stored change, and
/// writes each change through the tag use cases without waiting for it to show. Writes the user
/// may not make are refused here. Owned by the tag page. Main thread.
class TagManagementCubit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the tag page by the page factory")
    Q_PROPERTY(zavro::TagManagementCubit::Status status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool isPrivatePage READ isPrivatePage CONSTANT)
    /// The rows of `categories`, changed in place by id: a new tag redraws its own card only.
    Q_PROPERTY(zavro::NamedRowsModel *categories READ categoryRows CONSTANT)
    /// The rows of `uncategorized`, by id.
    Q_PROPERTY(zavro::NamedRowsModel *uncategorized READ uncategorizedRows CONSTANT)
    /// The tag sheet's category choice: first the row of no category (id and label empty,
    /// "categoryColor" "transparent"), then the rows of `categories` with their label and colour.
    Q_PROPERTY(zavro::NamedRowsModel *categoryChoices READ categoryChoiceRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    /// No category and no uncategorised definition.
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    /// A new category may be the team's (the dialog offers the choice).
    Q_PROPERTY(bool mayCreateTeamCategory READ mayCreateTeamCategory NOTIFY changed)
    /// A category may be created at all: a signed-in user with the means to write.
    Q_PROPERTY(bool mayCreateCategory READ mayCreateCategory NOTIFY changed)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
public:
    enum class Status { Loading, Loaded, Failed };
    Q_ENUM(Status)

    /// `entityId` empty for the private tags page.
    TagManagementCubit(std::string entityId, TagManagementServices services,
                       QObject *parent = nullptr);
    ~TagManagementCubit() override;

    const TagManagementState &state() const { return m_state; }
    Status status() const;
    QString errorText() const;
    bool isPrivatePage() const { return m_entityId.empty(); }
    /// {id, label, categoryColor, isPrivate, editable, count, tags: [{id, label}]}, in list order.
    QVariantList categories() const;
    /// [{id, label}] of the definitions without a category.
    QVariantList uncategorized() const;
    NamedRowsModel *categoryRows() const { return m_categoryRows.get(); }
    NamedRowsModel *uncategorizedRows() const { return m_uncategorizedRows.get(); }
    NamedRowsModel *categoryChoiceRows() const { return m_categoryChoiceRows.get(); }
    bool empty() const;
    bool mayCreateTeamCategory() const;
    bool mayCreateCategory() const;
    QStringList palette() const;

    /// A trimmed name that is empty or unchanged saves nothing.
    Q_INVOKABLE void renameCategory(const QString &categoryId, const QString &name);
    /// The colour it has already saves nothing.
    Q_INVOKABLE void setCategoryColor(const QString &categoryId, const QString &color);
    /// Its tags stay, without a category.
    Q_INVOKABLE void deleteCategory(const QString &categoryId);
    /// A tag at the end of the category, in the category's scope and team.
    Q_INVOKABLE void addTag(const QString &categoryId, const QString &name);
    /// On the private page, or for a user who may not create the team's, always private. False
    /// for a blank name (the dialog stays open). Where no category may be created the write is
    /// refused and the user told so.
    Q_INVOKABLE bool createCategory(const QString &name, const QString &color,
                                    zavro::tags_kinds::CategoryScope scope);
    /// The edit sheet's save: an empty category id takes the tag out of its category. False for
    /// a blank name; `definitionWritten` follows once the write returns.
    Q_INVOKABLE bool saveDefinition(const QString &definitionId, const QString &name,
                                    const QString &categoryId, bool countsForStats,
                                    bool showsInSceneList);
    Q_INVOKABLE void deleteDefinition(const QString &definitionId);
    /// The definition as the sheet opens it.
    Q_INVOKABLE zavro::TagDefinitionRecord definition(const QString &definitionId) const;
    void close();

Q_SIGNALS:
    void changed();
    /// A save or delete of the definition returned, whatever its result.
    void definitionWritten(const QString &definitionId);

private:
    void setState(TagManagementState state);
    PermissionContext context() const;
    const SceneTagCategory *categoryOf(const std::string &id) const;
    const SceneTagDefinition *definitionOf(const std::string &id) const;
    bool mayEdit(const SceneTagCategory &category) const;
    bool mayEdit(const SceneTagDefinition &definition) const;
    QCoro::Task<> runDefinitionWrite(QString definitionId, QCoro::Task<Result<void>> write);

    std::string m_entityId;
    TagManagementServices m_services;
    TagManagementState m_state = TagManagementLoading{};
    std::unique_ptr<NamedRowsModel> m_categoryRows;
    std::unique_ptr<NamedRowsModel> m_uncategorizedRows;
    std::unique_ptr<NamedRowsModel> m_categoryChoiceRows;
    Subscription m_subscription;
    Subscription m_permissionSubscription;
    TaskSet m_tasks;
    bool m_closed = false;
    ZavroLogger m_log{"TagManagementCubit"};
};

} // namespace zavro
