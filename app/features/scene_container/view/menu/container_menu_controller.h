#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "app/features/scene_container/scene_container_state.h"
#include "app/features/scene_container/view/menu/container_main_menu.h"
#include "app/features/session/view/widgets/live_tagging_permission.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>

namespace zavro {

class ActiveVoiceChannel;
class ActiveVoiceSession;
class AppNoticeCenter;
class FailurePresentation;
class FeatureAvailabilityService;
class SessionDownloadContainerFactory;
class SetCollectionVisibilityUseCase;
class SetSessionPlayerAccessUseCase;
class SetSessionPlayerAudioUseCase;
class StorageFullSheet;
class VoicePanelModel;
class WatchDownloadProgressUseCase;
class WatchSceneTagDefinitionsUseCase;
class WatchTagCategoriesUseCase;
class ContainerReleaseController;
class ContainerStatsCubit;
class FeatureGate;
class KeyedRowsModel;
class MediaMenuController;
class PresentationMenuController;
class PresentationService;
class SceneMenuController;
class SessionDownloadDialogModel;
class SessionPageBloc;
class SessionShareContentHost;
struct SessionShareContentServices;
class TacticsBoardCubit;
class ViewLocalizations;
class SideBarMenuController;
class TimerSource;
enum class Permission;

/// What the workspace's menus follow; the page hands it over and calls `refresh()` on each of
/// its changes.
struct ContainerMenuInputs
{
    explicit ContainerMenuInputs(SceneContainerRef container) : ref(std::move(container)) {}

    SceneContainerRef ref;
    std::function<const SceneContainerState &()> state;
    SideBarMenuController *menu = nullptr;
    /// The session page while one exists.
    std::function<SessionPageBloc *()> sessionPage;
    std::function<SceneMenuController *()> sceneMenu;
    std::function<MediaMenuController *()> mediaMenu;
    /// The session's tactics boards while the page has them.
    std::function<TacticsBoardCubit *()> tactics;
    std::shared_ptr<TimerSource> timers;
};

/// What the workspace's menus read. The App fills every field; a test may leave one empty (the
/// rights then restrict nothing, the panels of a missing service stay closed).
struct ContainerMenuServices
{
    SessionRights rights;
    std::shared_ptr<FeatureAvailabilityService> features;
    std::shared_ptr<PresentationService> presentation;
    std::shared_ptr<SetSessionPlayerAccessUseCase> sessionAccess;
    std::shared_ptr<SetSessionPlayerAudioUseCase> sessionAudio;
    std::shared_ptr<SetCollectionVisibilityUseCase> collectionVisibility;
    std::shared_ptr<AppNoticeCenter> notices;
    std::shared_ptr<FailurePresentation> failures;
    std::shared_ptr<ActiveVoiceSession> voice;
    /// The voice panel's model, made once with the menus.
    std::function<std::unique_ptr<VoicePanelModel>()> voicePanel;
    /// The services of a session's share content, resolved when a session is first shared.
    std::function<SessionShareContentServices()> shareContent;
    std::shared_ptr<WatchSceneTagDefinitionsUseCase> tagDefinitions;
    std::shared_ptr<WatchTagCategoriesUseCase> tagCategories;
    std::shared_ptr<WatchDownloadProgressUseCase> downloadProgress;
    std::shared_ptr<SessionDownloadContainerFactory> downloads;
    std::shared_ptr<StorageFullSheet> storageFull;
};

/// The workspace's rail and the panels that belong to no session page: which buttons show with
/// which state, what a press does, the presentation, statistics, share and release panels and
/// which voice panel shows. Rights only hide controls here; the server and the box decide.
/// Owned by the page next to its side-bar controller; main thread only.
class ContainerMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page")
    /// The rail's buttons as rows, so a button held down survives a change of its state.
    Q_PROPERTY(zavro::KeyedRowsModel *rail READ rail CONSTANT)
    Q_PROPERTY(bool sceneMenuEditable READ sceneMenuEditable NOTIFY changed)
    Q_PROPERTY(zavro::SceneMenuController *sceneMenu READ sceneMenu NOTIFY changed)
    /// The media panel's controller while a session page exists; null otherwise.
    Q_PROPERTY(zavro::MediaMenuController *media READ media NOTIFY changed)
    Q_PROPERTY(zavro::PresentationMenuController *presentation READ presentation CONSTANT)
    Q_PROPERTY(zavro::ContainerReleaseController *release READ release CONSTANT)
    Q_PROPERTY(zavro::ContainerStatsCubit *stats READ stats NOTIFY changed)
    Q_PROPERTY(bool mayShare READ mayShare NOTIFY changed)
    Q_PROPERTY(bool mayRelease READ mayRelease NOTIFY changed)
    /// The download panel's state while that panel is open for a session that can download;
    /// null otherwise.
    Q_PROPERTY(zavro::SessionDownloadDialogModel *download READ download NOTIFY changed)
    /// `NoVoicePanel` closes the panel.
    Q_PROPERTY(
        zavro::scene_container_kinds::VoicePanelView voicePanel READ voicePanelView NOTIFY changed)
    /// The session the workspace shows; empty for other containers.
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    /// The session page while one exists (the share panel's guest tiles play through it).
    Q_PROPERTY(QObject *sessionPage READ sessionPageObject NOTIFY changed)
    Q_PROPERTY(zavro::VoicePanelModel *voice READ voice CONSTANT)
    /// The share panel's content of the session, while the user may share it.
    Q_PROPERTY(zavro::SessionShareContentHost *share READ share CONSTANT)
    Q_MOC_INCLUDE("app/features/scene_container/view/menu/scene_menu_controller.h")
    Q_MOC_INCLUDE("app/shared/views/lists/keyed_rows_model.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/menu/media_menu_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/menu/presentation_menu_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/menu/container_release_controller.h")
    Q_MOC_INCLUDE("app/features/scene_container/controller/container_stats_cubit.h")
    Q_MOC_INCLUDE("app/shared/views/downloads/session_download_dialog_model.h")
    Q_MOC_INCLUDE("app/features/voice/voice_panel_model.h")
    Q_MOC_INCLUDE("app/features/sharing/session_share_content.h")
public:
    ContainerMenuController(ContainerMenuInputs inputs, ContainerMenuServices services,
                            QObject *parent = nullptr);
    ~ContainerMenuController() override;

