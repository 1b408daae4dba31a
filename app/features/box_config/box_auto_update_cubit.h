#pragma once

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;

/// The box's software update settings as the section shows them.
struct BoxAutoUpdateView
{
    bool enabled = false;
    std::optional<RecorderAvailableUpdate> availableUpdate;
    bool isToggling = false;
    bool isStartingUpdate = false;
    /// The box accepted a start of the update (or one was running already).
    bool updateRequested = false;
    bool operator==(const BoxAutoUpdateView &) const = default;
};

/// The software update section of the box settings: whether the box installs new versions by
/// itself, and a start by hand of the one it found. Loads once; a box without the endpoint, or
/// one that cannot be asked, leaves the section away. The flags are the only guard against
/// overlapping requests. Main thread only; owned by the box settings page.
class BoxAutoUpdateCubit : public Cubit<LoadableState<BoxAutoUpdateView>>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box settings page")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool toggling READ toggling NOTIFY stateChanged)
    /// An update is reported while automatic updates are off: the hint shows.
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY stateChanged)
    Q_PROPERTY(QString version READ version NOTIFY stateChanged)
    Q_PROPERTY(bool startingUpdate READ startingUpdate NOTIFY stateChanged)
    Q_PROPERTY(bool updateRequested READ updateRequested NOTIFY stateChanged)
public:
    static constexpr const char *toggleNoticeId = "box-auto-update-toggle-failed";
    static constexpr const char *startNoticeId = "box-update-start-failed";

    BoxAutoUpdateCubit(std::string adminToken, std::shared_ptr<RecorderLocalApi> api,
                       std::string baseUrl, std::shared_ptr<AppNoticeCenter> notices = {},
                       QObject *parent = nullptr);
    ~BoxAutoUpdateCubit() override;

    QCoro::Task<> load();
    /// True when the box took the change; false at once while a change runs.
    QCoro::Task<bool> setEnabled(bool enabled);
    /// `failed` at once while a start runs.
    QCoro::Task<RecorderUpdateStartOutcome> startUpdate();

    /// The switch: a refused change shows one error notice, replaced by the next.
    Q_INVOKABLE void toggle(bool enabled);
    Q_INVOKABLE void requestUpdate();

    bool loaded() const { return current().has_value(); }
    bool enabled() const { return current() && current()->enabled; }
    bool toggling() const { return current() && current()->isToggling; }
    bool showsHint() const;
    QString version() const;
    bool startingUpdate() const { return current() && current()->isStartingUpdate; }
    bool updateRequested() const { return current() && current()->updateRequested; }

    void close() override;

private:
    std::optional<BoxAutoUpdateView> current() const;
    void emitView(BoxAutoUpdateView view);
    QCoro::Task<> runToggle(bool enabled);
    QCoro::Task<> runStart();
    void showError(const char *id, const QString &message);

    std::string m_adminToken;
    std::shared_ptr<RecorderLocalApi> m_api;
    std::string m_baseUrl;
    std::shared_ptr<AppNoticeCenter> m_notices;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
