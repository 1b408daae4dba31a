#pragma once

#include <QPointer>

#include <chrono>
#include <string>

namespace zavro {

class AppNoticeCenter;

/// What `showSnackBar` returns; it carries nothing and offers nothing.
struct AppNoticeMessageController
{
};

/// The bridge through which code written for snack bars (a message and a display time) shows
/// them as notices: each becomes a timed info notice "legacy-snackbar-<n>", numbered across the
/// process. Without a centre nothing is shown. Main thread only.
class AppNoticeMessenger
{
public:
    /// A snack bar's display time when its code names none.
    static constexpr std::chrono::milliseconds snackBarDefaultDuration{4000};
    /// What the default display time becomes as a notice.
    static constexpr std::chrono::milliseconds defaultNoticeDuration{6000};

    explicit AppNoticeMessenger(AppNoticeCenter *centre);

    AppNoticeMessageController
    showSnackBar(std::string message, std::chrono::milliseconds duration = snackBarDefaultDuration);
    /// Removes the newest snack-bar notice that is still in the centre.
    void hideCurrentSnackBar();
    /// Removes every snack-bar notice.
    void clearSnackBars();

private:
    QPointer<AppNoticeCenter> m_centre;
};

} // namespace zavro
