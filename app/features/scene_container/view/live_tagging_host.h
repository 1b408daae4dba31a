#pragma once

#include "core/stream/stream.h"

#include <QObject>

#include <memory>

namespace zavro {

class LiveTaggingPageController;
class MatchSetupLauncher;
class SessionEventModificationBloc;
class SessionPageBloc;
class SportEngineCubit;
class WorkspacePageBuilder;

/// The tagging host of a workspace page: the live tagging page's controller while the session
/// tags live, and before that the match set-up while the match waits for its line-up. Each
/// `follow` makes what is missing, keeps what still fits (a set-up keeps what was entered while
/// the definition asks the same) and drops the rest; what goes is deleted on the next turn of
/// the loop, as the views still hold it until they see the change. A withdrawn right to tag is
/// seen at once. The builder outlives the host. Main thread only.
class LiveTaggingHost : public QObject
{
    Q_OBJECT
public:
    explicit LiveTaggingHost(const WorkspacePageBuilder &builder, QObject *parent = nullptr);
    ~LiveTaggingHost() override;

    LiveTaggingPageController *liveTagging() const { return m_liveTagging.get(); }
    MatchSetupLauncher *matchSetup() const { return m_matchSetup.get(); }

    /// `page` tags live with `edits` now; a null page: the session does not (or has none).
    void follow(SessionPageBloc *page, SessionEventModificationBloc *edits,
                SportEngineCubit *sportEngine);
    void dropLiveTagging();
    void dropMatchSetup();

Q_SIGNALS:
    void matchSetupChanged();
    /// The match was started from this page's set-up: the host is to be followed again.
    void matchStarted();

private:
    void followMatchSetup(SessionPageBloc *page, SportEngineCubit *sportEngine);

    const WorkspacePageBuilder &m_builder;
    std::unique_ptr<LiveTaggingPageController> m_liveTagging;
    std::unique_ptr<MatchSetupLauncher> m_matchSetup;
    /// The match was started from this page's set-up: live tagging from now on.
    bool m_matchStartedHere = false;
    Subscription m_permissionWatch;
};

} // namespace zavro
