#pragma once

#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class AutoDownloadPolicy;
class NamedRowsModel;
class EntityVisibilityRepository;
class FeatureAvailabilityService;
class ServiceLocator;
class SettingsRepo;
class TaskSet;

/// What the settings pages read and write. A test may leave a service out: its rows then stay at
/// the defaults (no features listed, no hidden teams, auto-download off).
struct SettingsControllerServices
{
    std::shared_ptr<SettingsRepo> settings;
    std::shared_ptr<FeatureAvailabilityService> features;
    std::shared_ptr<AutoDownloadPolicy> autoDownload;
    std::shared_ptr<EntityVisibilityRepository> visibility;

    /// The App's registered services.
    static SettingsControllerServices from(ServiceLocator &locator);
};

/// The settings pages' face on the stored settings: every property reads the settings record of
/// the moment and notifies when the settings stream emits, so the pages keep no copy of a
/// setting; every change goes through its settings use case. Built with each settings page by the
/// page factory. Main thread only; owned with the page that shows it.
class SettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with its settings page by the page factory")
    /// "dark", "light" or "system".
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY settingsChanged)
    /// "de" or "en".
    Q_PROPERTY(QString language READ language NOTIFY settingsChanged)
    Q_PROPERTY(bool inAppNotifications READ inAppNotifications NOTIFY settingsChanged)
    Q_PROPERTY(bool playbackOnMobileData READ playbackOnMobileData NOTIFY settingsChanged)
    Q_PROPERTY(bool downloadOnMobileData READ downloadOnMobileData NOTIFY settingsChanged)
    /// Off while the user never chose.
    Q_PROPERTY(bool autoDownload READ autoDownload NOTIFY autoDownloadChanged)
    Q_PROPERTY(bool automaticUpdateChecks READ automaticUpdateChecks NOTIFY settingsChanged)
    Q_PROPERTY(int storageBudgetGb READ storageBudgetGb NOTIFY settingsChanged)
    /// "askUser" or "evictOldest".
    Q_PROPERTY(QString storageFullPolicy READ storageFullPolicy NOTIFY settingsChanged)
    /// The features page's rows in order, with roles "name" (the feature's key), "feature" (a
    /// FeatureKind), "category" (a FeatureCategoryKind), "experimental", "switchedOn" and
    /// "header" (whether a category header goes before the row).
    Q_PROPERTY(zavro::NamedRowsModel *featureRows READ featureRowsModel CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    /// The teams this device hides.
    Q_PROPERTY(int hiddenTeams READ hiddenTeams NOTIFY hiddenTeamsChanged)
public:
    explicit SettingsController(SettingsControllerServices services, QObject *parent = nullptr);
    ~SettingsController() override;

    QString themeMode() const;
    QString language() const;
    bool inAppNotifications() const;
    bool playbackOnMobileData() const;
    bool downloadOnMobileData() const;
    bool autoDownload() const { return m_autoDownload; }
    bool automaticUpdateChecks() const;
    int storageBudgetGb() const;
    QString storageFullPolicy() const;
    /// The features page's rows as maps, each with its "name" as its "id".
    QVariantList featureRows() const;
    NamedRowsModel *featureRowsModel() const { return m_featureRows.get(); }
    int hiddenTeams() const { return m_hiddenTeams; }

    /// Writes nothing when `mode` is the stored one or no mode.
    Q_INVOKABLE void chooseTheme(const QString &mode);
    /// Writes nothing when `code` is the stored language or no language.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void setInAppNotifications(bool enabled);
    Q_INVOKABLE void setPlaybackOnMobileData(bool allow);
    Q_INVOKABLE void setDownloadOnMobileData(bool allow);
    /// Always stores an explicit value, so the setting no longer counts as undecided.
    Q_INVOKABLE void setAutoDownload(bool enable);
    Q_INVOKABLE void setAutomaticUpdateChecks(bool enabled);
    Q_INVOKABLE void setFeatureEnabled(const QString &feature, bool enabled);
    Q_INVOKABLE void resetFeatures();
    Q_INVOKABLE void setStorageBudgetGb(int gb);
    Q_INVOKABLE void chooseStorageFullPolicy(const QString &policy);

Q_SIGNALS:
    void settingsChanged();
    void autoDownloadChanged();
    void hiddenTeamsChanged();

private:
    void attach(SettingsControllerServices services);

    SettingsControllerServices m_services;
    bool m_autoDownload = false;
    int m_hiddenTeams = 0;
    Subscription m_settingsSubscription;
    Subscription m_autoDownloadSubscription;
    Subscription m_visibilitySubscription;
    std::unique_ptr<TaskSet> m_tasks;
    std::unique_ptr<NamedRowsModel> m_featureRows;
};

} // namespace zavro
