#pragma once

#include "app/features/session/session_page_state.h"
#include "domain/features/downloads/session_download_progress.h"

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "core/stream/subscription_bag.h"
#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/controls/seek_bar_overlay.h"

#include <QPointer>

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

    /// The items for one state of the session page: icons in the order of the listed events,
    /// then the edited scene's marker.
    static std::vector<SeekBarOverlayItem> itemsFor(const SessionPageState &state,
                                                    QPointer<SessionPageBloc> page,
                                                    QPointer<SessionEventModificationBloc> edits);
    /// The downloaded parts of the selected video: its entry in the session's progress by
    /// recording id or id; empty without a success, a loaded page or a selected video.
    static std::vector<DownloadedRange>
    rangesFor(const std::optional<Result<SessionDownloadProgress>> &progress,
              const SessionPageState &state);

private:
    void update();

    BehaviorSubject<std::vector<SeekBarOverlayItem>> m_items{std::vector<SeekBarOverlayItem>{}};
    BehaviorSubject<std::vector<DownloadedRange>> m_ranges{std::vector<DownloadedRange>{}};
    QPointer<SessionPageBloc> m_page;
    QPointer<SessionEventModificationBloc> m_edits;
    std::optional<Result<SessionDownloadProgress>> m_progress;
    SubscriptionBag m_bag;
};

} // namespace zavro
