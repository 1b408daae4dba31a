/*
 * Flips what players may see of one session or collection and reports each outcome as a notice. A
 * toggle picks the matching write method, which takes the flag as it stood at the press, builds
 * the opposite value and hands the call and its notice text to writeAndConfirm() as closures. That
 * shared coroutine awaits the write and shows the text. The cached flags change only in
 * setHeaderFlags(), so a successful write shows on the switches once the header reports it.
 */
#include "app/features/scene_container/view/menu/container_release_controller.h"

#include "domain/features/collections/set_collection_visibility_use_case.h"
#include "domain/features/sessions/use_cases/session_flag_use_cases.h"

namespace zavro {

ContainerReleaseController::ContainerReleaseController(ContainerReleaseServices services,
                                                       QObject *parent)
    : QObject(parent), m_services(std::move(services))
{}

// The alive flag drops before the tasks are closed, so a write that resumes from here on shows no
// notice.
ContainerReleaseController::~ContainerReleaseController()
{
    *m_alive = false;
    m_tasks.close();
}

void ContainerReleaseController::setHeaderFlags(std::optional<bool> released,
                                                std::optional<bool> audio)
{
    const bool nextReleased = released.value_or(false);
    const bool nextAudio = audio.value_or(true);
    // Compares the resolved values, not the optionals: in the initial state two absent flags
    // resolve to false and true, equal the cached pair and emit nothing.
    if (nextReleased == m_released && nextAudio == m_audio)
        return;
    m_released = nextReleased;
    m_audio = nextAudio;
    Q_EMIT changed();
}

QString ContainerReleaseController::sessionReleaseNotice(bool releasedBefore,
                                                         const Result<void> &result)
{
    if (!result.ok())
        return tr("Unknown error");
    return releasedBefore ? tr("Video release withdrawn")
                          : tr("Released: the players can now watch the whole match.");
}

QString ContainerReleaseController::sessionAudioNotice(bool audioBefore, const Result<void> &result)
{
    if (!result.ok())
        return tr("Unknown error");
    return audioBefore ? tr("Audio disabled for players") : tr("Audio enabled for players");
}

QString ContainerReleaseController::collectionReleaseNotice(bool releasedBefore,
                                                            const Result<void> &result)
{
    if (!result.ok()) {
        if (result.failure().kind() == FailureKind::UnsupportedOperation)
            return tr("Dynamic collections cannot be released.");
        return tr("Unknown error");
    }
    return releasedBefore ? tr("Release withdrawn")
                          : tr("Players can see the scenes in this collection. Anything you add "
                               "later becomes visible immediately.");
}

void ContainerReleaseController::toggleRelease()
{
    // A collection id takes precedence, and with neither id set the press does nothing.
    if (m_services.collectionId)
        m_tasks.start(writeCollection(m_released));
    else if (m_services.sessionId)
        m_tasks.start(writeSession(m_released));
}

void ContainerReleaseController::toggleAudio()
{
    // Audio can be switched only while the video is released; otherwise the press is ignored.
    if (m_services.sessionId && m_released)
        m_tasks.start(writeAudio(m_audio));
}

QCoro::Task<> ContainerReleaseController::writeSession(bool releasedBefore)
{
    auto useCase = m_services.sessionAccess;
    // Taken before `useCase` is moved away; the pointer stays valid because writeAndConfirm()
    // holds the owner. If it is null, the closure is built but never invoked.
    auto *access = useCase.get();
    SetSessionPlayerAccessRequest request{!releasedBefore, m_services.sessionId.value_or("")};
    WriteCall call = [access, request] { return access->call(request); };
    // Captures the old flag by value, since the header may change m_released before the write
    // ends. A press at false requests true and, on success, confirms the release.
    NoticeFor notice = [releasedBefore](const Result<void> &result) {
        return sessionReleaseNotice(releasedBefore, result);
    };
    return writeAndConfirm(std::move(useCase), std::move(call), std::move(notice));
}

QCoro::Task<> ContainerReleaseController::writeAudio(bool audioBefore)
{
    auto useCase = m_services.sessionAudio;
    auto *audio = useCase.get();
    SetSessionPlayerAudioRequest request{!audioBefore, m_services.sessionId.value_or("")};
    WriteCall call = [audio, request] { return audio->call(request); };
    NoticeFor notice = [audioBefore](const Result<void> &result) {
        return sessionAudioNotice(audioBefore, result);
    };
    return writeAndConfirm(std::move(useCase), std::move(call), std::move(notice));
}

QCoro::Task<> ContainerReleaseController::writeCollection(bool releasedBefore)
{
    auto useCase = m_services.collectionVisibility;
    auto *visibility = useCase.get();
    // A released collection goes back to TrainerOnly, an unreleased one to Players.
    const auto next =
        releasedBefore ? CollectionVisibility::TrainerOnly : CollectionVisibility::Players;
    WriteCall call = [visibility, id = m_services.collectionId.value_or(""), next] {
        return visibility->call(id, next);
    };
    NoticeFor notice = [releasedBefore](const Result<void> &result) {
        return collectionReleaseNotice(releasedBefore, result);
    };
    return writeAndConfirm(std::move(useCase), std::move(call), std::move(notice));
}

QCoro::Task<> ContainerReleaseController::writeAndConfirm(std::shared_ptr<const void> useCase,
                                                          WriteCall call, NoticeFor notice)
{
    // `useCase` rides in this frame, so the use case outlives its own call even when the
    // services are replaced or the controller goes meanwhile.
    auto alive = m_alive;
    // Copied so that nothing is read through `this` after the await, when the controller may be
    // gone.
    auto notify = m_services.notify;
    // Starting as a failure lets an absent use case fall through to the error notice.
    Result<void> result = Failure::unknown();
    if (useCase) {
        // `call` is a by-value parameter, so the request it captured stays in this frame until the
        // await ends.
        auto task = call();
        result = co_await std::move(task);
    }
    if (*alive && notify)
        notify(notice(result).toStdString());
}

} // namespace zavro

#include "moc_container_release_controller.cpp"
