#pragma once

#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class ServiceLocator;

/// What `showSnackBar` returns; it carries nothing and offers nothing.
struct AppNoticeMessageController
{
};

/// A page's own presenter of snack bars (a transient bottom message): what shows them where no
/// notice centre is registered. Owned by its page; main thread only.
class SnackBarPresenter
{
public:
    virtual ~SnackBarPresenter() = default;
    virtual void showSnackBar(const std::string &message, std::chrono::milliseconds duration) = 0;
    virtual void hideCurrentSnackBar() = 0;
    virtual void clearSnackBars() = 0;
};

/// The bridge through which code written for snack bars (a message and a display time) shows
/// them as notices: each becomes a timed info notice "legacy-snackbar-<n>", numbered across the
/// process. Without a centre the page's own presenter shows them, and without that nothing is
/// shown. No service registers one: a caller builds its own over `get<AppNoticeCenter>()`.
/// Main thread only.
class AppNoticeMessenger
{
public:
    /// A snack bar's display time when its code names none.
    static constexpr std::chrono::milliseconds snackBarDefaultDuration{4000};
    /// What the default display time becomes as a notice.
    static constexpr std::chrono::milliseconds defaultNoticeDuration{6000};

    /// `page` is asked only while there is no centre; it may go before the messenger.
    explicit AppNoticeMessenger(AppNoticeCenter *centre,
                                std::weak_ptr<SnackBarPresenter> page = {});

    AppNoticeMessageController
    showSnackBar(std::string message, std::chrono::milliseconds duration = snackBarDefaultDuration);
    /// Removes the newest snack-bar notice that is still in the centre.
    void hideCurrentSnackBar();
    /// Removes every snack-bar notice.
    void clearSnackBars();

private:
    QPointer<AppNoticeCenter> m_centre;
    std::weak_ptr<SnackBarPresenter> m_page;
};

/// A messenger over the centre `locator` has registered, when it has one, and the page's own
/// presenter, when there is one.
AppNoticeMessenger appNoticeMessenger(ServiceLocator &locator,
                                      std::weak_ptr<SnackBarPresenter> page = {});
/// As `appNoticeMessenger`, but none when there is neither a centre nor a page presenter.
std::optional<AppNoticeMessenger>
maybeAppNoticeMessenger(ServiceLocator &locator, std::weak_ptr<SnackBarPresenter> page = {});

} // namespace zavro
