#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class AppLocalizations;
struct SessionAction;

/// The labels of sport-engine actions ("Goal · Home"): from the sport definition's vocabulary
/// and operator controls, the UI manifest's party names, the built-in texts, and finally the
/// type itself made readable. Every lookup is lenient: a missing key or a value of the wrong
/// kind counts as absent, so a malformed definition never fails, it only falls through. Built
/// per use; keeps references to its inputs, which must outlive it.
class SessionActionLabels
{
public:
    SessionActionLabels(const AppLocalizations &l10n,
                        const nlohmann::ordered_json *sportDefinition = nullptr,
                        const nlohmann::ordered_json *manifest = nullptr,
                        std::map<std::string, std::string> partyLabels = {});

    /// The event label, then " · " and the party label when there is one.
    std::string describe(std::string_view eventType,
                         const std::optional<std::string> &partyId) const;
    std::string eventType(std::string_view type) const;
    std::optional<std::string> party(const std::optional<std::string> &partyId) const;

    /// YELLOW_CARD → "Yellow Card": lower case, split at "_", empty pieces dropped, each piece
    /// capitalised, joined by blanks.
    static std::string humanize(std::string_view type);

private:
    std::optional<std::string> localized(const nlohmann::ordered_json &label) const;
    std::optional<std::string> builtIn(std::string_view type) const;

    const AppLocalizations &m_l10n;
    const nlohmann::ordered_json *m_definition;
    const nlohmann::ordered_json *m_manifest;
    std::map<std::string, std::string> m_partyLabels;
    std::string m_languageCode;
};

/// The action's party: its metadata's non-empty "party_id" text; none otherwise.
std::optional<std::string> sessionActionPartyId(const SessionAction &action);

} // namespace zavro
