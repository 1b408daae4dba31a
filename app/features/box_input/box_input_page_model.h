#pragma once

#include "app/features/box_input/box_input_cubit.h"
#include "app/features/box_input/box_input_kinds.h"
#include "app/features/box_input/box_input_rows.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class AppNoticeCenter;
class RecorderLocalApi;
class ServiceLocator;
class TaskSet;
class TimerSource;

/// The connected box's base URL and the admin token the page works with.
struct BoxInputCredentials
{
    std::string baseUrl;
    std::string token;
};

struct BoxInputPageServices
{
    std::shared_ptr<RecorderLocalApi> api;
    /// None without a connected box or without a stored admin token for it.
    std::function<QCoro::Task<std::optional<BoxInputCredentials>>()> credentials;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<AppNoticeCenter> notices;
};

/// The remote-control page of the box menu: resolves the box's credentials once, runs one
/// `BoxInputCubit` while it lives, and turns its state into what the device list, the detail
/// with its binding matrix, and the sheets show. It keeps the page's selection (the device whose
/// detail is open and the scope shown). Texts of the view stay in QML; this gives names, counts
/// and codes. Main thread only; built by the box page for each shown panel.
class BoxInputPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its remote-control panel")
    Q_PROPERTY(zavro::BoxInputPageModel::Phase phase READ phase NOTIFY changed)
    /// The lists are `BoxInputRows`'.
    Q_PROPERTY(zavro::NamedRowsModel *devices READ devices CONSTANT)
    Q_PROPERTY(bool identifying READ identifying NOTIFY changed)
    Q_PROPERTY(QString identifyingProfileName READ identifyingProfileName NOTIFY changed)
    Q_PROPERTY(bool assignmentFailed READ assignmentFailed NOTIFY changed)
    Q_PROPERTY(zavro::BoxInputActiveScope activeScope READ activeScope NOTIFY changed)
    Q_PROPERTY(bool detailShown READ detailShown NOTIFY changed)
    Q_PROPERTY(zavro::BoxInputDeviceDetail detail READ detail NOTIFY changed)
    Q_PROPERTY(QString scope READ scope NOTIFY changed)
    /// The scope's name, its text when unknown, "" without a scope.
    Q_PROPERTY(QString scopeName READ scopeName NOTIFY changed)
    Q_PROPERTY(bool scopesEmpty READ scopesEmpty NOTIFY changed)
    Q_PROPERTY(zavro::NamedRowsModel *scopeOrgs READ scopeOrgs CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *scopeTeams READ scopeTeams CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *matrixButtons READ matrixButtons CONSTANT)
    Q_PROPERTY(zavro::NamedRowsModel *matrixCells READ matrixCells CONSTANT)
    Q_PROPERTY(QString lastNotice READ lastNotice NOTIFY noticeShown)
