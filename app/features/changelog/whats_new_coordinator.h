#pragma once

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "domain/features/changelog/changelog_entry.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class GetChangelogEntryUseCase;
class KeyValueStore;
class ServiceLocator;

/// Shows the release notes of the running version once, over the first screen: after the notes
/// arrived and the first screen is visible, whichever comes later. The versions whose notes were
/// shown are kept in the key-value store; a version already there asks the cloud nothing. Main
/// thread only; lives as long as the process.
class WhatsNewCoordinator
{
public:
    static constexpr const char *seenVersionsKey = "whats_new.seen_versions.v1";

    /// Shows the notes and answers whether they were shown (false: no screen to show them on).
    using Presenter =
        std::function<QCoro::Task<bool>(const ChangelogEntry &entry, const std::string &version)>;

    WhatsNewCoordinator(std::shared_ptr<GetChangelogEntryUseCase> changelog, std::string version,
                        Presenter presenter, std::shared_ptr<KeyValueStore> store);
    ~WhatsNewCoordinator();

    /// Loads once; every later call awaits the same loading.
    QCoro::Task<> start();
    /// `start` without waiting, for the start-up.
    void launch() { m_tasks.start(start()); }
    /// The first screen is visible.
    QCoro::Task<> markEntryReady();

    /// The versions in the store, in the order they were added.
    std::vector<std::string> seenVersions() const;

private:
    QCoro::Task<> load(std::shared_ptr<SharedOutcome<bool>> loading);
    QCoro::Task<> attempt();

    std::shared_ptr<GetChangelogEntryUseCase> m_changelog;
    std::string m_version;
    Presenter m_presenter;
    std::shared_ptr<KeyValueStore> m_store;
    bool m_entryReady = false;
    bool m_presenting = false;
    bool m_done = false;
    /// Settled when the loading has ended; none before the first start().
    std::shared_ptr<SharedOutcome<bool>> m_loading;
    TaskSet m_tasks;
    std::optional<ChangelogEntry> m_pending;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"WhatsNewCoordinator"};
};

/// Registers the dialog model and the coordinator, whose presenter opens the dialog, and starts
/// the loading; nothing while the build has no version. Takes the key-value store, the globals
/// and the changelog use case from `locator`.
void registerWhatsNew(ServiceLocator &locator);

/// The first screen is visible: tells the registered coordinator, when there is one.
QCoro::Task<> markWhatsNewEntryReady(std::shared_ptr<WhatsNewCoordinator> coordinator);

} // namespace zavro
