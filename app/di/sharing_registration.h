#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The data side of sharing: the short-link service (`LinkServiceRepo`), the cloud's share
/// endpoints (`SessionShareRepo`), both outboxes (`ShortLinkRegistrar` also as the
/// `ShareLinkEnqueuer`, `SessionShareRegistrar` as the `SessionShareOutbox`) and the signing keys
/// in the secure store. All lazy, each unless a test brought its own; then one drain of the
/// short-link outbox, so links queued before are retried at every start. Needs `AppConfig`
/// (without one nothing is registered), the account, the connectivity stream and the database.
void registerSharingServices(ServiceLocator &locator);

/// The sharing use cases: `CreateShareLinkUseCase` (a new instance per lookup),
/// `CreateSessionShareUseCase`, `BuildOpponentShareUseCase` and `ResolveOrgForSessionUseCase`
/// (a new instance per lookup).
QCoro::Task<> initSharing(ServiceLocator &locator);

/// Once the notices exist: a queued link that turns out to be taken is told to the user, and the
/// signing-key bootstrapper is created, registered and started.
void startSharing(ServiceLocator &locator);

/// Prunes the borrowed guest streams older than a day and marks the boxes of the rest as
/// borrowed, so discovery never takes them for the own box.
QCoro::Task<> bootstrapGuestLiveRefs(ServiceLocator &locator);

/// The end of the start-up: the session share outbox is worked off once, without waiting.
void drainSessionShareOutbox(ServiceLocator &locator);

} // namespace zavro
