#pragma once

#include "domain/features/recorder_setup/recorder_input_records.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

// The parameter editor's values: a JSON object from parameter key to a number, text, bool,
// list of texts, or an object from team id to a list of texts.

/// What the editor starts with: the binding's values when it names this same action, over the
/// action's defaults; only keys of the action's parameters.
nlohmann::ordered_json initialBindingParams(const RecorderInputAction &action,
                                            const RecorderInputBinding *current);

/// The teams a parameter offers options for in the edited scope: none without team options;
/// all of them without scope teams, or when none of them is in the scope.
std::optional<std::vector<RecorderInputActionEntityOptions>>
scopedParamEntities(const RecorderInputActionParam &param,
                    const std::optional<std::set<std::string>> &entityIds);

/// One team's selection of a per-team parameter, in text form.
std::vector<std::string> teamParamSelection(const nlohmann::ordered_json &values,
                                            const std::string &key, const std::string &teamId);

/// The per-team value after ticking or unticking `value` for `teamId`: the toggled team keeps
/// its options' order, teams without a selection and teams out of scope are dropped.
nlohmann::ordered_json toggledTeamParam(const RecorderInputActionParam &param,
                                        const std::optional<std::set<std::string>> &entityIds,
                                        const nlohmann::ordered_json &values,
                                        const std::string &teamId, const std::string &value,
                                        bool selected);

/// The multi-choice value after ticking or unticking `value`, in the order of the options.
nlohmann::ordered_json toggledMultiParam(const RecorderInputActionParam &param,
                                         const nlohmann::ordered_json &stored,
                                         const std::string &value, bool selected);

/// What "Save" sends: per-team values hold only teams in scope with a selection.
nlohmann::ordered_json sanitizedParamValues(const RecorderInputAction &action,
                                            const nlohmann::ordered_json &values,
                                            const std::optional<std::set<std::string>> &entityIds);

} // namespace zavro
