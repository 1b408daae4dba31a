#pragma once

#include "app/features/settings/settings_kinds.h"
#include "core/state/cubit.h"
#include "core/state/loadable_state.h"
#include "domain/features/app_update/desktop_release_manifest.h"
#include "domain/features/changelog/changelog_entry.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class AppUpdateService;
class GetChangelogEntryUseCase;
class ViewLocalizations;

/// A check's answer and the notes of the release it offers, if any.
struct AppUpdateBannerData
{
    AppUpdateStatus status;
    std::optional<ChangelogEntry> notes;
    bool operator==(const AppUpdateBannerData &) const = default;
};

using AppUpdateState = LoadableState<AppUpdateBannerData>;

/// Whether a newer release of the App exists, with its notes, for the about page's banner and
/// the update check dialog. A failed check is a loaded state whose status has no manifest; there
/// is no failed state. Lives as long as its page or dialog; main thread only.
class AppUpdateCubit : public Cubit<AppUpdateState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the about page by the page factory")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(bool checkFailed READ checkFailed NOTIFY stateChanged)
    Q_PROPERTY(zavro::settings_kinds::UpdateCheckView checkView READ checkView NOTIFY stateChanged)
    /// The offered release's version, "" without one.
    Q_PROPERTY(QString releaseVersion READ releaseVersion NOTIFY stateChanged)
    /// The offered release's notes in the view's language, "" without any.
    Q_PROPERTY(QString notes READ notes NOTIFY stateChanged)
    Q_PROPERTY(bool updateChecksActive READ updateChecksActive CONSTANT)
public:
    AppUpdateCubit(std::shared_ptr<AppUpdateService> updates,
                   std::shared_ptr<GetChangelogEntryUseCase> changelog, QObject *parent = nullptr);
    ~AppUpdateCubit() override;

    /// Without `force` the service's latest check (or one started now); with it a new check,
    /// and the state goes back to loading first. Ends when the new state is published.
    QCoro::Task<> check(bool force = false);
    Q_INVOKABLE void checkNow(bool force);

    bool loaded() const;
    bool available() const;
    bool checkFailed() const;
    /// Checking until loaded, then an offered release before a failed check before up to date.
    UpdateCheckView checkView() const;
    QString releaseVersion() const;
    QString notes() const;
    bool updateChecksActive() const;

private:
    const AppUpdateBannerData *data() const;

    std::shared_ptr<AppUpdateService> m_updates;
    std::shared_ptr<GetChangelogEntryUseCase> m_changelog;
    std::unique_ptr<ViewLocalizations> m_l10n;
};

/// The update check dialog's containers: a new one at each opening, checking anew at once; the
/// one before it is closed. Main thread only; owned with the about page.
class AppUpdateChecks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the about page by the page factory")
public:
    using Make = std::function<std::unique_ptr<AppUpdateCubit>()>;

    explicit AppUpdateChecks(Make make, QObject *parent = nullptr);
    ~AppUpdateChecks() override;

    Q_INVOKABLE zavro::AppUpdateCubit *create();

private:
    void retire();

    Make m_make;
    std::unique_ptr<AppUpdateCubit> m_current;
};

} // namespace zavro
