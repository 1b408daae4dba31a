#pragma once

#include "core/async/task_set.h"
#include "core/result/result.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class SetCollectionVisibilityUseCase;
class SetSessionPlayerAccessUseCase;
class SetSessionPlayerAudioUseCase;

/// What the release switches show and where they write; the flags come back through the
/// container's header.
struct ContainerReleaseServices
{
    /// Exactly one of the two ids is set: a session or a collection.
    std::optional<std::string> sessionId;
    std::optional<std::string> collectionId;
    std::shared_ptr<SetSessionPlayerAccessUseCase> sessionAccess;
    std::shared_ptr<SetSessionPlayerAudioUseCase> sessionAudio;
    std::shared_ptr<SetCollectionVisibilityUseCase> collectionVisibility;
    /// Shows one transient notice.
    std::function<void(const std::string &)> notify;
};

/// The switches that release a session's video (optionally with its audio) or a collection to
/// the team's players. Each press writes the flipped value and confirms the outcome with one
/// notice; nothing changes locally until the written flag comes back. Main thread only.
class ContainerReleaseController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace menus")
    Q_PROPERTY(bool isCollection READ isCollection CONSTANT)
    Q_PROPERTY(bool released READ released NOTIFY changed)
    Q_PROPERTY(bool audio READ audio NOTIFY changed)
public:
    explicit ContainerReleaseController(ContainerReleaseServices services,
                                        QObject *parent = nullptr);
    ~ContainerReleaseController() override;

    bool isCollection() const { return m_services.collectionId.has_value(); }
    bool released() const { return m_released; }
    bool audio() const { return m_audio; }
    /// From the container's header: no release flag is off, no audio flag is on.
    void setHeaderFlags(std::optional<bool> released, std::optional<bool> audio);

    Q_INVOKABLE void toggleRelease();
    Q_INVOKABLE void toggleAudio();

    /// The notices, by what was written and how it went; for the tests of their wording.
    static QString sessionReleaseNotice(bool releasedBefore, const Result<void> &result);
    static QString sessionAudioNotice(bool audioBefore, const Result<void> &result);
    static QString collectionReleaseNotice(bool releasedBefore, const Result<void> &result);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> writeSession(bool releasedBefore);
    QCoro::Task<> writeAudio(bool audioBefore);
    QCoro::Task<> writeCollection(bool releasedBefore);
    using WriteCall = std::function<QCoro::Task<Result<void>>()>;
    using NoticeFor = std::function<QString(const Result<void> &)>;
    /// Awaits `call` when its use case is registered (an absent one counts as an unknown
    /// failure), then shows the notice for the outcome unless the controller went first.
    QCoro::Task<> writeAndConfirm(std::shared_ptr<const void> useCase, WriteCall call,
                                  NoticeFor notice);

    ContainerReleaseServices m_services;
    bool m_released = false;
    bool m_audio = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
