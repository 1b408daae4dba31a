#pragma once

#include "app/shared/failures/operation_failure_notification.h"
#include "app/shared/notices/app_notice_spec.h"
#include "core/async/task_set.h"
#include "core/result/failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AppLocalizations;
class AppNoticeCenter;
class RootViewLocalizations;
template <typename T> class SharedOutcome;

/// Shows failures to the user: as the error notice "failure-<kind>" (so a repeated failure of a
/// kind replaces its notice) with a "Details" action when the failure has a message, and as the
/// failure dialog the root view draws from this object's properties. Without a root view nothing
/// is shown. Main thread only; one per engine's services.
class FailurePresentation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view gets it from the App")
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogDetails READ dialogDetails NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogSupportData READ dialogSupportData NOTIFY dialogChanged)
public:
    FailurePresentation(std::shared_ptr<AppNoticeCenter> centre,
                        std::shared_ptr<RootViewLocalizations> rootView, QObject *parent = nullptr);
    ~FailurePresentation() override;

    /// The id of `failure`'s notice: one per kind of failure.
    static std::string noticeIdOf(const Failure &failure);
    /// The notice of `failure`; `onDetails` opens its dialog. A full disk has no details to
    /// show: its notice offers `onOpenStorage` (the storage page) instead, when given.
    static AppNoticeSpec failureNotice(const Failure &failure, const AppLocalizations &l10n,
                                       std::function<void()> onDetails,
                                       std::function<void()> onOpenStorage = {});
    /// The support data as "{key: value, ...}"; empty when the failure has none.
    static std::string supportDataText(const Failure &failure);

    /// The failure's notice; with `operation`, its text says what failed and what the user can
    /// do.
    void showFailureSnackBar(const Failure &failure,
                             std::optional<FailedOperation> operation = std::nullopt);
    /// How a full disk's notice opens the storage page; set by the App while it shows pages,
    /// empty otherwise (the notice then has no action).
    void setOpenStorage(std::function<void()> openStorage);
    /// Opens the failure dialog (replacing one that is open, which ends with none) and ends with
    /// false for "Back" or none when dismissed; at once with none without a root view.
    QCoro::Task<std::optional<bool>> showFailureDialog(Failure failure);

    bool dialogOpen() const { return m_dialogOpen; }
    QString dialogTitle() const { return m_title; }
    QString dialogDetails() const { return m_details; }
    QString dialogSupportData() const { return m_supportData; }
    /// The dialog's buttons close it with their value; a tap outside dismisses it.
    Q_INVOKABLE void closeDialog(bool result);
    Q_INVOKABLE void dismissDialog();

Q_SIGNALS:
    void dialogChanged();

private:
    void settle(std::optional<bool> result);

    std::shared_ptr<AppNoticeCenter> m_centre;
    std::shared_ptr<RootViewLocalizations> m_rootView;
    std::shared_ptr<SharedOutcome<std::optional<bool>>> m_pending;
    std::function<void()> m_openStorage;
    bool m_dialogOpen = false;
    QString m_title;
    QString m_details;
    QString m_supportData;
    TaskSet m_tasks;
};

} // namespace zavro
