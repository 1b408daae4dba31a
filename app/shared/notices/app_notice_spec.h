#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The severity of a notice, which is at the same time its priority, lowest first.
enum class AppNoticeVariant { Success, Info, Warning, Error };

/// Who raised a notice; only the clearing of transient notices looks at it.
enum class AppNoticeSource {
    /// Raised by code directly.
    Direct,
    /// Raised by a presenter of the notification service.
    NotificationService,
    /// Kept in line with a lasting condition by a publisher.
    State,
};

/// The icons a notice card can show before its text.
enum class AppNoticeIcon {
    None,
    VideoCamera,
    VideoCameraOff,
    Wifi,
    WifiOff,
    CellTower,
    WifiNoInternet,
    AddCircle,
    Delete,
    Filter,
    ErrorOutline,
    Lock,
    Update,
    SyncProblem,
    CloudOff,
    Schedule,
    Storage,
    Warning,
    CheckCircle,
};

/// The optional parts of a transient notice; see `AppNoticeSpec::transient`.
struct TransientNoticeOptions
{
    std::optional<std::string> title;
    AppNoticeVariant variant = AppNoticeVariant::Info;
    AppNoticeIcon icon = AppNoticeIcon::None;
    /// None: the variant's default.
    std::optional<std::chrono::milliseconds> duration;
    std::optional<std::string> actionLabel;
    std::function<void()> onAction;
    std::function<void()> onClosed;
    std::optional<std::string> actionKey;
    AppNoticeSource source = AppNoticeSource::Direct;
};

/// One short message floating over the main window, addressed by its id: a second spec with the
/// same id replaces the first in place.
struct AppNoticeSpec
{
    std::string id;
    /// The bold first line.
    std::optional<std::string> title;
    std::string message;
    AppNoticeVariant variant = AppNoticeVariant::Info;
    AppNoticeIcon icon = AppNoticeIcon::None;
    /// How long the notice stays once it is on screen; none keeps it until it is removed.
    std::optional<std::chrono::milliseconds> duration;
    std::optional<std::string> actionLabel;
    /// The action button exists only with both a label and this.
    std::function<void()> onAction;
    /// A tap on the card body; without it the body does not react.
    std::function<void()> onTap;
    /// The user closed the notice.
    std::function<void()> onDismiss;
    /// The notice left the centre, for whatever reason.
    std::function<void()> onClosed;
    /// The view key of the action button.
    std::optional<std::string> actionKey;
    AppNoticeSource source = AppNoticeSource::Direct;

    static constexpr std::chrono::milliseconds successDuration{4000};
    static constexpr std::chrono::milliseconds infoDuration{6000};

    bool hasAction() const { return actionLabel.has_value() && bool(onAction); }
    int priority() const { return static_cast<int>(variant); }

    /// A notice that times out by default: success after 4 s, info after 6 s; warnings and
    /// errors stay unless a duration is given. Neither a tap nor a dismiss callback.
    static AppNoticeSpec transient(std::string id, std::string message,
                                   TransientNoticeOptions options = TransientNoticeOptions{});
};

} // namespace zavro
