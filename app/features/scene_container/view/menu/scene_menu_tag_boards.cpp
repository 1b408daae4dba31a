/*
 * Builds the rows of the filter and edit boards from the loaded session, and turns taps into
 * events for the session page or the edit bloc. A tap never changes the rows: it computes the
 * complete new selection from the state passed in and sends it off. The boards show the result at
 * the next refresh with the updated state.
 */
#include "app/features/scene_container/view/menu/scene_menu_tag_boards.h"

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/features/tags/tag_selection.h"
#include "app/shared/views/lists/keyed_rows_model.h"

#include <vector>

namespace zavro {

namespace {

// Copies the offered tags of one category in their offered order. An unknown category gives an
// empty vector, which the callers take as nothing to toggle.
std::vector<Tag> categoryTags(const SessionPageLoaded &loaded, const std::string &categoryUuid)
{
    std::vector<Tag> category;
    for (const auto &tag : loaded.session().availableSceneTags())
        if (tag.category.uuid == categoryUuid)
            category.push_back(tag);
    return category;
}

// The result points into the vector passed in, so callers keep the tags in a named local for as
// long as they use the pointer.
const Tag *offeredTag(const std::vector<Tag> &tags, const std::string &tagUuid)
{
    for (const auto &tag : tags)
        if (tag.uuid == tagUuid)
            return &tag;
    return nullptr;
}

} // namespace

SceneMenuTagBoards::SceneMenuTagBoards(const SceneMenuServices &services)
    : m_services(services), m_filterRows(std::make_unique<KeyedRowsModel>()),
      m_editRows(std::make_unique<KeyedRowsModel>())
{}

SceneMenuTagBoards::~SceneMenuTagBoards() = default;

// Unlike the edit board, this one also hands over the session's hidden tag ids.
QVariantList SceneMenuTagBoards::filterSections(const SessionPageLoaded *loaded)
{
    if (!loaded)
        return {};
    return tagSelectionSections(loaded->session().availableSceneTags(),
                                loaded->sessionEventFilter.filterTags,
                                loaded->session().hiddenSceneListTagIds);
}

QVariantList SceneMenuTagBoards::editSections(const SessionPageLoaded *loaded, const Scene *edited)
{
    if (!loaded || !edited)
        return {};
    return tagSelectionSections(loaded->session().availableSceneTags(), edited->tags, {});
}

// Null input clears rows instead of leaving stale ones: no loaded page empties both boards, no
// edited scene empties the edit board alone.
void SceneMenuTagBoards::refresh(const SessionPageLoaded *loaded, const Scene *edited)
{
    m_filterRows->setRows(filterSections(loaded));
    m_editRows->setRows(editSections(loaded, edited));
}

void SceneMenuTagBoards::toggleFilterTag(const SessionPageLoaded &loaded,
                                         const std::string &tagUuid) const
{
    // Looking the id up among the offered tags both rejects a stale tap and yields the whole Tag
    // that the selection is made of.
    const auto tags = loaded.session().availableSceneTags();
    if (const auto *tag = offeredTag(tags, tagUuid))
        m_services.page->add(SessionPageFilterTagSelectionChanged{
            toggledTag(loaded.sessionEventFilter.filterTags, *tag)});
}

void SceneMenuTagBoards::toggleFilterCategory(const SessionPageLoaded &loaded,
                                              const std::string &categoryUuid) const
{
    // An empty category sends no event, so the page does not get a filter change that changes
    // nothing.
    const auto category = categoryTags(loaded, categoryUuid);
    if (!category.empty())
        m_services.page->add(SessionPageFilterTagSelectionChanged{
            toggledCategory(loaded.sessionEventFilter.filterTags, category)});
}

void SceneMenuTagBoards::toggleEditTag(const SessionPageLoaded &loaded, const Scene &edited,
                                       const std::string &tagUuid) const
{
    if (!m_services.edits)
        return;
    const auto tags = loaded.session().availableSceneTags();
    if (const auto *tag = offeredTag(tags, tagUuid))
        m_services.edits->add(SceneTagSelectionUpdated{edited, toggledTag(edited.tags, *tag)});
}

void SceneMenuTagBoards::toggleEditCategory(const SessionPageLoaded &loaded, const Scene &edited,
                                            const std::string &categoryUuid) const
{
    if (!m_services.edits)
        return;
    const auto category = categoryTags(loaded, categoryUuid);
    // The category is toggled against the scene's own tags, not the page's filter; otherwise this
    // follows the same path as the filter board.
    if (!category.empty())
        m_services.edits->add(
            SceneTagSelectionUpdated{edited, toggledCategory(edited.tags, category)});
}

} // namespace zavro
