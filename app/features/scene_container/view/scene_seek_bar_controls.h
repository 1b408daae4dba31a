#pragma once

#include "domain/models/scene/session_event.h"
#include "domain/models/session/media.h"

#include "core/stream/stream.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zavro {

class SceneCreationFlow;
class SessionEventModificationBloc;
class SessionPageBloc;
class PermissionContextSource;
class ZavroBoxStateSource;
class ZavroVideoPlayerController;

/// What the seek bar's scene controls work with; the workspace owns all of it.
struct SceneSeekBarControlServices
{
    SessionPageBloc *page = nullptr;
    SessionEventModificationBloc *edits = nullptr;
    /// The seek bar's player; its position is the displayed one.
    ZavroVideoPlayerController *player = nullptr;
    SceneCreationFlow *flow = nullptr;
    /// Whether the user may create a scene in this session now (asked at each change).
    std::function<bool()> mayCreateScene;
    /// What the answer depends on besides the page: the box that connects or goes, and the
    /// user's rights; none: they never change.
    std::shared_ptr<ZavroBoxStateSource> box;
    std::shared_ptr<PermissionContextSource> permissions;
};

/// The scene being edited in the workspace with the video it plays in; none unless a scene is
/// selected for editing.
struct EditedScene
{
    Scene scene;
    Media media;
};
std::optional<EditedScene> editedSceneOf(const SessionPageBloc &page);

/// Whether moving the start (`start` true) or the end of `scene` to the playhead at session time
/// `playhead` keeps it a scene: the start must stay strictly before the end, the end strictly
/// after the start.
bool canMoveSceneBound(const Scene &scene, std::chrono::system_clock::time_point playhead,
                       bool start);

/// The scene buttons of the session's seek bar: the one that opens the creation dialog, confirm
/// and cancel while a new scene's range is marked, and set start / set end at the playhead while
/// a scene is edited. Each only adds one event to the session's scene editing. Main thread only.
class SceneSeekBarControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace for the session's seek bar")
    Q_PROPERTY(bool creationShown READ creationShown NOTIFY changed)
    Q_PROPERTY(bool rangeShown READ rangeShown NOTIFY changed)
    Q_PROPERTY(bool editShown READ editShown NOTIFY changed)
    Q_PROPERTY(bool setStartEnabled READ setStartEnabled NOTIFY changed)
    Q_PROPERTY(bool setEndEnabled READ setEndEnabled NOTIFY changed)
    /// The seek bar keeps its position and time shown while a scene is marked or edited.
    Q_PROPERTY(bool seekInfoShown READ seekInfoShown NOTIFY changed)
public:
    explicit SceneSeekBarControls(SceneSeekBarControlServices services, QObject *parent = nullptr);
    ~SceneSeekBarControls() override;

    bool creationShown() const;
    bool rangeShown() const;
    bool editShown() const { return editedSceneOf(*m_services.page).has_value(); }
    bool setStartEnabled() const { return boundMovable(true); }
    bool setEndEnabled() const { return boundMovable(false); }
    bool seekInfoShown() const;

    Q_INVOKABLE void openCreation();
    Q_INVOKABLE void confirmRange();
    Q_INVOKABLE void cancelRange();
    Q_INVOKABLE void setStart();
    Q_INVOKABLE void setEnd();

    void dispose();

Q_SIGNALS:
    void changed();

private:
    bool boundMovable(bool start) const;
    std::chrono::microseconds displayedPosition() const;

    SceneSeekBarControlServices m_services;
    bool m_disposed = false;
    /// The rights asked again: the control shows or goes when they change.
    void recheckCreation();

    Subscription m_positions;
    Subscription m_boxStates;
    Subscription m_contexts;
    std::optional<bool> m_mayCreate;
};

} // namespace zavro
