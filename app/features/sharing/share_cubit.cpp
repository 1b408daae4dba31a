/*
 * Creates one scene link and turns the outcome into feedback for the user. createLink sets
 * ShareCreating and starts run as a task, which ends in ShareReady or ShareFailed;
 * handleShareState answers either one with a notice, copies a ready link to the clipboard and
 * resets the cubit to ShareIdle.
 */
#include "app/features/sharing/share_cubit.h"

#include "app/shared/failures/failure_texts.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/services/system_clipboard.h"

#include <QPointer>

namespace zavro {

ShareCubit::ShareCubit(std::shared_ptr<CreateShareLinkUseCase> createLink, QObject *parent)
    : Cubit<ShareState>(ShareIdle{}, parent), m_createLink(std::move(createLink))
{}

ShareCubit::~ShareCubit() = default;

void ShareCubit::createLink(ShareScenePayload payload)
{
    // The state itself is the lock: ShareCreating is set before the task starts, so a second call
    // during the request returns here.
    if (std::holds_alternative<ShareCreating>(state()) || isClosed())
        return;
    setState(ShareCreating{});
    tasks().start(run(std::move(payload)));
}

QCoro::Task<> ShareCubit::run(ShareScenePayload payload)
{
    // The cubit can be destroyed during the co_await, so self is tested before isClosed() or
    // setState touch it. The local useCase shares ownership, which keeps the use case alive for
    // the whole call.
    QPointer self(this);
    auto useCase = m_createLink;
    if (!useCase) {
        setState(ShareFailed{Failure::unknown("no link service")});
        co_return;
    }
    auto creating = useCase->call(std::move(payload));
    auto link = co_await std::move(creating);
    if (!self || isClosed())
        co_return;
    if (link)
        setState(ShareReady{ShareLinkResult{link.value()}});
    else
        setState(ShareFailed{link.failure()});
}

void ShareCubit::reset()
{
    setState(ShareIdle{});
}

QString ShareCubit::copiedText()
{
    return tr("Link copied");
}

QString ShareCubit::droppedText()
{
    return tr("Could not create link") + QStringLiteral(". ") +
           tr("The Zavro cloud did not activate it. Share again to get a new link.");
}

QString ShareCubit::failedText(const Failure &failure)
{
    return tr("Could not create link") + QStringLiteral(". ") +
           QString::fromStdString(failureNextStep(failure, FailurePeer::Cloud));
}

void handleShareState(const ShareFeedbackContext &context, const ShareState &state)
{
    if (const auto *ready = std::get_if<ShareReady>(&state)) {
        const auto url = QString::fromStdString(ready->result.shortUrl);
        if (context.copyToClipboard)
            context.copyToClipboard(url);
        else
            copyToSystemClipboard(url);
        AppNoticeMessenger(context.notices.get())
            .showSnackBar(ShareCubit::copiedText().toStdString(), shareCopiedNoticeDuration);
    } else if (const auto *failed = std::get_if<ShareFailed>(&state)) {
        AppNoticeMessenger(context.notices.get())
            .showSnackBar(ShareCubit::failedText(failed->failure).toStdString(),
                          shareFailedNoticeDuration);
    } else {
        // ShareIdle and ShareCreating end here, so the ShareIdle set by the reset below causes no
        // further reset.
        return;
    }
    if (context.cubit)
        context.cubit->reset();
}

} // namespace zavro

#include "moc_share_cubit.cpp"
