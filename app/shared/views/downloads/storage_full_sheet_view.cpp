/*
 * Shows one of two popups for a storage failure and answers whether the user confirmed a deletion.
 * `show()` holds back the app's notices and delegates to `present()`, which builds the popup,
 * waits for its end through a relay and then tears it down. The budget sheet gets a model whose
 * `finished()` carries the answer; the disk dialog has none and can only lead on to the data
 * settings.
 */
#include "app/shared/views/downloads/storage_full_sheet_view.h"

#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"

#include <QCoro/QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace zavro {

namespace {

/// Turns the popup's `closed()`, whose class is private to Qt Quick, into a signal to await.
class StorageSheetClosedRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void closed();
};

/// Brings the parked notice back however the sheet ends, also when showing it throws.
class NoticeParking
{
public:
    explicit NoticeParking(AppNoticeCenter *centre) : m_centre(centre)
    {
        if (m_centre)
            m_centre->suppress();
    }
    ~NoticeParking()
    {
        if (m_centre)
            m_centre->unsuppress();
    }
    // A copy would lift the suppression twice for a single `suppress()`.
    NoticeParking(const NoticeParking &) = delete;
    NoticeParking &operator=(const NoticeParking &) = delete;

private:
    // The centre may be destroyed while the sheet is open; the pointer is null then and the
    // destructor does nothing.
    QPointer<AppNoticeCenter> m_centre;
};

} // namespace

StorageFullSheetView::StorageFullSheetView(StorageFullSheetViewServices services)
    : m_services(std::move(services))
{}

QCoro::Task<bool> StorageFullSheetView::show(Failure failure)
{
    // Lives in the coroutine's frame, so the notices stay held back until `present()` has
    // completed.
    const NoticeParking parking(m_services.notices ? m_services.notices() : nullptr);
    auto presenting = present(std::move(failure));
    co_return co_await std::move(presenting);
}

QCoro::Task<bool> StorageFullSheetView::present(Failure failure)
{
    QPointer<QQuickItem> host = m_services.host ? m_services.host() : nullptr;
    auto *engine = host ? qmlEngine(host) : nullptr;
    if (!engine) {
        m_log.warning("The storage-full sheet cannot show without a window");
        co_return false;
    }
    // Null when the failure carries no such details; the missing amount is then given as 0. The
    // pointer leads into `failure`, which the coroutine holds by value.
    const auto *exceeded = failure.detailsAs<StorageBudgetExceededDetails>();
    // Every other kind of failure gets the disk dialog.
    const bool budgetSheet = failure.kind() == FailureKind::StorageBudgetExceeded;
    QPointer<AppTranslator> translator(&AppTranslator::of(*engine));
    std::unique_ptr<StorageFullSheetModel> model;
    if (budgetSheet)
        model = std::make_unique<StorageFullSheetModel>(
            m_services.sheet, exceeded ? exceeded->shortBy : 0,
            [translator]() -> const AppLocalizations & { return translator->localizations(); });

    QQmlComponent component(engine);
    component.setData(budgetSheet ? "import Zavro.Shared\n"
                                    "StorageBudgetSheet {}\n"
                                  : "import Zavro.Shared\n"
                                    "DiskNearFullDialog {}\n",
                      QUrl());
    // Qt 6.4 crashes in createWithInitialProperties on a component that did not load.
    if (!component.isReady()) {
        m_log.warning("The storage-full sheet did not load: " +
                      component.errorString().toStdString());
        co_return false;
    }
    // `dark` may be unset, which counts as light.
    QVariantMap properties{{QStringLiteral("dark"), m_services.dark && m_services.dark()},
                           {QStringLiteral("parent"), QVariant::fromValue<QObject *>(host)}};
    if (model)
        properties.insert(QStringLiteral("model"), QVariant::fromValue(model.get()));
    QPointer<QObject> popup = component.createWithInitialProperties(properties, qmlContext(host));
    if (!popup) {
        m_log.warning("The storage-full sheet did not load: " +
                      component.errorString().toStdString());
        co_return false;
    }
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    // Stays false when the popup is dismissed without an answer from the model.
    bool freed = false;
    bool settingsWanted = false;
    StorageSheetClosedRelay relay;
    // The relay is the connection's context and is destroyed before `freed`, so the lambda cannot
    // write to a variable that no longer exists. Closing the popup here is what ends the wait
    // below.
    if (model)
        QObject::connect(model.get(), &StorageFullSheetModel::finished, &relay,
                         [&freed, popup](bool answer) {
                             freed = answer;
                             if (popup)
                                 QMetaObject::invokeMethod(popup, "close");
                         });
    QObject::connect(popup, SIGNAL(closed()), &relay, SIGNAL(closed()));
    // Covers a popup that is destroyed without closing, for instance together with its host; the
    // wait would never end otherwise.
    QObject::connect(popup, &QObject::destroyed, &relay, &StorageSheetClosedRelay::closed);
    QMetaObject::invokeMethod(popup, "open");
    co_await qCoro(&relay, &StorageSheetClosedRelay::closed);
    // The dialog's settings button closes it first; the data settings replace the page after.
    if (popup)
        settingsWanted = popup->property("settingsChosen").toBool();
    if (model)
        model->close();
    // Deferred deletions run in order: the popup and its bindings go before the model they read.
    if (popup)
        popup->deleteLater();
    if (model)
        model.release()->deleteLater();
    // Comes last, when the popup has closed and its deletion is already scheduled.
    if (settingsWanted && m_services.openDataSettings)
        m_services.openDataSettings();
    co_return freed;
}

} // namespace zavro

#include "storage_full_sheet_view.moc"
