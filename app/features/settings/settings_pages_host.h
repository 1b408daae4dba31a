#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

Q_MOC_INCLUDE("app/features/settings/storage_budget_cubit.h")
Q_MOC_INCLUDE("app/features/storage/storage_cubit.h")
Q_MOC_INCLUDE("app/features/settings/about_page_model.h")
Q_MOC_INCLUDE("app/features/settings/app_update_cubit.h")
Q_MOC_INCLUDE("app/features/settings/diagnostics_section_model.h")

namespace zavro {

class AboutPageModel;
class App;
class AppUpdateCubit;
class DiagnosticsSectionModel;
class ServiceLocator;
class StorageBudgetCubit;
class StorageCubit;
class TimerSource;

/// The state containers of the settings pages for QML: built from the App's services when the
/// route of their page first shows, and closed with the settings area. Main thread only; owned
/// by the route view.
class SettingsPagesHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString routeName READ routeName WRITE setRouteName NOTIFY routeNameChanged)
    /// The data page's storage budget; null on other pages or without a budget repository.
    Q_PROPERTY(zavro::StorageBudgetCubit *budget READ budget NOTIFY containersChanged)
    /// The local storage page's container; null on other pages.
    Q_PROPERTY(zavro::StorageCubit *storage READ storage NOTIFY containersChanged)
    /// The about page's facts, its update check and its diagnostics section (null without the
    /// desktop diagnostics); null on other pages.
    Q_PROPERTY(zavro::AboutPageModel *about READ about NOTIFY containersChanged)
    Q_PROPERTY(zavro::AppUpdateCubit *updates READ updates NOTIFY containersChanged)
    Q_PROPERTY(
        zavro::DiagnosticsSectionModel *diagnostics READ diagnostics NOTIFY containersChanged)
public:
    explicit SettingsPagesHost(QObject *parent = nullptr);
    ~SettingsPagesHost() override;

    QString routeName() const { return m_routeName; }
    void setRouteName(const QString &routeName);
    StorageBudgetCubit *budget() const { return m_budget.get(); }
    StorageCubit *storage() const { return m_storage.get(); }
    AboutPageModel *about() const { return m_about.get(); }
    AppUpdateCubit *updates() const { return m_updates.get(); }
    DiagnosticsSectionModel *diagnostics() const { return m_diagnostics.get(); }
    /// A new container for the update check dialog, checking anew at once; the one before it
    /// is closed.
    Q_INVOKABLE zavro::AppUpdateCubit *createUpdateCheck();

    void classBegin() override {}
    void componentComplete() override;

    /// The data page's container over `locator`; null without a budget repository.
    static std::unique_ptr<StorageBudgetCubit> createBudget(ServiceLocator &locator,
                                                            std::shared_ptr<TimerSource> timers);

Q_SIGNALS:
    void routeNameChanged();
    void containersChanged();

private:
    void rebuild();
    void release();

    App *m_app = nullptr;
    ServiceLocator *m_locator = nullptr;
    std::shared_ptr<TimerSource> m_timers;
    QString m_routeName;
    bool m_complete = false;
    std::unique_ptr<StorageBudgetCubit> m_budget;
    std::unique_ptr<StorageCubit> m_storage;
    std::unique_ptr<AboutPageModel> m_about;
    std::unique_ptr<AppUpdateCubit> m_updates;
    std::unique_ptr<DiagnosticsSectionModel> m_diagnostics;
    std::unique_ptr<AppUpdateCubit> m_updateCheck;
};

} // namespace zavro
