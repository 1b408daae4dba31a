/*
 * Builds what the seek bar draws over its track: icons for the filtered events, a marker for the
 * scene being edited and the ranges already downloaded. bind listens to the page's states and the
 * download progress, and both lead to update, which compares before it publishes to m_items and
 * m_ranges. unbind runs the same update without a page, which leaves both lists empty.
 */
#include "app/features/session/session_seek_bar_overlays.h"

#include "app/features/session/controller/session_event_modification_bloc.h"
#include "app/features/session/session_page_bloc.h"
#include "app/shared/format/session_action_labels.h"
#include "domain/features/tags/tag_order.h"

#include <algorithm>

namespace zavro {

namespace {

constexpr const char *sceneGlyph = "qrc:/Zavro/VideoPlayer/view/qml/icons/bookmark.svg";
constexpr const char *actionGlyph = "qrc:/Zavro/VideoPlayer/view/qml/icons/watch_later.svg";
constexpr std::uint32_t white = 0xFFFFFFFF;

/// The colour at 70 % opacity, so the track shows through the icon's bands.
std::uint32_t translucent(std::uint32_t argb)
{
    // Keeps the red, green and blue bits and sets alpha to 0xB3, 179 of 255: 0xFF336699 becomes
    // 0xB3336699. The alpha passed in is dropped.
    return (argb & 0x00FFFFFFu) | 0xB3000000u;
}

// Takes a copy, so the scene's own tag order is untouched.
std::vector<Tag> sortedTags(std::vector<Tag> tags)
{
    std::sort(tags.begin(), tags.end(),
              [](const Tag &a, const Tag &b) { return compareTags(a, b) < 0; });
    return tags;
}

} // namespace

SessionSeekBarOverlays::SessionSeekBarOverlays() = default;

SessionSeekBarOverlays::~SessionSeekBarOverlays()
{
    // The listeners capture `this`, so they have to end before the members they use are destroyed.
    m_bag.close();
}

void SessionSeekBarOverlays::bind(SessionPageBloc &page, SessionEventModificationBloc *edits,
                                  std::optional<Stream<Result<SessionDownloadProgress>>> progress)
{
    // Ends an earlier binding, whose listeners would otherwise run beside the new ones. Icons on
    // show are cleared in passing.
    unbind();
    m_page = &page;
    m_edits = edits;
    m_bag.bag(page.states().listen([this](const SessionPageState &) { update(); }));
    if (progress)
        m_bag.bag(progress->listen([this](const Result<SessionDownloadProgress> &next) {
            m_progress = next;
            update();
        }));
    // Shows the page's present state without waiting for either stream to send something.
    update();
}

void SessionSeekBarOverlays::unbind()
{
    m_bag.resetBag();
    m_page = nullptr;
    m_edits = nullptr;
    m_progress.reset();
    update();
}

void SessionSeekBarOverlays::update()
{
    const SessionPageState none = SessionPageInitial{};
    const auto &state = m_page ? m_page->state() : none;
    std::optional<ItemInputs> inputs;
    // Page and edits belong to the inputs because the items' callbacks capture them: the same
    // session under another page needs new items. In a state that is not loaded the inputs stay
    // empty, so moving between two such states publishes nothing.
    if (const auto *loaded = std::get_if<SessionPageLoaded>(&state))
        inputs = ItemInputs{m_page,
                            m_edits,
                            loaded->sharedSession(),
                            loaded->sessionEventFilter,
                            loaded->selectedEvent,
                            loaded->isEditing};
    // m_published lets the first call through whatever m_inputs holds, so listeners get a list
    // even before a session is loaded.
    if (!m_published || inputs != m_inputs) {
        m_inputs = std::move(inputs);
        m_published = true;
        m_items.add(itemsFor(state, m_page, m_edits, m_actionLabel));
    }
    auto ranges = rangesFor(m_progress, state);
    // The track repaints for a new list only.
    if (ranges != m_ranges.value())
        m_ranges.add(ranges);
}

std::vector<SeekBarOverlayItem>
SessionSeekBarOverlays::itemsFor(const SessionPageState &state, QPointer<SessionPageBloc> page,
                                 QPointer<SessionEventModificationBloc> edits,
                                 ActionLabel actionLabel)
{
    std::vector<SeekBarOverlayItem> items;
    const auto *loaded = std::get_if<SessionPageLoaded>(&state);
    if (!loaded)
        return items;
    for (const auto &event : loaded->filteredEvents().events) {
        SeekBarOverlayIcon icon;
        icon.id = sessionEventUuid(event);
        icon.time = sessionEventStart(event);
        if (const auto *scene = std::get_if<Scene>(&event)) {
            icon.glyph = sceneGlyph;
            for (const auto &tag : sortedTags(scene->tags))
                icon.colors.push_back(translucent(tag.category.color));
            // Built when asked for, from copies, so it does not depend on the event still
            // existing. A scene with an empty name or none takes its sorted tags, such as "A, B".
            icon.label = [name = scene->name, tags = scene->tags] {
                if (name && !name->empty())
                    return *name;
                std::string text;
                for (const auto &tag : sortedTags(tags))
                    text += (text.empty() ? "" : ", ") + tag.name;
                return text;
            };
        } else {
            icon.glyph = actionGlyph;
            icon.label = [action = std::get<SessionAction>(event), actionLabel] {
                return actionLabel ? actionLabel(action)
                                   : SessionActionLabels::humanize(action.eventType);
            };
        }
        // Actions, and scenes without tags, get a single white band.
        if (icon.colors.empty())
            icon.colors.push_back(translucent(white));
        // The item may outlive the page; the QPointer then reads null and a tap does nothing.
        icon.onTap = [page, event] {
            if (page)
                page->add(SessionPageEventSelected{event});
        };
        items.emplace_back(std::move(icon));
    }
    if (!loaded->isEditing || !loaded->selectedEvent)
        return items;
    // Searched in all events, not the filtered ones, so a scene hidden by the filter keeps its
    // marker while edited. Actions never match.
    const auto &events = loaded->session().events;
    const auto edited = std::find_if(events.begin(), events.end(), [&](const SessionEvent &e) {
        return std::holds_alternative<Scene>(e) && sessionEventUuid(e) == *loaded->selectedEvent;
    });
    if (edited == events.end())
        return items;
    const auto &scene = std::get<Scene>(*edited);
    const auto tags = sortedTags(scene.tags);
    SeekBarOverlayMarker marker;
    marker.id = scene.uuid + "_marker";
    marker.start = scene.startTime;
    marker.end = scene.end();
    // The first sorted tag gives the colour, at its own opacity unlike the icon bands.
    marker.argb = tags.empty() ? white : tags.front().category.color;
    marker.onTimesChanged = [edits, scene](SessionTime start, SessionTime end) {
        if (!edits)
            return;
        // Sends the scene as it was when the list was built, with the new start and a length
        // instead of an end: 10 s to 25.5 s gives a start of 10 s and 15500 ms.
        edits->add(SceneTimeUpdated{
            scene, start, std::chrono::duration_cast<std::chrono::milliseconds>(end - start)});
    };
    items.emplace_back(std::move(marker));
    return items;
}

std::vector<DownloadedRange>
SessionSeekBarOverlays::rangesFor(const std::optional<Result<SessionDownloadProgress>> &progress,
                                  const SessionPageState &state)
{
    const auto *loaded = std::get_if<SessionPageLoaded>(&state);
    // Progress that has not arrived or has failed counts as nothing downloaded.
    if (!progress || !progress->ok() || !loaded || !loaded->selectedMedia)
        return {};
    const auto &media = *loaded->selectedMedia;
    for (const auto &entry : progress->value().media) {
        // Either id may match, and the first matching entry decides. A video without a recordingId
        // matches by uuid alone, since an empty optional never equals a string.
        if (entry.mediaId != media.uuid && entry.mediaId != media.recordingId)
            continue;
        std::vector<DownloadedRange> ranges;
        for (const auto &range : entry.downloadedRanges)
            ranges.push_back({range.start, range.end});
        return ranges;
    }
    return {};
}

} // namespace zavro
