#pragma once

#include "data/services/zavro_db/account_local_state_store.h"

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace zavro {

/// The parked-account marker of the account-local state store as a replayed value: the account
/// signed out while this device still held changes the cloud had not received. None until
/// `init`. Main thread only; one instance for the process.
class ParkedAccountRepository
{
public:
    explicit ParkedAccountRepository(std::shared_ptr<AccountLocalStateStore> store);

    /// Once: publishes the stored marker, then follows it.
    QCoro::Task<> init();
    /// Reads the marker again, publishes it and answers it.
    QCoro::Task<std::optional<ParkedAccount>> refresh();
    std::optional<ParkedAccount> current() const { return m_parked.value(); }
    Stream<std::optional<ParkedAccount>> watch() const { return m_parked.stream(); }

private:
    std::shared_ptr<AccountLocalStateStore> m_store;
    BehaviorSubject<std::optional<ParkedAccount>> m_parked{std::optional<ParkedAccount>{}};
    std::optional<Subscription> m_subscription;
    ZavroLogger m_log{"ParkedAccountRepository"};
};

} // namespace zavro