    QVariantList railEntries() const;
    KeyedRowsModel *rail() const { return m_rail.get(); }
    const std::vector<ContainerRailEntry> &entries() const { return m_entries; }
    bool sceneMenuEditable() const;
    SceneMenuController *sceneMenu() const;
    MediaMenuController *media() const { return m_in.mediaMenu ? m_in.mediaMenu() : nullptr; }
    PresentationMenuController *presentation() const { return m_presentation.get(); }
    ContainerReleaseController *release() const { return m_release.get(); }
    ContainerStatsCubit *stats() const { return m_stats.get(); }
    bool mayShare() const { return m_mayShare; }
    bool mayRelease() const { return m_mayRelease; }
    /// "channels", "active" or "" (the panel closes itself), as the voice panel's model takes it.
    QString voicePanel() const;
    VoicePanelView voicePanelView() const;
    VoicePanelModel *voice() const { return m_voiceModel.get(); }
    SessionShareContentHost *share() const { return m_share.get(); }
    SessionDownloadDialogModel *download() const { return m_download.get(); }
    QString sessionId() const;
    QObject *sessionPageObject() const;

    /// Re-reads every input; the page calls it on each change.
    void refresh();
    /// Ends the subscriptions and the statistics; a second call does nothing.
    void close();

    /// A tap of the rail button of that entry.
    Q_INVOKABLE void press(const QString &id);
    /// Holding the voice button talks while push to talk is possible.
    Q_INVOKABLE void talkStart();
    Q_INVOKABLE void talkEnd();

Q_SIGNALS:
    void changed();

private:
    bool allowed(Permission permission, bool sessionScope,
                 std::optional<std::string> recorderId = std::nullopt) const;
    bool playerOnly() const;
    void followSessionPage();
    void followVoice();
    void followStats();
    void closePanelsWithoutFeature();
    void followDownloadProgress();
    void followDownloadPanel(const SceneContainerReady *ready);
    void dropDownloadPanel();
    void onDiagnostics(const Result<std::string> &exported);

    ContainerMenuInputs m_in;
    ContainerMenuServices m_services;
    std::unique_ptr<FeatureGate> m_statsFeature;
    std::unique_ptr<FeatureGate> m_presentationFeature;
    std::unique_ptr<FeatureGate> m_voiceFeature;
    std::unique_ptr<FeatureGate> m_tacticsFeature;
    std::shared_ptr<PresentationService> m_presentationService;
    std::unique_ptr<PresentationMenuController> m_presentation;
    std::unique_ptr<ContainerReleaseController> m_release;
    std::unique_ptr<BehaviorSubject<std::vector<ContainerScene>>> m_sceneStates;
    std::unique_ptr<ContainerStatsCubit> m_stats;
    std::vector<ContainerRailEntry> m_entries;
    std::unique_ptr<KeyedRowsModel> m_rail;
    SessionPageBloc *m_followedPage = nullptr;
    Subscription m_scheduleLive;
    bool m_scheduleLiveValue = false;
    Subscription m_permissions;
    Subscription m_box;
    bool m_boxRecordsLive = false;
    Subscription m_voiceChanges;
    Subscription m_channelState;
    std::shared_ptr<ActiveVoiceChannel> m_channel;
    std::unique_ptr<VoicePanelModel> m_voiceModel;
    std::unique_ptr<SessionShareContentHost> m_share;
    Subscription m_downloadProgress;
    std::optional<SessionDownloadProgress> m_latestDownload;
    std::unique_ptr<ViewLocalizations> m_l10n;
    std::unique_ptr<SessionDownloadDialogModel> m_download;
    bool m_mayShare = false;
    bool m_mayRelease = false;
    bool m_closed = false;
};

} // namespace zavro
