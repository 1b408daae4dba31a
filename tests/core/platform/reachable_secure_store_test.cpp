/*
 * Runs reachableSecureStore against a fake keychain in which one chosen step of the probe ends
 * with a chosen error code. Each case states whether the keychain should be kept or replaced by a
 * store that forgets its secrets at the end of the run. The codes pass through the real store's
 * error mapping, so the cases cover that mapping and the choice together.
 */
#include "core/platform/reachable_secure_store.h"

#include "core/platform/qt_keychain_secure_store.h"
#include "core/platform/secure_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <qt6keychain/keychain.h>

#include <map>
#include <memory>
#include <string>

using namespace zavro;
using namespace zavro::test;

namespace {

enum class ProbeStep { read, write, remove };

/// The platform keychain as start-up meets it: the job of one step ends with a keychain error
/// code, which turns into what the real store makes of it; every other step works.
class KeychainEndingWith final : public SecureStore
{
public:
    KeychainEndingWith(ProbeStep step, int error) : m_step(step), m_error(error) {}

    QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override
    {
        if (auto failure = failureAt(ProbeStep::read, "read", key))
            co_return *failure;
        const auto found = entries.find(key);
        // An absent key is a successful read with an empty optional, which is different from a
        // read that fails.
        co_return found == entries.end() ? std::nullopt : std::optional(found->second);
    }
    QCoro::Task<Result<void>> write(std::string key, std::string value) override
    {
        if (auto failure = failureAt(ProbeStep::write, "write", key))
            co_return *failure;
        entries[key] = std::move(value);
        co_return Result<void>{};
    }
    QCoro::Task<Result<void>> remove(std::string key) override
    {
        // The check comes before the erase, so a refused delete leaves the entry in the map.
        if (auto failure = failureAt(ProbeStep::remove, "delete", key))
            co_return *failure;
        entries.erase(key);
        co_return Result<void>{};
    }

    // Public so that the test can look for an entry the probe left behind.
    std::map<std::string, std::string> entries;

private:
    // Gives no failure for steps other than the chosen one. For the chosen step the real store's
    // mapping decides whether the code counts as a failure at all, and with which kind.
    std::optional<Failure> failureAt(ProbeStep step, const char *action, const std::string &key)
    {
        if (step != m_step)
            return std::nullopt;
        return QtKeychainSecureStore::failureOfError(m_error, action, key, "refused");
    }

    ProbeStep m_step;
    int m_error;
};

} // namespace

TEST(ReachableSecureStore, AKeychainThatTurnsAnyStepOfTheProbeDownGivesWayToMemoryForThisRun)
{
    struct Case
    {
        const char *name;
        ProbeStep step;
        int error;
        bool fallsBack;
    };
    // EntryNotFound is an ordinary answer for a read or a delete, so those rows keep the keychain.
    // With NoError the chosen step doesn't matter.
    const Case cases[] = {
        {"every step answers", ProbeStep::write, QKeychain::NoError, false},
        {"nothing stored yet", ProbeStep::read, QKeychain::EntryNotFound, false},
        {"nothing left to delete", ProbeStep::remove, QKeychain::EntryNotFound, false},
        {"new-keyring prompt cancelled", ProbeStep::write, QKeychain::AccessDeniedByUser, true},
        {"unlock prompt cancelled", ProbeStep::read, QKeychain::AccessDeniedByUser, true},
        {"access refused", ProbeStep::write, QKeychain::AccessDenied, true},
        // A backend may report a dismissed prompt outside the codes above.
        {"prompt dismissed", ProbeStep::write, QKeychain::OtherError, true},
        {"no secret service", ProbeStep::read, QKeychain::NoBackendAvailable, true},
        {"no keychain on this platform", ProbeStep::read, QKeychain::NotImplemented, true},
        {"probe entry not deletable", ProbeStep::remove, QKeychain::CouldNotDeleteEntry, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto keychain = std::make_shared<KeychainEndingWith>(c.step, c.error);
        const auto chosen = runTask(reachableSecureStore(keychain));
        ASSERT_TRUE(chosen);
        // Compares pointers: a kept keychain must be the very object passed in, not a wrapper
        // around it.
        EXPECT_EQ(chosen == keychain, !c.fallsBack);
        // The fake doesn't override keepsSecretsAcrossRuns, so a kept keychain answers with the
        // SecureStore default.
        EXPECT_EQ(chosen->keepsSecretsAcrossRuns(), !c.fallsBack);
        // Checked just for a kept keychain, since a probe whose delete was refused has no way to
        // clean up.
        if (!c.fallsBack) {
            EXPECT_TRUE(keychain->entries.empty()) << "the probe left its entry behind";
        }
    }
}
