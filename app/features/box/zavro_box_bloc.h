#pragma once

#include "app/features/box/box_kinds.h"
#include "core/result/result.h"
#include "core/state/bloc.h"
#include "domain/features/box/zavro_box_state.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace zavro {

class ServiceLocator;
class GetBoxInfoUseCase;
class StartRecorderUpdateUseCase;
class WatchBoxCamerasUseCase;
class WatchBoxDiscoveryStatusUseCase;
class WatchBoxRecordingsUseCase;

/// How the connected box's software fits this application's build.
enum class RecorderCompatibility { Compatible, RecorderTooOld, AppTooOld };

/// A box that demands a newer application is `AppTooOld` whatever its protocol; otherwise a box
/// below protocol 1 is `RecorderTooOld`. A `minAppBuild` equal to the build still fits.
RecorderCompatibility rateRecorder(const BoxInfo &info, std::int64_t appBuildNumber);

/// The box link as the App shows it: the link, cameras and recordings the views select from,
/// and what the connected box tells of its software, known only while that box stays connected.
struct ZavroBoxBlocState
{
    ZavroBoxState box;
    std::optional<BoxInfo> boxInfo;
    std::optional<RecorderCompatibility> compatibility;
    /// A box software update was started from here and has not failed.
    bool updateRequested = false;

    bool operator==(const ZavroBoxBlocState &) const = default;
};

struct ZavroBoxStarted
{
};
struct ZavroBoxInfoRequested
{
};
struct ZavroBoxUpdateRequested
{
};
using ZavroBoxEvent = std::variant<ZavroBoxStarted, ZavroBoxInfoRequested, ZavroBoxUpdateRequested>;

/// What the box state container is built from. A missing list stream counts as an empty list,
/// a missing status stream as no box found, a missing info or update call as a failed one.
struct ZavroBoxBlocServices
{
    /// This application's build, rated against the box's `minAppBuild`.
    std::int64_t appBuildNumber = 1;
    std::shared_ptr<GetBoxInfoUseCase> getBoxInfo;
    std::shared_ptr<StartRecorderUpdateUseCase> startRecorderUpdate;
    std::shared_ptr<WatchBoxCamerasUseCase> watchCameras;
    std::shared_ptr<WatchBoxDiscoveryStatusUseCase> watchDiscoveryStatus;
    std::shared_ptr<WatchBoxRecordingsUseCase> watchRecordings;
};

/// The application-wide view state of the recorder box: folds the link status, the cameras and
/// the recordings into one state, fetches the box's software facts whenever another box becomes
/// connected, and starts a box software update on request. Info and update requests run side by
/// side; each applies its answer to the state current when it comes back. One per App, main
/// thread only; the App closes it when it goes.
class ZavroBoxBloc : public Bloc<ZavroBoxEvent, ZavroBoxBlocState>, public ZavroBoxStateSource
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the App with the box link's use cases")
    /// The link to the box by its discovery status.
    Q_PROPERTY(zavro::ZavroBoxBloc::Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY stateChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY stateChanged)
    /// The box refusing sync belongs to another club.
    Q_PROPERTY(bool foreignBox READ foreignBox NOTIFY stateChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY stateChanged)
    Q_PROPERTY(bool hasBoxInfo READ hasBoxInfo NOTIFY stateChanged)
    Q_PROPERTY(QString nodeId READ nodeId NOTIFY stateChanged)
    Q_PROPERTY(QString version READ version NOTIFY stateChanged)
    Q_PROPERTY(
        zavro::box_kinds::Compatibility compatibility READ compatibilityKind NOTIFY stateChanged)
    Q_PROPERTY(bool updateRequested READ updateRequested NOTIFY stateChanged)
public:
    enum class Status { Unknown, Connected, NeedsAuth, NeedsSetup, Incompatible, NotFound };
    Q_ENUM(Status)
    /// What a tap on the status button leads to.
    enum class StatusAction { NoAction, OpenBoxPage, AdminSignIn, OpenSetup };
    Q_ENUM(StatusAction)

    explicit ZavroBoxBloc(ZavroBoxBlocServices services, QObject *parent = nullptr);
    ~ZavroBoxBloc() override;

    /// The box link's use cases from `locator`, rated by this build's number from the globals (1
    /// while the globals are not filled, as in a test's App).
    static ZavroBoxBlocServices servicesFrom(ServiceLocator &locator);

    ZavroBoxState current() const override { return state().box; }
    Stream<ZavroBoxState> watch() override;

    /// Fetches the box's software facts again (the box page opening, an admin sign-in).
    Q_INVOKABLE void requestInfo() { add(ZavroBoxInfoRequested{}); }
    /// The compatibility banner's update action.
    Q_INVOKABLE void requestUpdate() { add(ZavroBoxUpdateRequested{}); }
    /// What a tap on the status button leads to by the status now; `NoAction` for a button that
    /// is disabled.
    Q_INVOKABLE zavro::ZavroBoxBloc::StatusAction statusAction() const;

    Status status() const;
    bool connected() const;
    bool isAdmin() const;
    bool foreignBox() const;
    bool isRecording() const { return state().box.isRecording(); }
    bool hasBoxInfo() const { return state().boxInfo.has_value(); }
    QString nodeId() const;
    QString version() const;
    /// "", "compatible", "recorder_too_old" or "app_too_old", for logs and tests.
    QString compatibility() const;
    box_kinds::Compatibility compatibilityKind() const;
    bool updateRequested() const { return state().updateRequested; }

    void close() override;

private:
    void onStarted(ZavroBoxStarted);
    QCoro::Task<> onInfoRequested(ZavroBoxInfoRequested);
    QCoro::Task<> onUpdateRequested(ZavroBoxUpdateRequested);
    void combine();
    void publish(ZavroBoxBlocState next);
    /// Info when the failure is expected (the box went, a time-out), else error.
    void logFailure(std::string_view context, const Failure &failure) const;

    ZavroBoxBlocServices m_services;
    std::optional<BoxDiscoveryStatus> m_status;
    std::optional<Result<std::vector<BoxCamera>>> m_cameras;
    std::optional<Result<std::vector<BoxRecording>>> m_recordings;
    BehaviorSubject<ZavroBoxState> m_published{ZavroBoxState{}};
};

} // namespace zavro
