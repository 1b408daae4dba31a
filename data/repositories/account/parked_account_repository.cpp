/*
 * Reads the marker once through refresh and then listens to the store; both paths emit only a
 * value that differs from the current one.
 */
#include "data/repositories/account/parked_account_repository.h"

namespace zavro {

ParkedAccountRepository::ParkedAccountRepository(std::shared_ptr<AccountLocalStateStore> store)
    : m_store(std::move(store))
{}

QCoro::Task<> ParkedAccountRepository::init()
{
    if (m_subscription)
        co_return;
    // The empty subscription marks init as begun before it suspends, so an overlapping call
    // returns early.
    m_subscription.emplace();
    auto first = co_await refresh();
    (void)first;
    *m_subscription = m_store->watchParkedAccount().listen(
        [this](const std::optional<ParkedAccount> &parked) {
            if (m_parked.value() != parked)
                m_parked.add(parked);
        },
        [this](std::exception_ptr) { m_log.warning("parked-account watch failed"); });
}

QCoro::Task<std::optional<ParkedAccount>> ParkedAccountRepository::refresh()
{
    const auto store = m_store;
    auto parked = co_await store->readParkedAccount();
    // Stays empty on a failed read, which is then published and answered like a missing marker.
    std::optional<ParkedAccount> value;
    if (parked)
        value = *parked;
    else
        m_log.warning("parked-account read failed", parked.failure());
    if (m_parked.value() != value)
        m_parked.add(value);
    co_return value;
}

} // namespace zavro
