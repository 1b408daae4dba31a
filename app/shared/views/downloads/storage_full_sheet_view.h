#pragma once

#include "app/shared/views/downloads/storage_full_sheet_model.h"
#include "domain/features/downloads/storage_full_sheet.h"

#include "core/log/zavro_logger.h"

#include <QPointer>

#include <functional>
#include <memory>

class QQuickItem;

namespace zavro {

class AppNoticeCenter;

/// Where and how the storage-full sheet shows; every one may be absent.
struct StorageFullSheetViewServices
{
    StorageFullSheetServices sheet;
    /// The item whose window the sheet covers: the main window's content. None: nothing shows.
    std::function<QQuickItem *()> host;
    /// The notice centre whose "storage-budget" notice is parked while the sheet shows.
    std::function<AppNoticeCenter *()> notices;
    /// The dark theme is on.
    std::function<bool()> dark;
    /// Goes to the data settings, for the "Storage full" dialog's settings button.
    std::function<void()> openDataSettings;
};

/// The storage-full sheet over the main window: the budget sheet for a storage-budget-exceeded
/// failure, the "Storage full" dialog for any other. Main thread only; one for the process.
class StorageFullSheetView final : public StorageFullSheet
{
public:
    explicit StorageFullSheetView(StorageFullSheetViewServices services);

    /// False when nothing was freed, the sheet was dismissed, or it could not show.
    QCoro::Task<bool> show(Failure failure) override;
    /// Where the "Storage full" dialog's settings button leads; the App sets it while it shows
    /// pages.
    void setOpenDataSettings(std::function<void()> open)
    {
        m_services.openDataSettings = std::move(open);
    }

private:
    QCoro::Task<bool> present(Failure failure);

    StorageFullSheetViewServices m_services;
    ZavroLogger m_log{"StorageFullSheet"};
};

} // namespace zavro
