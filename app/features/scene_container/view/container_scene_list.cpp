/*
 * Turns the container cubit's current state into the texts, flags and rows that the page's view
 * reads. The readings ask the state afresh at each call and keep no copy, while the row model
 * holds what the last refreshScenes put into it. Whoever follows the cubit therefore has to call
 * refreshScenes after a change, or the rows stay behind the other readings.
 */
#include "app/features/scene_container/view/container_scene_list.h"

#include "app/features/scene_container/scene_container_cubit.h"
#include "app/features/scene_container/view/menu/event_card_texts.h"
#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/features/session/workspace_time_info.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "domain/features/scene_container/scene_container_source.h"
#include "domain/features/tags/watch_scene_tag_definitions_use_case.h"

#include "core/format/time_text.h"
#include "core/time/whole_milliseconds.h"

#include <QCoreApplication>

using namespace std::chrono;

namespace zavro {

namespace {

// A start or length past this many seconds is bad data; the row shows this many instead.
constexpr double listedSecondsLimit = 1e9;

} // namespace

ContainerSceneList::ContainerSceneList(const WorkspacePageBuilder &builder,
                                       SceneContainerSource &source)
    : m_builder(builder)
{
    const auto &ref = builder.ref();
    std::optional<Stream<std::vector<SceneTagDefinition>>> definitions;
    // Definitions are looked up by entity id, so an empty id leaves them unset, as does a builder
    // without the tagDefinitions service; the cubit is then built without a stream of them.
    if (!ref.entityId().empty()) {
        if (const auto &watch = builder.services().tagDefinitions)
            definitions = watch->call(ref.entityId(), true);
    }
    m_cubit = std::make_unique<SceneContainerCubit>(ref, source, std::move(definitions));
    // The badge takes the cubit's stream and its present state, so the cubit has to exist first.
    // The member order also destroys the badge before the cubit.
    m_releaseBadge = std::make_unique<ReleaseBadgeCubit>(m_cubit->states(), m_cubit->state());
    // These are the names of the values set in sceneRows; a name added here needs a matching
    // insert there.
    m_rows = std::make_unique<NamedRowsModel>(QByteArrayList{
        "sceneId", "title", "displayTitle", "subtitle", "startText", "durationText", "selected"});
}

ContainerSceneList::~ContainerSceneList() = default;

const SceneContainerState &ContainerSceneList::state() const
{
    return m_cubit->state();
}

QString ContainerSceneList::errorText() const
{
    const auto *error = std::get_if<SceneContainerError>(&state());
    if (!error)
        return {};
    // A message that is present but empty counts as none, so the user never faces a blank error.
    if (error->failure.message() && !error->failure.message()->empty())
        return QString::fromStdString(*error->failure.message());
    return QCoreApplication::translate("zavro::ContainerSceneList", "Unknown error");
}

QString ContainerSceneList::title() const
{
    const auto *shown = ready();
    if (!shown || !shown->header)
        return {};
    const auto &header = *shown->header;
    const auto &ref = m_builder.ref();
    // The sources name the containers that have no title of their own in German; the page words
    // those names in the user's language.
    if (ref.as<InboxScenesContainerRef>())
        return QCoreApplication::translate("zavro::ContainerSceneList", "Inbox");
    // Unlike the inbox, whose name is always replaced, this container keeps a title of its own and
    // gets the translated name only when the title is empty.
    if (ref.as<MyScenesContainerRef>() && header.title.empty())
        return QCoreApplication::translate("zavro::ContainerSceneList", "My scenes");
    // The comparison is with the exact constant the source uses for untitled sessions, so a
    // session with any other title falls through and shows that title unchanged.
    if (ref.isInboxScopedSession() &&
        header.title == ImportedSessionContainerSourceImpl::untitledTitle)
        return QCoreApplication::translate("zavro::ContainerSceneList", "Shared session");
    return QString::fromStdString(header.title);
}

QString ContainerSceneList::subtitle() const
{
    const auto *shown = ready();
    if (!shown || !shown->header)
        return {};
    const auto &header = *shown->header;
    // A known count wins over the creator and the header's own subtitle. The test is for presence,
    // so a count of 0 is shown as a count too.
    if (header.sceneCount) {
        // translate takes the number as an int, which fills %n and picks the plural form.
        const int count = static_cast<int>(*header.sceneCount);
        return QCoreApplication::translate("zavro::ContainerSceneList", "%n scene(s)", nullptr,
                                           count);
    }
    if (m_builder.ref().isInboxScopedSession() && header.creatorName &&
        !header.creatorName->empty())
        return QCoreApplication::translate("zavro::ContainerSceneList", "From %1")
            .arg(QString::fromStdString(*header.creatorName));
    return QString::fromStdString(header.subtitle);
}

bool ContainerSceneList::multipleSources() const
{
    const auto *shown = ready();
    return shown && shown->capabilities.hasMultipleVideoSources;
}

bool ContainerSceneList::releasedToPlayers() const
{
    const auto *shown = ready();
    // A release state that is not known counts as not released.
    return shown && shown->header && shown->header->releasedToPlayers.value_or(false);
}

QString ContainerSceneList::selectedSceneId() const
{
    const auto *shown = ready();
    // The lookup goes through all scenes, not just the visible ones. A selected scene that is
    // hidden still gives its id here, while no row is marked as selected.
    if (!shown || !shown->selectedScene())
        return {};
    return QString::fromStdString(shown->selectedScene()->id);
}

QString ContainerSceneList::controlKey() const
{
    const auto id = selectedSceneId();
    // A selected scene "a1" gives "container_player_control_a1"; another selection gives another
    // key.
    return QStringLiteral("container_player_control_") +
           (id.isEmpty() ? QStringLiteral("none") : id);
}

void ContainerSceneList::refreshScenes()
{
    m_rows->setRows(sceneRows());
}

QVariantList ContainerSceneList::sceneRows() const
{
    QVariantList rows;
    const auto *shown = ready();
    if (!shown)
        return rows;
    // Read once before the loop, since each call searches the scenes again.
    const auto selected = selectedSceneId().toStdString();
    for (const auto &scene : shown->visibleScenes) {
        QVariantMap row;
        // The scene's id goes in twice: "sceneId" is a name listed in the constructor, "id" is not
        // and serves as the row's key.
        row.insert(QStringLiteral("id"), QString::fromStdString(scene.id));
        row.insert(QStringLiteral("sceneId"), QString::fromStdString(scene.id));
        row.insert(QStringLiteral("title"), QString::fromStdString(scene.title));
        // The translated word is handed over as a std::string because the tile title is built
        // without Qt types.
        row.insert(
            QStringLiteral("displayTitle"),
            QString::fromStdString(containerSceneTileTitle(
                scene,
                QCoreApplication::translate("zavro::ContainerSceneList", "Scenes").toStdString())));
        row.insert(QStringLiteral("subtitle"),
                   QString::fromStdString(containerSceneTileSubtitle(scene)));
        // Start and length are both capped at the limit before formatting, so 5e12 seconds is
        // shown as 1e9 seconds.
        row.insert(QStringLiteral("startText"), QString::fromStdString(toMMSS(secondsAsWholeMs(
                                                    scene.startSeconds, listedSecondsLimit))));
        row.insert(QStringLiteral("durationText"),
                   QString::fromStdString(
                       toMMSS(secondsAsWholeMs(scene.durationSeconds, listedSecondsLimit))));
        row.insert(QStringLiteral("selected"), scene.id == selected);
        rows.push_back(row);
    }
    return rows;
}

bool ContainerSceneList::hasHiddenTags() const
{
    const auto *shown = ready();
    return shown && shown->hasHiddenTags;
}

bool ContainerSceneList::hiddenScenesShown() const
{
    const auto *shown = ready();
    return shown && shown->hiddenScenesShown;
}

} // namespace zavro
