#pragma once

#include "app/features/session/session_page_state.h"
#include "domain/features/downloads/session_download_progress.h"

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "core/stream/subscription_bag.h"
#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/controls/seek_bar_overlay.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include <optional>
#include <vector>

namespace zavro {

class SessionEventModificationBloc;
class SessionPageBloc;

/// What the session player draws on its seek bar: an icon for each listed scene and match event
/// (a tap selects it), the edited scene's span with handles that move its start and end, and the
/// parts of the selected video that are held on this device. Both lists replay their latest
/// value and follow the session page while one is bound; unbound they are empty. Owned by the
/// workspace page; main thread only.
class SessionSeekBarOverlays
{
public:
    SessionSeekBarOverlays();
    ~SessionSeekBarOverlays();

    Stream<std::vector<SeekBarOverlayItem>> items() const { return m_items.stream(); }
    Stream<std::vector<DownloadedRange>> ranges() const { return m_ranges.stream(); }

    /// Follows `page`; handle moves go to `edits` (none: the span is drawn but moves nothing),
    /// `progress` is the session's download progress (none: no ranges).
    void bind(SessionPageBloc &page, SessionEventModificationBloc *edits,
              std::optional<Stream<Result<SessionDownloadProgress>>> progress);
    /// Lets go of the session page; both lists become empty.
    void unbind();
    /// Names a session action's icon for the pointer over it; without one it is named by its
    /// kind's built-in label.
    using ActionLabel = std::function<std::string(const SessionAction &)>;
    void setActionLabel(ActionLabel label) { m_actionLabel = std::move(label); }

    /// The items for one state of the session page: icons in the order of the listed events,
    /// then the edited scene's marker.
    static std::vector<SeekBarOverlayItem> itemsFor(const SessionPageState &state,
                                                    QPointer<SessionPageBloc> page,
                                                    QPointer<SessionEventModificationBloc> edits,
                                                    ActionLabel actionLabel = {});
    /// The downloaded parts of the selected video: its entry in the session's progress by
    /// recording id or id; empty without a success, a loaded page or a selected video.
    static std::vector<DownloadedRange>
    rangesFor(const std::optional<Result<SessionDownloadProgress>> &progress,
              const SessionPageState &state);

private:
    void update();

    /// What the items were last made of: a page state that changes none of it (a download's
    /// progress, the live check, a reconnect) publishes no new list, so the seek bar keeps its
    /// icons instead of placing a thousand of them again.
    struct ItemInputs
    {
        const SessionPageBloc *page = nullptr;
        const SessionEventModificationBloc *edits = nullptr;
        std::shared_ptr<const Session> session;
        SessionEventFilter filter;
        std::optional<std::string> selectedEvent;
        bool editing = false;
        bool operator==(const ItemInputs &) const = default;
    };
    std::optional<ItemInputs> m_inputs;
    bool m_published = false;
    ActionLabel m_actionLabel;
    BehaviorSubject<std::vector<SeekBarOverlayItem>> m_items{std::vector<SeekBarOverlayItem>{}};
    BehaviorSubject<std::vector<DownloadedRange>> m_ranges{std::vector<DownloadedRange>{}};
    QPointer<SessionPageBloc> m_page;
    QPointer<SessionEventModificationBloc> m_edits;
    std::optional<Result<SessionDownloadProgress>> m_progress;
    SubscriptionBag m_bag;
};

} // namespace zavro
