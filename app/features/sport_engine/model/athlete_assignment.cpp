/*
 * Provides the picker's labels and runs the assignment of a player to an existing action.
 * `assignAthlete` opens the picker, waits for the answer, writes it through the use case and
 * reports a failed write.
 */
#include "app/features/sport_engine/model/athlete_assignment.h"

#include "core/log/zavro_logger.h"
#include "domain/features/sessions/use_cases/set_session_action_metadata_field_use_case.h"

namespace zavro {

// Both comparisons are exact: "en-US" gives the German text, and "goal" in lower case counts as no
// goal.
std::string athletePickerTitle(std::string_view languageCode, std::string_view eventType)
{
    const bool goal = eventType == "GOAL";
    if (languageCode == "en")
        return goal ? "Scorer" : "Player";
    return goal ? "Torschütze" : "Spieler";
}

std::string addAthleteLabel(std::string_view languageCode, std::string_view eventType)
{
    const bool goal = eventType == "GOAL";
    if (languageCode == "en")
        return goal ? "Add scorer" : "Add player";
    return goal ? "Torschütze hinzufügen" : "Spieler hinzufügen";
}

// `setField` is the one argument taken by reference, so it must stay alive until the write has
// completed, including the time the picker is open.
QCoro::Task<> assignAthlete(AthletePicker picker, std::string languageCode,
                            AthleteCandidateSource source, AthleteAssignment assignment,
                            SetSessionActionMetadataFieldUseCase &setField,
                            std::function<void(const Failure &)> showFailure)
{
    AthletePickerRequest request;
    request.title = athletePickerTitle(languageCode, assignment.eventType);
    request.currentAthleteId = assignment.currentAthleteId;
    // The lambda holds its own copies of the source and party id, so it does not depend on this
    // coroutine's frame.
    request.loadCandidates = [source, partyId = assignment.partyId] {
        return source.candidatesFor(partyId);
    };
    auto picking = picker(std::move(request));
    const auto picked = co_await std::move(picking);
    // Two levels of optional are told apart here: no result means dismissed and ends the task,
    // while a result with an empty `athleteId` goes on to the write and clears the field.
    if (!picked)
        co_return;
    auto writing = setField.call({assignment.sessionActionId, assignment.field, picked->athleteId});
    const auto written = co_await std::move(writing);
    if (written)
        co_return;
    ZavroLogger("AthleteAssignment")
        .warning("assigning " + assignment.field + " to " + assignment.sessionActionId +
                 " failed: " + written.failure().toString());
    // The callback may be empty; the failure has been logged by then in any case.
    if (showFailure)
        showFailure(written.failure());
}

} // namespace zavro
