/*
 * Loads the running version's release notes, has them presented once the first screen is up, and
 * then stores the version as seen. load() and markEntryReady() may come in either order: each sets
 * its part of the state and calls attempt(), which goes on only when both parts are there. load()
 * and attempt() copy m_alive before they suspend and check it after, since the coordinator may be
 * gone by then.
 */
#include "app/features/changelog/whats_new_coordinator.h"

#include "app/features/changelog/whats_new_dialog_model.h"
#include "core/config/base_globals.h"
#include "core/config/set_once.h"
#include "core/json/bounded_json.h"
#include "core/locator/service_locator.h"
#include "core/platform/key_value_store.h"
#include "domain/features/changelog/changelog_repository.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

QCoro::Task<bool> presentWhatsNew(std::shared_ptr<WhatsNewPresenter> presenter,
                                  ChangelogEntry entry, std::string version);

WhatsNewCoordinator::WhatsNewCoordinator(std::shared_ptr<GetChangelogEntryUseCase> changelog,
                                         std::string version, Presenter presenter,
                                         std::shared_ptr<KeyValueStore> store)
    : m_changelog(std::move(changelog)), m_version(std::move(version)),
      m_presenter(std::move(presenter)), m_store(std::move(store))
{}

WhatsNewCoordinator::~WhatsNewCoordinator()
{
    *m_alive = false;
    // The flag falls before the tasks are closed, so a coroutine that resumes from here on reads
    // false through its own copy of the pointer.
    m_tasks.close();
}

// Empty without a store, a stored text, valid JSON or an array at its top. Items that are not
// texts are skipped: ["1.0", 7, "1.1"] gives 1.0 and 1.1.
std::vector<std::string> WhatsNewCoordinator::seenVersions() const
{
    std::vector<std::string> versions;
    const auto text = m_store ? m_store->getString(seenVersionsKey) : std::nullopt;
    if (!text)
        return versions;
    // A list written by anything else is read as far as it holds texts.
    const auto parsed = BoundedJson::parse(*text);
    if (!parsed.ok() || !parsed.value().is_array())
        return versions;
    for (const auto &item : parsed.value())
        if (item.is_string())
            versions.push_back(item.get<std::string>());
    return versions;
}

QCoro::Task<> WhatsNewCoordinator::start()
{
    if (!m_loading) {
        // Set before the load starts and not reset afterwards, so a failed load is not repeated: a
        // later start() finds the outcome already settled.
        m_loading = std::make_shared<SharedOutcome<bool>>();
        m_tasks.start(load(m_loading));
    }
    // Every caller waits for the one loading.
    auto waiting = SharedOutcome<bool>::wait(m_loading);
    co_await std::move(waiting);
}

QCoro::Task<> WhatsNewCoordinator::load(std::shared_ptr<SharedOutcome<bool>> loading)
{
    // Settles the outcome on every way out of this coroutine, early returns included; without it
    // callers of start() would keep waiting.
    struct Settle
    {
        std::shared_ptr<SharedOutcome<bool>> outcome;
        ~Settle() { outcome->complete(true); }
    } settle{loading};
    const auto alive = m_alive;
    const auto seen = seenVersions();
    if (std::find(seen.begin(), seen.end(), m_version) != seen.end()) {
        m_done = true;
        co_return;
    }
    if (!m_changelog)
        co_return;
    auto fetching = (*m_changelog)(m_version);
    Result<ChangelogEntry> entry = co_await std::move(fetching);
    if (!*alive)
        co_return;
    if (!entry.ok()) {
        m_log.warning("Release notes unavailable for " + m_version + ": " +
                      entry.failure().toString());
        co_return;
    }
    // With m_version 2.1 and an entry for 2.0, m_pending stays empty, so attempt() has nothing to
    // show.
    if (entry.value().version != m_version) {
        m_log.warning("Ignoring release notes for " + entry.value().version + "; expected " +
                      m_version);
        co_return;
    }
    m_pending = entry.value();
    // When the first screen is already up, this lasts until the presenter answers, and callers of
    // start() wait as long.
    auto trying = attempt();
    co_await std::move(trying);
}

QCoro::Task<> WhatsNewCoordinator::markEntryReady()
{
    m_entryReady = true;
    auto trying = attempt();
    co_await std::move(trying);
}

QCoro::Task<> WhatsNewCoordinator::attempt()
{
    // m_presenting keeps a second call out while the first is suspended on the open dialog or on
    // the store write.
    if (!m_entryReady || !m_pending || m_presenting || m_done || !m_presenter)
        co_return;
    const auto alive = m_alive;
    m_presenting = true;
    try {
        const ChangelogEntry entry = *m_pending;
        auto presenting = m_presenter(entry, m_version);
        const bool shown = co_await std::move(presenting);
        if (!*alive)
            co_return;
        // Nothing is stored and m_pending stays, so a later markEntryReady() can try again.
        if (!shown) {
            m_presenting = false;
            co_return;
        }
        // Read afresh, as the list from load() may be old by now: for version 1.2 a stored [1.0,
        // 1.1] becomes [1.0, 1.1, 1.2].
        auto seen = seenVersions();
        if (std::find(seen.begin(), seen.end(), m_version) == seen.end())
            seen.push_back(m_version);
        const std::string text = nlohmann::ordered_json(seen).dump();
        auto writing = m_store->setString(seenVersionsKey, text);
        const Result<void> written = co_await std::move(writing);
        if (!*alive)
            co_return;
        if (!written.ok()) {
            m_log.warning("Could not persist seen version " + m_version);
            m_presenting = false;
            co_return;
        }
        // Set only after a successful write; after a failed one a later attempt may show the notes
        // again.
        m_done = true;
        m_pending.reset();
    } catch (const std::exception &e) {
        m_log.warning("Could not present release notes for " + m_version + ": " + e.what());
    }
    if (*alive)
        m_presenting = false;
}

void registerWhatsNew(ServiceLocator &locator)
{
    // The App attaches itself to it while it runs, with or without notes to show.
    auto presenter = std::make_shared<WhatsNewPresenter>();
    locator.registerSingleton<WhatsNewPresenter>(presenter);
    const auto store = locator.get<KeyValueStore>();
    const auto globals = locator.get<BaseGlobals>();
    std::string version;
    try {
        version = globals->marketingVersion();
    } catch (const GlobalsError &) {
        return;
    }
    auto changelog = locator.get<GetChangelogEntryUseCase>();
    std::weak_ptr<WhatsNewPresenter> weak = presenter;
    auto coordinator = std::make_shared<WhatsNewCoordinator>(
        std::move(changelog), std::move(version),
        [weak](const ChangelogEntry &entry, const std::string &version) {
            // The arguments are references, so presentWhatsNew takes them by value and keeps its
            // own copies while it is suspended.
            return presentWhatsNew(weak.lock(), entry, version);
        },
        store);
    locator.registerSingleton<WhatsNewCoordinator>(coordinator);
    coordinator->launch();
}

QCoro::Task<bool> presentWhatsNew(std::shared_ptr<WhatsNewPresenter> presenter,
                                  ChangelogEntry entry, std::string version)
{
    if (!presenter)
        co_return false;
    auto presenting = presenter->present(std::move(entry), std::move(version));
    co_return co_await std::move(presenting);
}

// Taking the pointer by value keeps the coordinator alive until its attempt has ended.
QCoro::Task<> markWhatsNewEntryReady(std::shared_ptr<WhatsNewCoordinator> coordinator)
{
    if (!coordinator)
        co_return;
    auto marking = coordinator->markEntryReady();
    co_await std::move(marking);
}

} // namespace zavro
