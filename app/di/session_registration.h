#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The data-layer services of sessions and tags: the tagging focus, the tag category and tag
/// definition repositories, the pending session deletions and the session repository. Lazy.
void registerSessionRepositories(ServiceLocator &locator);

/// The session, scene and session-action use cases. Lazy: each resolves its services at its first
/// lookup.
QCoro::Task<> initSessions(ServiceLocator &locator);

/// The tag category and tag definition use cases. Lazy.
QCoro::Task<> initTags(ServiceLocator &locator);

/// Starts watching for sessions deleted elsewhere; once, after every registration.
void startRemoteSessionDeletionListener(ServiceLocator &locator);

} // namespace zavro
