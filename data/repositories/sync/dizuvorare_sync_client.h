#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "domain/features/sync/sync_state.h"

#include <QCoro/QCoroTask>

#include <map>
#include <string>
#include <vector>

namespace zavro {

/// The sync engine's side of one organisation's cloud sync transport. Main thread only; the engine
/// holds one per organisation of the signed-in account.
class DizuvorareSyncClient
{
public:
    virtual ~DizuvorareSyncClient() = default;

    virtual const std::string &orgId() const = 0;
    virtual SyncConnectionState currentState() const = 0;
    /// Replayed.
    virtual Stream<SyncConnectionState> state() const = 0;
    virtual bool isActive() const = 0;
    /// Replayed; consecutive equal values are not repeated.
    virtual Stream<bool> activity() const = 0;
    /// Own changes the cloud holds back (change key → stamp); replayed.
    virtual Stream<std::map<std::string, Hlc>> clockHolds() const = 0;

    /// One delta round without changes of its own: pulls what the cloud has, sends what it lacks.
    virtual QCoro::Task<Result<void>> sendDelta() = 0;
    virtual QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) = 0;
    virtual void dispose() = 0;

    /// Starts the client: a hello, then polling. Nothing for a transport without a lifecycle.
    virtual void connect() {}
    /// A fresh hello with the back-off reset, for a client that connected before.
    virtual QCoro::Task<> reconnect() { co_return; }
    /// The next round must be a hello (the last one failed or the transport broke).
    virtual bool helloRequired() const { return false; }
    /// Change keys never to be sent again (refused for good earlier).
    virtual void quarantineKeys(const std::vector<std::string> &keys) { (void)keys; }
    /// Lets quarantined keys go out again (they are offered again).
    virtual void releaseQuarantinedKeys(const std::vector<std::string> &keys) { (void)keys; }
};

} // namespace zavro
