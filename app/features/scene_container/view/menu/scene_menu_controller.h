#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "app/features/scene_container/view/menu/scene_menu_cards.h"
#include "app/features/scene_container/view/menu/scene_menu_rows_model.h"
#include "app/features/scene_container/view/menu/scene_menu_services.h"
#include "app/features/scene_container/view/menu/scene_menu_sharing.h"
#include "app/features/scene_container/view/menu/scene_menu_tag_boards.h"
#include "app/features/scene_container/view/menu/scene_menu_timeline.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;
class AthletePickerHost;
class CollectionListCubit;
class KeyedRowsModel;
class SessionPageLoaded;
class ViewLocalizations;

/// The editable scene menu of a session's workspace: the event cards with the current-time card
/// between them, the hints above them, the title row's filter buttons, the filter panel and the
/// properties panel. Follows the session page and the playhead (at most one update per 50 ms)
/// and keeps the list on the passed event until the user scrolls by hand. Owned by the page's
/// session group; main thread only.
class SceneMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    /// The menu's `SceneMenuRow`s with each row's highlight.
    Q_PROPERTY(zavro::SceneMenuRowsModel *rows READ rows CONSTANT)
    /// Where the athlete picker of a session action opens.
    Q_PROPERTY(zavro::AthletePickerHost *athletePicker READ athletePicker CONSTANT)
    Q_MOC_INCLUDE("app/features/sport_engine/view/widgets/athlete_picker_host.h")
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    /// The row of the selected event in `rows`; -1 without one.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool noEvents READ noEvents NOTIFY changed)
    Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
    /// Why every scene is hidden.
    Q_PROPERTY(
        zavro::scene_container_kinds::EmptyHint emptyHintKind READ emptyHintKind NOTIFY changed)
    Q_PROPERTY(QString emptyHintText READ emptyHintText NOTIFY changed)
    Q_PROPERTY(QString focusBannerTitle READ focusBannerTitle NOTIFY changed)
    Q_PROPERTY(bool favoritesActive READ favoritesActive NOTIFY changed)
    Q_PROPERTY(bool sessionActionsActive READ sessionActionsActive NOTIFY changed)
    Q_PROPERTY(bool tagFilterActive READ tagFilterActive NOTIFY changed)
    Q_PROPERTY(bool filterPanelOpen READ filterPanelOpen NOTIFY changed)
    Q_PROPERTY(bool hasHiddenSceneListTags READ hasHiddenSceneListTags NOTIFY changed)
    Q_PROPERTY(bool showHiddenTags READ showHiddenTags NOTIFY changed)
    Q_PROPERTY(bool filterDeletable READ filterDeletable NOTIFY changed)
    /// The filter panel's tag board (see `filterSections`), keyed by category.
    Q_PROPERTY(zavro::KeyedRowsModel *filterSections READ filterSectionRows CONSTANT)
    /// What the properties panel edits.
    Q_PROPERTY(zavro::scene_container_kinds::EditedEvent editKind READ editKind NOTIFY changed)
    Q_PROPERTY(QString editSceneId READ editSceneId NOTIFY changed)
    Q_PROPERTY(QString editSceneName READ editSceneName NOTIFY changed)
    /// The properties panel's tag board (see `editSections`), keyed by category.
    Q_PROPERTY(zavro::KeyedRowsModel *editSections READ editSectionRows CONSTANT)
    /// The team's collections for the add-to-collection sheet; null without the right to use them.
    Q_PROPERTY(zavro::CollectionListCubit *collections READ collections CONSTANT)
    Q_PROPERTY(QString entityId READ entityId CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/keyed_rows_model.h")
    Q_MOC_INCLUDE("app/features/collection/collection_list_cubit.h")
public:
    explicit SceneMenuController(SceneMenuServices services, QObject *parent = nullptr);
    ~SceneMenuController() override;

    SceneMenuRowsModel *rows() const { return m_cards->model(); }
    KeyedRowsModel *filterSectionRows() const { return m_tagBoards->filterRows(); }
    KeyedRowsModel *editSectionRows() const { return m_tagBoards->editRows(); }
    AthletePickerHost *athletePicker() const { return m_pickers.get(); }
    /// The sport definition or manifest changed: the action cards are labelled anew.
    void refreshLabels() { rebuildRows(); }
    bool loaded() const;
    int selectedRow() const { return m_cards->selectedRow(); }
    bool editing() const;
    bool noEvents() const;
    QString countLine() const;
    EmptyHint emptyHintKind() const;
    QString emptyHintText() const;
    QString focusBannerTitle() const;
    bool favoritesActive() const;
    bool sessionActionsActive() const;
    bool tagFilterActive() const;
    bool filterPanelOpen() const;
    bool hasHiddenSceneListTags() const;
    bool showHiddenTags() const;
    bool filterDeletable() const;
    QVariantList filterSections() const;
    EditedEvent editKind() const;
    QString editSceneId() const;
    QString editSceneName() const;
    QVariantList editSections() const;
    CollectionListCubit *collections() const { return m_services.collections; }
    QString entityId() const;

    /// The playhead's session time; none until the selected video maps a position.
    std::optional<std::chrono::system_clock::time_point> currentTime() const
    {
        return m_currentTime;
    }
    const SceneMenuAutoFollow &autoFollow() const { return *m_follow; }

    Q_INVOKABLE void selectEvent(const QString &id);
    Q_INVOKABLE void replay(const QString &id);
    /// The athlete button of a session action: opens the picker for its player.
    Q_INVOKABLE void assignAthlete(const QString &actionId);
    Q_INVOKABLE void toggleFavorite(const QString &sceneId);
    Q_INVOKABLE void editScene(const QString &sceneId);
    /// Ends the editing as the edit item does when pressed again, and closes the properties
    /// panel back to the scene list. False when nothing was being edited.
    bool endEditing();
    /// After the user confirmed it.
    Q_INVOKABLE void deleteEvent(const QString &id);
    /// After the user confirmed it: this device's refused changes of the scene are thrown away.
    Q_INVOKABLE void discardRejected(const QString &sceneId);
    Q_INVOKABLE void share(const QString &sceneId);
    Q_INVOKABLE void toggleFavoritesFilter();
    Q_INVOKABLE void toggleSessionActionsFilter();
    /// Opens the filter panel, or closes it back to the scene panel.
    Q_INVOKABLE void toggleFilterPanel();
    Q_INVOKABLE void closeFilterPanel();
    Q_INVOKABLE void clearFilter();
    Q_INVOKABLE void toggleShowHiddenTags();
    Q_INVOKABLE void showHiddenScenes();
    Q_INVOKABLE void showAllScenes();
    Q_INVOKABLE void toggleFilterTag(const QString &tagUuid);
    Q_INVOKABLE void toggleFilterCategory(const QString &categoryUuid);
    Q_INVOKABLE void toggleEditTag(const QString &tagUuid);
    Q_INVOKABLE void toggleEditCategory(const QString &categoryUuid);
    /// The name field's text left the field: a changed name is sent once.
    Q_INVOKABLE void saveName(const QString &sceneId, const QString &text);
    /// What the name field shows after the edited scene changed.
    Q_INVOKABLE QString nameFieldText(const QString &previousSceneId, const QString &previousName,
                                      const QString &fieldText, bool focused) const;
    /// The text to confirm a deletion with.
    Q_INVOKABLE QString deletionName(const QString &id) const;
    /// A session action's label as its card shows it, without its athlete.
    std::string actionLabel(const SessionAction &action) const;

    Q_INVOKABLE void reportHeight(const QString &id, double height);
    Q_INVOKABLE void setViewport(double height, double contentHeight);
    Q_INVOKABLE void userScrolled();
    Q_INVOKABLE void userIdle();
    Q_INVOKABLE void setProgrammaticScroll(bool running);
    /// The pointer came over the list or left it. While it rests there the list neither follows
    /// the playhead nor moves the current-time card, so the row under the pointer stays put.
    Q_INVOKABLE void setPointerOver(bool over);

    /// A playhead time as the throttle hands it on; for tests and the position feed.
    void onTime(std::chrono::system_clock::time_point time);

Q_SIGNALS:
    void changed();
    /// The list animates to this content position.
    void scrollRequested(double contentY);
    /// The selected event is now at `row`, another place than before (a changed start time
    /// sorted it elsewhere, or it was just selected): the list brings it into view.
    void selectedRowMoved(int row);

private:
    const SessionPageLoaded *page() const;
    const SessionEvent *eventOf(const std::string &id) const;
    /// The scene the properties panel edits; none while it edits no scene.
    const Scene *editedScene() const;
    void onPageState();
    void onPosition();
    void rebuildRows();
    void followPlayhead();
    void onRejected(const std::vector<RejectedLocalDocument> &documents);
    const AppLocalizations &l10n() const;

    SceneMenuServices m_services;
    std::unique_ptr<AthletePickerHost> m_pickers;
    ZavroLogger m_log{"SceneMenuController"};
    std::unique_ptr<SceneMenuTagBoards> m_tagBoards;
    std::unique_ptr<SceneMenuSharing> m_sharing;
    std::unique_ptr<SceneMenuAutoFollow> m_follow;
    std::unique_ptr<PlayheadThrottle> m_throttle;
    std::unique_ptr<ViewLocalizations> m_l10n;
    std::unique_ptr<SceneMenuCards> m_cards;
    std::optional<std::chrono::system_clock::time_point> m_currentTime;
    ItemHeights m_heights;
    double m_viewportHeight = 0;
    double m_contentHeight = 0;
    Subscription m_rejected;
    TaskSet m_tasks;
};

} // namespace zavro