public:
    enum class Phase { Waiting, Disconnected, Loading, Failed, Loaded };
    Q_ENUM(Phase)

    explicit BoxInputPageModel(BoxInputPageServices services, QObject *parent = nullptr);
    ~BoxInputPageModel() override;

    /// The App's box client, box link, admin tokens and notices, on the App's `timers`.
    static BoxInputPageServices servicesFrom(ServiceLocator &locator,
                                             std::shared_ptr<TimerSource> timers);

    Phase phase() const;
    NamedRowsModel *devices() const { return m_rows.devices(); }
    bool identifying() const;
    QString identifyingProfileName() const;
    bool assignmentFailed() const;
    BoxInputActiveScope activeScope() const { return boxInputActiveScopeOf(data()); }
    bool detailShown() const;
    BoxInputDeviceDetail detail() const;
    QString scope() const;
    QString scopeName() const;
    bool scopesEmpty() const;
    NamedRowsModel *scopeOrgs() const { return m_rows.scopeOrgs(); }
    NamedRowsModel *scopeTeams() const { return m_rows.scopeTeams(); }
    NamedRowsModel *matrixButtons() const { return m_rows.matrixButtons(); }
    NamedRowsModel *matrixCells() const { return m_rows.matrixCells(); }
    QString lastNotice() const { return m_lastNotice; }
    BoxInputCubit *cubit() const { return m_cubit.get(); }
    std::optional<std::string> shownScope() const;

    Q_INVOKABLE void retry();
    Q_INVOKABLE void selectDevice(const QString &deviceKey);
    Q_INVOKABLE void back();
    Q_INVOKABLE void chooseScope(const QString &scope);
    /// Sends a name that is not empty and differs from `currentName`.
    Q_INVOKABLE void rename(const QString &deviceKey, const QString &name,
                            const QString &currentName);
    /// The set-up sheet's models for the device: maps "id", "name", "current".
    Q_INVOKABLE QVariantList profilesFor(const QString &deviceKey) const;
    /// The model was picked: assigns it (and the changed name), or starts the identification
    /// when two or more online remotes of that model are plugged in. Emits `setUpDone`.
    Q_INVOKABLE void chooseProfile(const QString &deviceKey, const QString &profileId,
                                   const QString &name, const QString &openedName);
    Q_INVOKABLE void stopLearnMode();
    /// Emits `adoptDone` with the box's answer.
    Q_INVOKABLE void adopt(const QString &deviceKey, const QString &sourceDeviceKey);
    /// Emits `forgetDone` with the box's answer.
    Q_INVOKABLE void forget(const QString &deviceKey);

    /// The action picker for one cell: "buttonName", "rows" (maps "id", "label", "description",
    /// "checked", "destructive", "hasParams") and "hasBinding".
    Q_INVOKABLE QVariantMap picker(const QString &buttonKey, const QString &gesture) const;
    /// The parameter editor: "label", "values" (the starting values) and "fields" (maps "key",
    /// "kind" (a `BoxInputKinds` field kind), "multi", "required", "min", "max",
    /// "options" (maps "value", "label"), "teams" (maps "id", "name", "orgName", "options")).
    Q_INVOKABLE QVariantMap editor(const QString &actionId, const QString &buttonKey,
                                   const QString &gesture) const;
    /// The editor's value after toggling a per-team or multi-choice option.
    Q_INVOKABLE QVariant toggledValue(const QString &actionId, const QString &key,
                                      const QVariant &values, const QString &teamId,
                                      const QString &value, bool selected) const;
    /// Binds with the cleaned values (an action without parameters with none). Emits `bindDone`
    /// with the box's answer.
    Q_INVOKABLE void bind(const QString &actionId, const QString &buttonKey, const QString &gesture,
                          const QVariant &values);
    /// Emits `unbindDone`.
    Q_INVOKABLE void unbind(const QString &buttonKey, const QString &gesture);
    Q_INVOKABLE void showNotice(const QString &text);

    QCoro::Task<> resolve();

Q_SIGNALS:
    void changed();
    void setUpDone(zavro::box_input_kinds::WriteError error, bool identifying);
    void adoptDone(zavro::box_input_kinds::WriteError error);
    void forgetDone(zavro::box_input_kinds::WriteError error);
    void bindDone(zavro::box_input_kinds::WriteError error);
    void unbindDone(bool ok);
    void noticeShown();

private:
    void attach(BoxInputPageServices services);
    const BoxInputData *data() const;
    const RecorderInputDevice *selectedDevice() const;
    std::string language() const;
    QCoro::Task<> runSetUp(std::string deviceKey, std::string profileId, std::string name,
                           std::string openedName);
    QCoro::Task<> runAdopt(std::string deviceKey, std::string source);
    QCoro::Task<> runForget(std::string deviceKey);
    QCoro::Task<> runBind(std::string actionId, std::string buttonKey, std::string gesture,
                          nlohmann::ordered_json params);
    QCoro::Task<> runUnbind(std::string buttonKey, std::string gesture, std::string scope);

    BoxInputPageServices m_services;
    bool m_attached = false;
    bool m_resolving = false;
    std::unique_ptr<BoxInputCubit> m_cubit;
    std::optional<std::string> m_selectedDeviceKey;
    std::optional<std::string> m_selectedScope;
    QString m_lastNotice;
    BoxInputRows m_rows;
    std::unique_ptr<TaskSet> m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
