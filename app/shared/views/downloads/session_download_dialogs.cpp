/*
 * Opens the download dialog as a QML popup over a host item and suspends the calling coroutine
 * until the popup has closed or been destroyed. The model is created first and handed to the popup
 * as an initial property; a local relay object turns the popup's end into a signal that can be
 * awaited. Afterwards the model is closed, and popup and model are deleted later, in that order.
 */
#include "app/shared/views/downloads/session_download_dialogs.h"

#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/downloads/session_download_dialog_model.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "domain/features/downloads/session_download_container.h"
#include "domain/features/downloads/storage_full_sheet.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace zavro {

namespace {

const ZavroLogger &dialogLog()
{
    static const ZavroLogger log{"SessionDownloadDialog"};
    return log;
}

/// The grey of a disabled download, as the pills show it.
const QColor disabledDownloadColor{0x9E, 0x9E, 0x9E};

/// Turns the popup's `closed()`, whose class is private to Qt Quick, into a signal to await.
class DialogClosedRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void closed();
};

} // namespace

SessionDownloadDialogServices SessionDownloadDialogServices::from(ServiceLocator &locator)
{
    return {locator.get<SessionDownloadContainerFactory>(), locator.get<StorageFullSheet>()};
}

QCoro::Task<> showSessionDownloadDialog(QQuickItem *host, SessionDownloadDialogServices services,
                                        std::string entityId, std::string sessionId, bool dark)
{
    auto *engine = host ? qmlEngine(host) : nullptr;
    if (!engine || !services.containers) {
        dialogLog().warning("The session download dialog cannot open here");
        co_return;
    }
    // From here on the container belongs to the model, so the early returns below release both
    // through the `unique_ptr`.
    auto container = services.containers->create(std::move(entityId), std::move(sessionId));
    if (!container)
        co_return;
    QPointer<AppTranslator> translator(&AppTranslator::of(*engine));
    auto model = std::make_unique<SessionDownloadDialogModel>(
        std::move(container), services.storageFullSheet,
        [translator]() -> const AppLocalizations & { return translator->localizations(); },
        disabledDownloadColor);

    QQmlComponent component(engine);
    component.setData("import Zavro.Shared\nSessionDownloadDialog {}\n", QUrl());
    // Qt 6.4 crashes in createWithInitialProperties on a component that did not load.
    if (!component.isReady()) {
        dialogLog().warning("The session download dialog did not load: " +
                            component.errorString().toStdString());
        co_return;
    }
    // As an initial property the model is in place before the dialog's bindings are first
    // evaluated. The `QPointer` notices when the dialog is destroyed during the wait.
    QPointer<QObject> dialog = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model.get())},
         {QStringLiteral("dark"), dark},
         {QStringLiteral("parent"), QVariant::fromValue<QObject *>(host)}},
        qmlContext(host));
    if (!dialog) {
        dialogLog().warning("The session download dialog did not load: " +
                            component.errorString().toStdString());
        co_return;
    }
    // Without this the QML garbage collector could delete the dialog, since no script holds a
    // reference to it.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    QMetaObject::invokeMethod(dialog, "open");
    DialogClosedRelay relay;
    // Connected by name, because the dialog is known here only as a `QObject`.
    QObject::connect(dialog, SIGNAL(closed()), &relay, SIGNAL(closed()));
    // A dialog destroyed without closing would otherwise leave the coroutine waiting for ever.
    QObject::connect(dialog, &QObject::destroyed, &relay, &DialogClosedRelay::closed);
    co_await qCoro(&relay, &DialogClosedRelay::closed);
    model->close();
    // Deferred deletions run in order: the dialog and its bindings go before the model they read.
    if (dialog)
        dialog->deleteLater();
    // Released because the `unique_ptr` would delete the model at the end of the coroutine, ahead
    // of the dialog's deferred deletion.
    model.release()->deleteLater();
}

} // namespace zavro

#include "session_download_dialogs.moc"
