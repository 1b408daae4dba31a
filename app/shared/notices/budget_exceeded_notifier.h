#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zavro {

class AppNoticeCenter;
class StorageBudgetNoticeAcknowledgementStore;
class StorageBudgetRepository;

/// Raises the storage notice when automatic downloads stopped for lack of room, and holds the
/// download-blocked mode in which the storage publisher leaves that notice alone while the
/// budget stays full. The notice's action and tap leave the mode and open the storage settings;
/// closing it only acknowledges the current level. Main thread only; one for the process.
class BudgetExceededNotifier : public std::enable_shared_from_this<BudgetExceededNotifier>
{
public:
    /// `budgets` may be null (no acknowledgement of the current level then); `openStorage`
    /// opens the data settings and may be set later, once a root view exists.
    BudgetExceededNotifier(
        std::shared_ptr<AppNoticeCenter> centre, std::shared_ptr<StorageBudgetRepository> budgets,
        std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements,
        std::function<void()> openStorage = {});

    void setOpenStorage(std::function<void()> openStorage);
    void notifyAutoDownloadBlocked(std::string actionLabel, std::string message);
    void clearDownloadBlockedMode() { m_downloadBlocked = false; }
    bool downloadBlockedMode() const { return m_downloadBlocked; }
    /// Acknowledges the alert of the latest budget reading, unless it grades as none.
    void acknowledgeCurrentAlert();
    /// Opens the data settings when a root view can.
    void openStorage() const;

private:
    void resetAndOpenStorage();

    std::shared_ptr<AppNoticeCenter> m_centre;
    std::shared_ptr<StorageBudgetRepository> m_budgets;
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> m_acknowledgements;
    std::function<void()> m_openStorage;
    bool m_downloadBlocked = false;
};

} // namespace zavro
