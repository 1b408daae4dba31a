/*
 * Keeps the tag categories and definitions of one entity as a loading, loaded or failed state and
 * offers the edits on them. Two watched streams are merged into that state; each change of it, and
 * each permission change, emits changed, which rebuilds the row models. Edits check the permission
 * and start a use case in m_tasks without touching the state, so a new value shows up only when
 * the watch delivers it. After close no edit starts and the state stays as it was.
 */
#include "app/features/tags/tag_management_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"

#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/tags/create_scene_tag_definition_use_case.h"
#include "domain/features/tags/create_tag_category_use_case.h"
#include "domain/features/tags/delete_scene_tag_definition_use_case.h"
#include "domain/features/tags/delete_tag_category_use_case.h"
#include "domain/features/tags/update_scene_tag_definition_use_case.h"
#include "domain/features/tags/update_tag_category_use_case.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"
#include "domain/features/tags/watch_tag_categories_use_case.h"

#include "core/format/trim.h"
#include "core/stream/stream_combinators.h"

#include <QPointer>
#include <QVariantMap>

namespace zavro {

namespace {

// The id and label pair is shared by the tags inside a category card and by the uncategorized
// list.
QVariantMap tagRow(const SceneTagDefinition &definition)
{
    return {{QStringLiteral("id"), QString::fromStdString(definition.id)},
            {QStringLiteral("label"), QString::fromStdString(definition.label)}};
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<std::string> &tagCategoryPalette()
{
    static const std::vector<std::string> palette{"#0ea5e9", "#10b981", "#f59e0b", "#ef4444",
                                                  "#8b5cf6", "#ec4899", "#14b8a6", "#f97316",
                                                  "#3b82f6", "#6b7280"};
    return palette;
}

// Decides by scope: a private item belongs to its owner alone, an entity item to the
// administrators of that entity. For entity scope ownerId plays no part, so a member who created a
// team tag but is no administrator gets false.
bool mayEditTagItem(const PermissionContext &context, TagDefinitionScope scope,
                    const std::optional<std::string> &entityId, const std::string &ownerId)
{
    // Without a user nothing is editable, and the dereference below relies on this return.
    if (!context.userId)
        return false;
    if (scope == TagDefinitionScope::Private)
        return ownerId == *context.userId;
    // An entity item that names no entity has nobody who could administer it, so it is refused
    // before the lookup.
    if (!entityId || entityId->empty())
        return false;
    const auto membership = context.membershipFor(*entityId);
    return (membership && membership->isTeamAdministrator()) ||
           context.isBoxAdminForEntity(*entityId);
}

// Sets up the row models, then the permission watch, then the data watch. The order matters
// because the failure for absent services returns early and must already find the changed handler
// connected.
TagManagementCubit::TagManagementCubit(std::string entityId, TagManagementServices services,
                                       QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_services(std::move(services)),
      m_categoryRows(std::make_unique<NamedRowsModel>(
          QByteArrayList{"label", "categoryColor", "isPrivate", "editable", "count", "tags"})),
      m_uncategorizedRows(std::make_unique<NamedRowsModel>(QByteArrayList{"label"})),
      m_categoryChoiceRows(
          std::make_unique<NamedRowsModel>(QByteArrayList{"label", "categoryColor"}))
{
    // Connected before anything can emit, so the row models follow every change, including a
    // failure, for which categories and uncategorized return empty lists.
    connect(this, &TagManagementCubit::changed, this, [this] {
        const auto cards = categories();
        m_categoryRows->setRows(cards);
        m_uncategorizedRows->setRows(uncategorized());
        // The first choice has an empty id and stands for no category; saveDefinition takes the
        // same empty id as the request to clear the category.
        QVariantList choices{
            QVariantMap{{QStringLiteral("id"), QString()},
                        {QStringLiteral("label"), QString()},
                        {QStringLiteral("categoryColor"), QStringLiteral("transparent")}}};
        choices.append(cards);
        m_categoryChoiceRows->setRows(choices);
    });
    // Permissions are not part of m_state, so setState would see no difference. changed is emitted
    // directly to recompute the editable flags.
    if (m_services.permissions) {
        m_permissionSubscription = m_services.permissions->watch().listen(
            [this](const PermissionContext &) { Q_EMIT changed(); });
    }
    // Both watches are needed to build the data, so if either is absent the state becomes failed
    // and no data subscription is made.
    if (!m_services.watchCategories || !m_services.watchDefinitions) {
        setState(TagManagementFailed{Failure::notAvailable("Tags")});
        return;
    }
    // Both lists travel as one value, so a state never holds categories without the definitions
    // that came with them.
    auto combined = combineLatest(m_services.watchCategories->call(m_entityId),
                                  m_services.watchDefinitions->call(m_entityId, false),
                                  [](const std::vector<SceneTagCategory> &categories,
                                     const std::vector<SceneTagDefinition> &definitions) {
                                      return TagManagementData{categories, definitions};
                                  });
    m_subscription = combined.listen(
        [this](const TagManagementData &data) { setState(TagManagementLoaded{data}); },
        [this](std::exception_ptr error) {
            // The board gives way to the failure until the next value; the watch stays open.
            try {
                // Rethrowing is the way to get at the type behind an exception_ptr. A Failure is
                // kept whole so that errorText can show its message, while other exceptions keep
                // at most their what() text.
                std::rethrow_exception(error);
            } catch (const Failure &failure) {
                setState(TagManagementFailed{failure});
            } catch (const std::exception &e) {
                setState(TagManagementFailed{Failure::unknown(e.what())});
            } catch (...) {
                setState(TagManagementFailed{Failure::unknown()});
            }
        });
}

TagManagementCubit::~TagManagementCubit()
{
    // The subscriptions' callbacks capture this, so they have to be cancelled before the members
    // go.
    close();
}

void TagManagementCubit::close()
{
    // The destructor calls this again after an explicit close, so a second call must do nothing.
    if (m_closed)
        return;
    // Set before the cancellations, so anything they still deliver to setState is dropped.
    m_closed = true;
    m_subscription.cancel();
    m_permissionSubscription.cancel();
    m_tasks.close();
}

void TagManagementCubit::setState(TagManagementState state)
{
    // An equal state emits nothing, which spares the row models a rebuild when a watch repeats its
    // last value.
    if (m_closed || state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

// Read afresh on each call rather than cached, so a check made at the moment of an edit uses the
// current rights. Without a permission source the empty context applies.
PermissionContext TagManagementCubit::context() const
{
    return m_services.permissions ? m_services.permissions->current() : PermissionContext::empty();
}

TagManagementCubit::Status TagManagementCubit::status() const
{
    if (std::holds_alternative<TagManagementLoaded>(m_state))
        return Status::Loaded;
    if (std::holds_alternative<TagManagementFailed>(m_state))
        return Status::Failed;
    return Status::Loading;
}

// Prefers the failure's own message and falls back to its general text when the message is absent
// or empty. In the other states the result is an empty string.
QString TagManagementCubit::errorText() const
{
    const auto *failed = std::get_if<TagManagementFailed>(&m_state);
    if (!failed)
        return {};
    if (const auto &message = failed->failure.message(); message && !message->empty())
        return QString::fromStdString(*message);
    return QString::fromStdString(failed->failure.toString());
}

// The pointer leads into m_state and is valid only until setState replaces it, so callers use it
// at once and do not keep it across a wait. It is null for an unknown id and also while nothing is
// loaded.
const SceneTagCategory *TagManagementCubit::categoryOf(const std::string &id) const
{
    const auto *loaded = std::get_if<TagManagementLoaded>(&m_state);
    if (!loaded)
        return nullptr;
    for (const auto &category : loaded->data.categories)
        if (category.id == id)
            return &category;
    return nullptr;
}

// Follows the same lifetime rule as categoryOf; saveDefinition therefore copies the definition
// into its request.
const SceneTagDefinition *TagManagementCubit::definitionOf(const std::string &id) const
{
    const auto *loaded = std::get_if<TagManagementLoaded>(&m_state);
    if (!loaded)
        return nullptr;
    for (const auto &definition : loaded->data.definitions)
        if (definition.id == id)
            return &definition;
    return nullptr;
}

bool TagManagementCubit::mayEdit(const SceneTagCategory &category) const
{
    return mayEditTagItem(context(), category.scope, category.entityId, category.ownerId);
}

bool TagManagementCubit::mayEdit(const SceneTagDefinition &definition) const
{
    return mayEditTagItem(context(), definition.scope, definition.entityId, definition.ownerId);
}

// Builds one card per category in the order of the loaded data, with its tags nested inside. Every
// category scans all definitions, so the cost is the product of both counts: 10 categories and 200
// definitions make 2000 comparisons.
QVariantList TagManagementCubit::categories() const
{
    QVariantList list;
    const auto *loaded = std::get_if<TagManagementLoaded>(&m_state);
    if (!loaded)
        return list;
    for (const auto &category : loaded->data.categories) {
        QVariantList tags;
        // An optional without a value never equals an id, so uncategorized definitions drop out
        // here.
        for (const auto &definition : loaded->data.definitions)
            if (definition.categoryId == category.id)
                tags.append(tagRow(definition));
        list.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(category.id)},
            {QStringLiteral("label"), QString::fromStdString(category.label)},
            {QStringLiteral("categoryColor"), QString::fromStdString(category.color)},
            {QStringLiteral("isPrivate"), category.scope == TagDefinitionScope::Private},
            {QStringLiteral("editable"), mayEdit(category)},
            {QStringLiteral("count"), tags.size()},
            {QStringLiteral("tags"), tags}});
    }
    return list;
}

QVariantList TagManagementCubit::uncategorized() const
{
    QVariantList list;
    if (const auto *loaded = std::get_if<TagManagementLoaded>(&m_state)) {
        // Only definitions without any category id count. One whose id matches no loaded category
        // appears neither here nor in a card.
        for (const auto &definition : loaded->data.definitions)
            if (!definition.categoryId)
                list.append(tagRow(definition));
    }
    return list;
}

// True only for loaded data, so a page that is still loading or has failed does not count as
// empty.
bool TagManagementCubit::empty() const
{
    const auto *loaded = std::get_if<TagManagementLoaded>(&m_state);
    return loaded && loaded->data.categories.empty() && uncategorized().isEmpty();
}

// The owner argument merely fills the parameter, since mayEditTagItem ignores it for entity scope.
bool TagManagementCubit::mayCreateTeamCategory() const
{
    return !isPrivatePage() && mayEditTagItem(context(), TagDefinitionScope::Entity, m_entityId,
                                              context().userId.value_or(""));
}

// A signed-in user is enough, without administrator rights, because createCategory can fall back
// to a private category.
bool TagManagementCubit::mayCreateCategory() const
{
    return m_services.createCategory && context().userId.has_value();
}

QStringList TagManagementCubit::palette() const
{
    QStringList list;
    for (const auto &color : tagCategoryPalette())
        list.append(QString::fromStdString(color));
    return list;
}

void TagManagementCubit::renameCategory(const QString &categoryId, const QString &name)
{
    const auto *category = categoryOf(categoryId.toStdString());
    const auto label = trimmedUnicode(name);
    // The name is compared after trimming: "  Press " for a category labelled "Press" writes
    // nothing. The null test has to stand before the uses of category, and the permission is
    // checked here again whatever the view offered.
    if (m_closed || !category || label.empty() || label == category->label ||
        !m_services.updateCategory || !mayEdit(*category))
        return;
    // The unchanged colour is sent along, as setCategoryColor sends the unchanged label, so that
    // each edit alters one value.
    m_tasks.start(m_services.updateCategory->call({*category, label, category->color}));
}

void TagManagementCubit::setCategoryColor(const QString &categoryId, const QString &color)
{
    const auto *category = categoryOf(categoryId.toStdString());
    const auto hex = color.toStdString();
    // The text is compared exactly as given, so "#EF4444" counts as a change from "#ef4444".
    // Membership in the palette is not checked.
    if (m_closed || !category || hex == category->color || !m_services.updateCategory ||
        !mayEdit(*category))
        return;
    m_tasks.start(m_services.updateCategory->call({*category, category->label, hex}));
}

void TagManagementCubit::deleteCategory(const QString &categoryId)
{
    const auto *category = categoryOf(categoryId.toStdString());
    if (m_closed || !category || !m_services.deleteCategory || !mayEdit(*category))
        return;
    m_tasks.start(m_services.deleteCategory->call(category->id));
}

// The new tag takes its scope from the category, so a tag added to a private category is private
// too. The right to edit the category decides whether it may be added.
void TagManagementCubit::addTag(const QString &categoryId, const QString &name)
{
    const auto *category = categoryOf(categoryId.toStdString());
    const auto label = trimmedUnicode(name);
    if (m_closed || !category || label.empty() || !m_services.createDefinition ||
        !mayEdit(*category))
        return;
    // Cannot be null here, because categoryOf finds a category only in the loaded state.
    const auto *loaded = std::get_if<TagManagementLoaded>(&m_state);
    std::int64_t shown = 0;
    for (const auto &definition : loaded->data.definitions)
        shown += definition.categoryId == category->id ? 1 : 0;
    CreateSceneTagDefinitionRequest request;
    request.label = label;
    request.categoryId = category->id;
    request.scope = category->scope;
    request.entityId = category->entityId.value_or(m_entityId);
    // The number of tags already in the category becomes the position: with three tags the new one
    // gets 3. After deletions this can equal the position of an existing tag.
    request.sortOrder = shown;
    request.countsForStats = true;
    request.showsInSceneList = true;
    m_tasks.start(m_services.createDefinition->call(std::move(request)));
}

// Returns false only when closed or when the trimmed name is empty. True means the request was
// dealt with, which includes a refusal and says nothing about whether the write succeeds.
bool TagManagementCubit::createCategory(const QString &name, const QString &color,
                                        CategoryScope scope)
{
    const auto label = trimmedUnicode(name);
    if (m_closed || label.empty())
        return false;
    if (!mayCreateCategory()) {
        m_log.info("A new category was refused: nobody may write here");
        if (m_services.reportRefusal)
            m_services.reportRefusal(tr("This category was not created: you can only read the "
                                        "tags here.")
                                         .toStdString());
        return true;
    }
    CreateTagCategoryRequest request;
    request.label = label;
    request.colorHex = color.toStdString();
    // A team category asked for without the right to create one becomes private instead of being
    // refused.
    const bool team = scope == CategoryScope::TeamScope && mayCreateTeamCategory();
    request.scope = team ? TagDefinitionScope::Entity : TagDefinitionScope::Private;
    request.entityId = m_entityId;
    request.sortOrder = 0;
    m_tasks.start(m_services.createCategory->call(std::move(request)));
    return true;
}

// Returns false when closed, when the definition is unknown or when the name is blank. Otherwise
// it returns true and definitionWritten follows, unless the cubit is closed or destroyed before
// the write ends.
bool TagManagementCubit::saveDefinition(const QString &definitionId, const QString &name,
                                        const QString &categoryId, bool countsForStats,
                                        bool showsInSceneList)
{
    const auto *definition = definitionOf(definitionId.toStdString());
    const auto label = trimmedUnicode(name);
    if (m_closed || !definition || label.empty())
        return false;
    // Nothing is written here, yet the signal is emitted, so a listener waiting for this id is
    // released. It fires before the function returns.
    if (!m_services.updateDefinition || !mayEdit(*definition)) {
        Q_EMIT definitionWritten(definitionId);
        return true;
    }
    UpdateSceneTagDefinitionRequest request;
    request.definition = *definition;
    request.label = label;
    // An empty id needs its own flag to mean that the category is removed.
    if (categoryId.isEmpty())
        request.clearCategoryId = true;
    else
        request.categoryId = categoryId.toStdString();
    request.countsForStats = countsForStats;
    request.showsInSceneList = showsInSceneList;
    m_tasks.start(
        runDefinitionWrite(definitionId, m_services.updateDefinition->call(std::move(request))));
    return true;
}

void TagManagementCubit::deleteDefinition(const QString &definitionId)
{
    const auto *definition = definitionOf(definitionId.toStdString());
    if (m_closed || !definition)
        return;
    // Emits the signal without a write, as saveDefinition does, so both edits end the same way for
    // a listener.
    if (!m_services.deleteDefinition || !mayEdit(*definition)) {
        Q_EMIT definitionWritten(definitionId);
        return;
    }
    m_tasks.start(
        runDefinitionWrite(definitionId, m_services.deleteDefinition->call(definition->id)));
}

// Takes the id by value because the coroutine outlives the call that started it. The signal is
// emitted after a failed write too; the failure itself goes only to the log.
QCoro::Task<> TagManagementCubit::runDefinitionWrite(QString definitionId,
                                                     QCoro::Task<Result<void>> write)
{
    // The cubit can be destroyed during the wait, and QPointer then turns null.
    QPointer self(this);
    const auto result = co_await std::move(write);
    // self is tested first, since reading m_closed on a destroyed cubit would be invalid.
    if (!self || m_closed)
        co_return;
    if (!result.ok())
        m_log.warning("a tag write failed", ErrorInfo(result.failure()));
    Q_EMIT definitionWritten(definitionId);
}

// An unknown id gives a default record. A definition without a category gets an empty category id,
// which saveDefinition understands when it is handed back unchanged.
TagDefinitionRecord TagManagementCubit::definition(const QString &definitionId) const
{
    const auto *found = definitionOf(definitionId.toStdString());
    if (!found)
        return {};
    return {QString::fromStdString(found->id),
            QString::fromStdString(found->label),
            QString::fromStdString(found->categoryId.value_or("")),
            found->countsForStats,
            found->showsInSceneList,
            mayEdit(*found)};
}

} // namespace zavro
