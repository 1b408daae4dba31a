/*
 * Turns an action's type and party id into display text by trying sources in order until one
 * yields a non-empty text. `describe` joins the results of `eventType` and `party`. Both read the
 * JSON inputs through `labelMember`, which answers null instead of failing, so lookups can be
 * chained without checks in between. Texts found in the definition pass through `localized`,
 * built-in ones through the app's translations. The object holds pointers to the JSON and a
 * language code fixed at construction, and its lookups change nothing.
 */
#include "app/shared/format/session_action_labels.h"

#include "app/shared/l10n/app_localizations.h"
#include "crdt/json/json_value.h"
#include "domain/models/scene/session_event.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QtGlobal>

#include <cctype>
#include <vector>

namespace zavro {

namespace {

using json = nlohmann::ordered_json;

/// The member of a map, or null when `value` is no map or has no such key.
const json &labelMember(const json &value, const char *key)
{
    // The function returns a reference, so the "absent" answer must outlive the call. Because this
    // null is no object either, a nested call on it returns it again, and a chain over a missing
    // key ends in null.
    static const json null;
    if (!value.is_object())
        return null;
    const auto it = value.find(key);
    return it == value.end() ? null : *it;
}

std::string lower(std::string_view text)
{
    // Works byte by byte on a copy. The cast matters because `std::tolower` is undefined for
    // negative values, which a plain char of a UTF-8 text can hold.
    std::string out(text);
    for (auto &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

/// p1, p2, … p10: the party's position, from 0; none for p0, p01 or anything else.
std::optional<std::size_t> slotOf(const std::string &partyId)
{
    // Twelve characters leave at most eleven digits, which a 64-bit `size_t` holds without
    // overflow.
    if (partyId.size() < 2 || partyId[0] != 'p' || partyId[1] == '0' || partyId.size() > 12)
        return std::nullopt;
    std::size_t number = 0;
    for (std::size_t i = 1; i < partyId.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(partyId[i])))
            return std::nullopt;
        number = number * 10 + std::size_t(partyId[i] - '0');
    }
    // The first digit is not 0, so the number is at least 1 and the subtraction cannot wrap: "p1"
    // gives 0, "p10" gives 9.
    return number - 1;
}

// Tells whether a theme's party name merely repeats the role, ignoring case: "HOME" or "Heim" for
// the role "home". `party` then prefers its translated word. Without a known role no name counts
// as a placeholder.
bool isRolePlaceholder(const std::string &name, const std::optional<std::string> &role)
{
    if (!role)
        return false;
    const auto lowered = lower(name);
    if (lowered == lower(SessionActionLabels::humanize(*role)))
        return true;
    if (*role == "home")
        return lowered == "home" || lowered == "heim";
    if (*role == "away")
        return lowered == "away" || lowered == "gast";
    return false;
}

} // namespace

SessionActionLabels::SessionActionLabels(const AppLocalizations &l10n, const json *sportDefinition,
                                         const json *manifest,
                                         std::map<std::string, std::string> partyLabels)
    : m_l10n(l10n), m_definition(sportDefinition), m_manifest(manifest),
      m_partyLabels(std::move(partyLabels))
{
    // Only the part before the separator is kept, "de_DE" becoming "de", since `localized` uses it
    // as a key in label maps.
    const auto locale = l10n.localeName();
    m_languageCode = locale.substr(0, locale.find_first_of("_-"));
}

std::string SessionActionLabels::describe(std::string_view eventType,
                                          const std::optional<std::string> &partyId) const
{
    // `this->` is needed because the parameter of the same name hides the method.
    auto label = this->eventType(eventType);
    if (const auto partyLabel = party(partyId))
        label += " · " + *partyLabel;
    return label;
}

// The definition's events come first, then its operator controls, then the built-in table, and
// last the type itself made readable. Without a definition the first two are skipped.
std::string SessionActionLabels::eventType(std::string_view type) const
{
    if (m_definition) {
        const auto &events = labelMember(labelMember(*m_definition, "vocabulary"), "events");
        if (events.is_array()) {
            for (const auto &event : events) {
                const auto &eventType = labelMember(event, "type");
                if (eventType.is_string() && eventType.get_ref<const std::string &>() == type) {
                    if (auto label = localized(labelMember(event, "label")))
                        return *label;
                    // The first entry with this type decides. If its label is unusable, later
                    // entries of the same type are not tried and the search moves on to the
                    // controls.
                    break;
                }
            }
        }
        const auto &controls = labelMember(labelMember(*m_definition, "ui"), "operator_controls");
        if (controls.is_array()) {
            for (const auto &control : controls) {
                const auto &emits = labelMember(control, "emits");
                if (emits.is_string() && emits.get_ref<const std::string &>() == type) {
                    if (auto label = localized(labelMember(control, "label")))
                        return *label;
                    // As with the events, one matching control is enough, and an unusable label on
                    // it leads on to the built-in table.
                    break;
                }
            }
        }
    }
    if (auto label = builtIn(type))
        return *label;
    return humanize(type);
}

std::optional<std::string>
SessionActionLabels::party(const std::optional<std::string> &partyId) const
{
    if (!partyId || partyId->empty())
        return std::nullopt;
    // Labels handed to the constructor win over theme names and roles. An empty one counts as not
    // given.
    if (const auto it = m_partyLabels.find(*partyId);
        it != m_partyLabels.end() && !it->second.empty())
        return it->second;

    const auto slot = slotOf(*partyId);
    std::vector<std::string> roles;
    const json *roleList =
        m_definition
            ? &labelMember(labelMember(labelMember(*m_definition, "vocabulary"), "parties"),
                           "roles")
            : nullptr;
    // A roles array replaces the default pair even when it is empty, in which case no party gets a
    // role. Only a missing or wrongly typed value brings in home and away.
    if (roleList && roleList->is_array()) {
        for (const auto &role : *roleList)
            if (role.is_string())
                roles.push_back(role.get<std::string>());
    } else {
        roles = {"home", "away"};
    }
    std::optional<std::string> role;
    // A slot id picks its role by position, so "p2" is "away" in the default pair and "p3" has no
    // role. Any other id counts as a role only if it is listed literally, such as "home".
    if (slot) {
        if (*slot < roles.size())
            role = roles[*slot];
    } else if (std::find(roles.begin(), roles.end(), *partyId) != roles.end()) {
        role = *partyId;
    }

    std::optional<std::string> themeName;
    if (m_manifest) {
        const auto &parties = labelMember(labelMember(*m_manifest, "theme"), "parties");
        if (parties.is_array()) {
            const json *match = nullptr;
            for (const auto &entry : parties) {
                const auto &id = labelMember(entry, "partyId");
                if (id.is_string() && id.get_ref<const std::string &>() == *partyId) {
                    match = &entry;
                    break;
                }
            }
            // An entry with the exact id is preferred. Failing that, a slot id takes the entry at
            // its position, "p2" the second one; an id that is no slot gets no match.
            if (!match && slot && *slot < parties.size())
                match = &parties[*slot];
            if (match) {
                const auto &name = labelMember(*match, "displayName");
                if (name.is_string() && !name.get_ref<const std::string &>().empty())
                    themeName = name.get<std::string>();
            }
        }
    }

    // A real name from the theme is shown as it is. A mere placeholder is held back so that the
    // translated word for home or away can replace it.
    if (themeName && !isRolePlaceholder(*themeName, role))
        return themeName;
    // Comparing an empty optional with a text is false, so a party without a role passes both
    // tests.
    if (role == "home")
        return m_l10n.translate("zavro::SessionActionLabels", "Home").toStdString();
    if (role == "away")
        return m_l10n.translate("zavro::SessionActionLabels", "Away").toStdString();
    // What is left is either nothing or a placeholder for a role other than home and away, which
    // is still better than no label.
    return themeName;
}

std::string SessionActionLabels::humanize(std::string_view type)
{
    std::string out;
    std::size_t start = 0;
    const auto lowered = lower(type);
    // When no "_" remains, `end` is the text's length and `start` becomes one more, which ends the
    // loop. In "A__B" the empty piece has `end` equal to `start` and is skipped; an empty type
    // gives an empty text.
    while (start <= lowered.size()) {
        const auto end = std::min(lowered.find('_', start), lowered.size());
        if (end > start) {
            if (!out.empty())
                out += ' ';
            std::string piece = lowered.substr(start, end - start);
            piece[0] = char(std::toupper(static_cast<unsigned char>(piece[0])));
            out += piece;
        }
        start = end + 1;
    }
    return out;
}

// Accepts a plain string or a map from language code to text. An empty text counts as missing, so
// the caller goes on to its next source.
std::optional<std::string> SessionActionLabels::localized(const json &label) const
{
    if (label.is_string()) {
        const auto &text = label.get_ref<const std::string &>();
        return text.empty() ? std::nullopt : std::optional(text);
    }
    if (!label.is_object())
        return std::nullopt;
    // The object's own language is tried first, then English, then German.
    for (const auto &code : {m_languageCode, std::string("en"), std::string("de")}) {
        const auto &text = labelMember(label, code.c_str());
        if (text.is_string() && !text.get_ref<const std::string &>().empty())
            return text.get<std::string>();
    }
    // `ordered_json` keeps the order of insertion, so among the remaining languages the one
    // written first in the document is taken.
    for (const auto &text : label)
        if (text.is_string() && !text.get_ref<const std::string &>().empty())
            return text.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> SessionActionLabels::builtIn(std::string_view type) const
{
    struct Entry
    {
        const char *type;
        const char *label;
    };
    // `QT_TRANSLATE_NOOP` leaves the literal unchanged and only marks it for extraction. Its
    // context has to equal the one passed to `translate` below, or the translation is not found.
    static constexpr Entry table[] = {
        {"KICK_OFF", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Kick-off")},
        {"KICKOFF", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Kick-off")},
        {"GOAL", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Goal")},
        {"GOAL_DISALLOWED", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Goal disallowed")},
        {"HALF_TIME", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Half-time")},
        {"HALF_END", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Half-time")},
        {"FULL_TIME", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Full time")},
        {"SUBSTITUTION", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Substitution")},
        {"CARD", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Card")},
        {"PENALTY_SCORED", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Penalty scored")},
        {"PENALTY_MISSED", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Penalty missed")},
        {"PERIOD_START", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Period start")},
        {"PERIOD_END", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Period end")},
        {"SHOT", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Shot")},
        {"TECH_ERROR", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Tech. error")},
        {"SUSPENSION_2MIN", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "2-min")},
        {"THROW_OFF", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Throw-off")},
        {"GAME_END", QT_TRANSLATE_NOOP("zavro::SessionActionLabels", "Game end")},
    };
    // The comparison is exact, case included: "goal" misses the table and reaches `humanize`
    // instead.
    for (const auto &entry : table)
        if (type == entry.type)
            return m_l10n.translate("zavro::SessionActionLabels", entry.label).toStdString();
    return std::nullopt;
}

std::optional<std::string> sessionActionPartyId(const SessionAction &action)
{
    // A missing key, a value that is no text and an empty text all end as no party, so the result
    // can go straight to `describe` or `party`.
    const auto it = action.metadata.find("party_id");
    if (it == action.metadata.end())
        return std::nullopt;
    const auto &value = it->second.get();
    if (!value.is_string() || value.get_ref<const std::string &>().empty())
        return std::nullopt;
    return value.get<std::string>();
}

} // namespace zavro
