#pragma once

#include "app/features/sport_engine/model/athlete_candidate_source.h"

#include "core/result/failure.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class SetSessionActionMetadataFieldUseCase;

/// The picker's answer: the chosen athlete, or none to take the player off the action.
struct AthletePickerResult
{
    std::optional<std::string> athleteId;
    bool operator==(const AthletePickerResult &) const = default;
};

/// What the picker is opened with. `loadCandidates` is called once per opening; the picker
/// offers "No player" only when there is a current athlete.
struct AthletePickerRequest
{
    std::string title;
    std::optional<std::string> currentAthleteId;
    std::function<QCoro::Task<std::vector<AthleteCandidate>>()> loadCandidates;
};

/// Opens the picker; none when it was dismissed.
using AthletePicker =
    std::function<QCoro::Task<std::optional<AthletePickerResult>>(AthletePickerRequest request)>;

/// "Scorer" for a goal, else "Player"; in German unless `languageCode` is "en".
std::string athletePickerTitle(std::string_view languageCode, std::string_view eventType);
/// "Add scorer" for a goal, else "Add player"; in German unless `languageCode` is "en".
std::string addAthleteLabel(std::string_view languageCode, std::string_view eventType);

struct AthleteAssignment
{
    std::string eventType;
    /// The metadata field of the action that holds its player.
    std::string field;
    std::string partyId;
    std::string sessionActionId;
    std::optional<std::string> currentAthleteId;
};

/// Lets the user pick the player of an existing action and writes the choice into its metadata
/// (none removes the field). Dismissing the picker changes nothing; a failed write is logged and
/// handed to `showFailure`.
QCoro::Task<> assignAthlete(AthletePicker picker, std::string languageCode,
                            AthleteCandidateSource source, AthleteAssignment assignment,
                            SetSessionActionMetadataFieldUseCase &setField,
                            std::function<void(const Failure &)> showFailure);

} // namespace zavro
