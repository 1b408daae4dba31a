/*
 * Derives the focus chips, the hidden count and the focus flag from the session page's current
 * state, and sends taps back to the page as events. A tap changes nothing here: the result arrives
 * through the page's stateChanged, which is passed on as changed and refills the chip model. The
 * counts are worked out on each read, so only the model's rows are stored.
 */
#include "app/features/session/view/tagging_focus_chips.h"

#include "app/features/session/session_page_bloc.h"
#include "app/features/tags/tag_sections.h"
#include "domain/features/tags/tagging_focus.h"

#include <QColor>
#include <QVariantMap>

namespace zavro {
namespace {

struct FocusView
{
    std::vector<Tag> tags;
    std::set<std::string> focus;
};

// Gives an empty view without a page or before its state is loaded, so the readers below yield no
// chips, 0 and false without checks of their own.
FocusView focusViewOf(const SessionPageBloc *page)
{
    const auto *loaded = page ? std::get_if<SessionPageLoaded>(&page->state()) : nullptr;
    if (!loaded)
        return {};
    return {loaded->session().availableSceneTags(), loaded->taggingFocus()};
}

} // namespace

TaggingFocusChips::TaggingFocusChips(SessionPageBloc &page, QObject *parent)
    : QObject(parent), m_page(&page)
{
    // Connected first, so on a direct emission the rows are new before slots connected later, such
    // as bindings, run.
    connect(this, &TaggingFocusChips::changed, this, [this] { m_chips->setRows(chipRows()); });
    connect(m_page, &SessionPageBloc::stateChanged, this, &TaggingFocusChips::changed);
    // The signal reports only later changes, so the first rows are filled here.
    m_chips->setRows(chipRows());
}

TaggingFocusChips::~TaggingFocusChips()
{
    dispose();
}

// m_page is a raw pointer that nothing else clears, so this must run while the page still exists.
// A second call, such as the destructor's, returns at once.
void TaggingFocusChips::dispose()
{
    if (!m_page)
        return;
    disconnect(m_page, nullptr, this, nullptr);
    m_page = nullptr;
}

QVariantList TaggingFocusChips::chipRows() const
{
    QVariantList chips;
    const auto view = focusViewOf(m_page);
    const auto sections = tagSectionsOf(view.tags);
    // A focus over one category has nothing to choose.
    if (sections.size() < 2)
        return chips;
    const auto active = activeCategoryUuids(view.focus, allCategoryUuids(view.tags));
    for (const auto &section : sections) {
        chips.push_back(QVariantMap{{"id", QString::fromStdString(section.category.uuid)},
                                    {"uuid", QString::fromStdString(section.category.uuid)},
                                    {"name", QString::fromStdString(section.category.name)},
                                    {"tone", QColor::fromRgba(section.category.color)},
                                    {"active", active.count(section.category.uuid) > 0}});
    }
    return chips;
}

int TaggingFocusChips::hiddenCount() const
{
    const auto view = focusViewOf(m_page);
    const auto all = allCategoryUuids(view.tags);
    if (all.size() < 2)
        return 0;
    // With five categories of which two are active this gives 3. The sizes are unsigned, so the
    // active set must never be larger than the whole one.
    return static_cast<int>(all.size() - activeCategoryUuids(view.focus, all).size());
}

bool TaggingFocusChips::focusSet() const
{
    const auto view = focusViewOf(m_page);
    return allCategoryUuids(view.tags).size() >= 2 && !view.focus.empty();
}

void TaggingFocusChips::toggle(const QString &categoryUuid)
{
    if (m_page)
        m_page->add(SessionPageTaggingFocusCategoryToggled{categoryUuid.toStdString()});
}

void TaggingFocusChips::solo(const QString &categoryUuid)
{
    if (m_page)
        m_page->add(SessionPageTaggingFocusCategorySoloed{categoryUuid.toStdString()});
}

void TaggingFocusChips::clear()
{
    if (m_page)
        m_page->add(SessionPageTaggingFocusCleared{});
}

} // namespace zavro

#include "moc_tagging_focus_chips.cpp"
