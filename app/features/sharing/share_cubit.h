#pragma once

#include "core/result/failure.h"
#include "core/state/cubit.h"
#include "domain/features/sharing/share_scene_payload.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace zavro {

class AppNoticeCenter;
class CreateShareLinkUseCase;

/// A created scene link.
struct ShareLinkResult
{
    std::string shortUrl;
    bool operator==(const ShareLinkResult &) const = default;
};

struct ShareIdle
{
    bool operator==(const ShareIdle &) const = default;
};
struct ShareCreating
{
    bool operator==(const ShareCreating &) const = default;
};
struct ShareReady
{
    ShareLinkResult result;
    bool operator==(const ShareReady &) const = default;
};
struct ShareFailed
{
    Failure failure;
    /// Failures have no value equality: the same failure only.
    bool operator==(const ShareFailed &other) const { return failure.isSameAs(other.failure); }
};

/// Where one scene link stands, for the menu that asked for it.
using ShareState = std::variant<ShareIdle, ShareCreating, ShareReady, ShareFailed>;

/// One scene link from the scene menu: created once at a time, its result kept until the feedback
/// has been given. Lives as long as its menu; main thread only.
class ShareCubit : public Cubit<ShareState>
{
    Q_OBJECT
public:
    explicit ShareCubit(std::shared_ptr<CreateShareLinkUseCase> createLink,
                        QObject *parent = nullptr);
    ~ShareCubit() override;

    /// Ignored while a link is being created.
    void createLink(ShareScenePayload payload);
    void reset();

    static QString copiedText();
    /// Also what the user hears when a queued link turns out to be taken.
    /// "Could not create link", with what the user can do about `failure`.
    static QString failedText(const Failure &failure);
    /// "Could not create link" for a link the cloud dropped after it was handed out.
    static QString droppedText();

private:
    QCoro::Task<> run(ShareScenePayload payload);

    std::shared_ptr<CreateShareLinkUseCase> m_createLink;
};

/// What the feedback of a scene link reaches.
struct ShareFeedbackContext
{
    ShareCubit *cubit = nullptr;
    std::shared_ptr<AppNoticeCenter> notices;
    /// None means the system clipboard (when there is a GUI).
    std::function<void(const QString &)> copyToClipboard;
};

/// The share item's answer to a state: a ready link goes to the clipboard with the notice "Link
/// copied" (2 s), a failure gives "Could not create link" (3 s); both then reset the cubit.
void handleShareState(const ShareFeedbackContext &context, const ShareState &state);

inline constexpr std::chrono::milliseconds shareCopiedNoticeDuration{2000};
inline constexpr std::chrono::milliseconds shareFailedNoticeDuration{3000};

} // namespace zavro
