#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// Registers the signed-in account: the account-local state store, the account session
/// repository (`ServerRepo`, also the thumbnail source) over the configured cloud, the auth
/// state and parked-account streams, the session-expired notifier, the sign-in, sign-out and
/// link use cases, the identity server client, the memberships and membership hint, the thumbnail
/// resolver and the device registration. All lazy. Without an `AppConfig` only the store is
/// registered.
void registerAccount(ServiceLocator &locator);

/// Creates the account's upkeep once the stored session is read: the token refresh scheduler
/// (started), the membership refresh coordinator and the permission-rejection refresher
/// (started) over the sync engine's refusal streams, the highlight notifier and, with a push
/// channel factory, the user channel subscriber (started). Needs the account session repository;
/// without it nothing is created.
void startAccountUpkeep(ServiceLocator &locator);

/// Publishes the stored session and the parked account, then follows both, and binds playback to
/// the stored account at the stored epoch. Runs once every service is registered, since the
/// account repository reaches the sync engine.
QCoro::Task<> startAccount(ServiceLocator &locator);

} // namespace zavro
