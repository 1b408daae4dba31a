#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The sessions feature: the pending session deletions, the session repository, the session,
/// scene and session-action use cases, and the factory of session pages. Lazy: each resolves its
/// services at its first lookup.
QCoro::Task<> initSessions(ServiceLocator &locator);

/// Starts watching for sessions deleted elsewhere; once, after every registration.
void startRemoteSessionDeletionListener(ServiceLocator &locator);

} // namespace zavro
