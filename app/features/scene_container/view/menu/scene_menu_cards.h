#pragma once

#include "app/features/scene_container/view/menu/scene_menu_services.h"
#include "app/features/session/session_event_filter.h"
#include "app/features/sport_engine/model/athlete_assignment.h"

#include "core/async/task_set.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zavro {

class SceneMenuRowsModel;
class SessionPageLoaded;
class ViewLocalizations;

/// The cards of a session's scene menu in its rows model: one per listed event with the actions
/// the user's rights allow, the current-time card between them and the playhead's highlight over
/// them. Knows the selected event's row and reports each move of it through `selectedRowMoved`.
/// An action's athlete that is not at hand is looked up once per athlete, and a found one draws
/// the cards again through `redraw`. Main thread only; owned by the scene menu controller, whose
/// services and localizations outlive it.
class SceneMenuCards
{
public:
    /// A session action's card text and the athlete it names.
    struct ActionTexts
    {
        /// The label from the sport definition and manifest when loaded, with " · " and the
        /// athlete when known.
        std::string label;
        std::optional<std::string> athleteField;
        std::optional<std::string> athleteId;
        std::optional<std::string> partyId;
    };

    SceneMenuCards(const SceneMenuServices &services, const ViewLocalizations &l10n,
                   std::function<void()> redraw, std::function<void(int row)> selectedRowMoved);
    ~SceneMenuCards();
    SceneMenuCards(const SceneMenuCards &) = delete;
    SceneMenuCards &operator=(const SceneMenuCards &) = delete;

    SceneMenuRowsModel *model() const { return m_rows.get(); }
    /// The row of the selected event; -1 without one.
    int selectedRow() const { return m_selectedRow; }
    /// Where the cards last put the current-time card.
    std::optional<std::size_t> currentTimeIndex() const { return m_currentTimeIndex; }

    /// Remembers what `loaded` gives the cards; false when it is what they were last built
    /// from, so that a page state that changes none of it (a download's progress, a reconnect,
    /// the live check) leaves the list alone.
    bool takeInputs(const SessionPageLoaded *loaded);
    /// Lists the cards of the page's filtered events with the current-time card at `time`; no
    /// page lists none.
    void rebuild(const SessionPageLoaded *loaded,
                 std::optional<std::chrono::system_clock::time_point> time);
    /// Highlights the events the playhead at `time` is in or near.
    void highlight(const SessionPageLoaded *loaded,
                   std::optional<std::chrono::system_clock::time_point> time);
    /// Takes the ids of the documents whose own changes were refused; true when they changed.
    bool setRejected(std::set<std::string> ids);
    bool isRejected(const std::string &id) const { return m_rejectedIds.count(id) > 0; }

    /// A session action's label as its card shows it, without its athlete.
    std::string actionLabel(const SessionAction &action, const SessionPageLoaded *loaded) const;
    /// Starts the look-up of an athlete not at hand.
    ActionTexts actionTexts(const SessionAction &action, const SessionPageLoaded &loaded);
    std::optional<AthleteCandidateSource> athleteSource(const SessionPageLoaded &loaded) const;

private:
    QCoro::Task<> lookUpAthlete(AthleteCandidateSource source, std::string athleteId);

    const SceneMenuServices &m_services;
    const ViewLocalizations &m_l10n;
    std::function<void()> m_redraw;
    std::function<void(int)> m_selectedRowMoved;
    std::unique_ptr<SceneMenuRowsModel> m_rows;
    /// Athletes looked up once already, found or not.
    std::set<std::string> m_lookedUp;
    std::optional<std::size_t> m_currentTimeIndex;
    /// What the cards were last built from.
    struct RowInputs
    {
        std::shared_ptr<const Session> session;
        SessionEventFilter filter;
        std::optional<std::string> selectedEvent;
        bool editing = false;
        std::optional<std::string> selectedMedia;
        bool operator==(const RowInputs &) const = default;
    };
    std::optional<RowInputs> m_rowInputs;
    int m_selectedRow = -1;
    /// The selected event and its place among the listed events when the list last showed it.
    std::optional<std::pair<std::string, std::size_t>> m_shownSelection;
    /// Ids of the documents whose own changes were refused, from the latest list.
    std::set<std::string> m_rejectedIds;
    TaskSet m_tasks;
    /// Expires with the cards: a look-up that ends later draws nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
