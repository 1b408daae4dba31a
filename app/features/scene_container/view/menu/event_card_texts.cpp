/*
 * Derives the texts and the share payload behind the event and scene cards from model values,
 * without keeping any state. Each function is independent and handles absent input itself, by a
 * fallback text, an empty string or an empty optional. The name field rule at the end compares the
 * scene before and after a rebuild to decide whether typed text survives.
 */
#include "app/features/scene_container/view/menu/event_card_texts.h"

#include "core/format/trim.h"

#include "app/shared/format/session_action_labels.h"
#include "app/shared/l10n/app_localizations.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/session/media.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>

using namespace std::chrono;

namespace zavro {

namespace {

std::string cardUtf8(const QString &text)
{
    return text.toStdString();
}

/// Whole milliseconds as seconds: 1.2345 s becomes 1.234.
double wholeMsAsSeconds(std::int64_t ms)
{
    // The argument is an integer, so any fraction of a millisecond is gone before this division.
    return static_cast<double>(ms) / 1000.0;
}

} // namespace

std::string sessionActionCardLabel(const SessionAction &action, int periodNumber,
                                   const AppLocalizations &l10n, const SessionActionLabels &labels)
{
    // German period titles are built here and bypass the localized period texts; the other event
    // types use the same path in each language.
    const bool german = l10n.localeName() == "de";
    if (action.eventType == "PERIOD_START") {
        if (german)
            return "Beginn " + std::to_string(periodNumber) + ". Halbzeit";
        return l10n.startOfPeriod(periodNumber);
    }
    if (action.eventType == "PERIOD_END") {
        if (german)
            return "Ende " + std::to_string(periodNumber) + ". Halbzeit";
        return l10n.endOfPeriod(periodNumber);
    }
    if (action.eventType == "ADDITIONAL_TIME") {
        // Only numbers count; anything else, like a missing value, reads 0.
        std::int64_t minutes = 0;
        if (const auto it = action.metadata.find("minutes"); it != action.metadata.end()) {
            const auto &value = it->second.get();
            if (value.is_number()) {
                const double raw = value.get<double>();
                // The bounds are checked before the cast because converting a non-finite or
                // out-of-range double to an integer is undefined. A value of 3.9 gives 3, while
                // 1e15 leaves 0.
                if (std::isfinite(raw) && std::abs(raw) < 1e12)
                    minutes = static_cast<std::int64_t>(std::trunc(raw));
            }
        }
        return cardUtf8(l10n.translate("SessionActionCard", "Additional Time")) + ": +" +
               std::to_string(minutes);
    }
    std::optional<std::string> party;
    // An empty entity id counts as absent, so the party is then derived from the action itself.
    if (action.entityId && !action.entityId->empty())
        party = action.entityId;
    else
        party = sessionActionPartyId(action);
    return labels.describe(action.eventType, party);
}

std::optional<ShareScenePayload> sceneSharePayload(const Scene &scene, const std::string &sessionId,
                                                   const std::optional<Media> &selectedMedia,
                                                   const ServerAuthSession *account)
{
    // The start must lie within the video, because it is converted to a position in that video
    // below.
    if (!selectedMedia || !selectedMedia->coversSessionTime(scene.startTime))
        return std::nullopt;
    const auto &media = *selectedMedia;
    ShareScenePayload payload;
    payload.sessionId = sessionId;
    payload.videoId = media.uuid;
    payload.startSeconds = wholeMsAsSeconds(
        duration_cast<milliseconds>(media.positionForSessionTime(scene.startTime)).count());
    payload.durationSeconds = wholeMsAsSeconds(scene.duration.count());
    // Without an account the organisation and the sharer's name keep their defaults, and the
    // payload is still produced.
    if (account) {
        payload.organisationId = account->orgId;
        payload.sharerName = account->name;
    }
    payload.title = scene.name;
    payload.thumbnailUrl = media.thumbnailUrl;
    return payload;
}

std::string containerSceneTileTitle(const ContainerScene &scene, const std::string &fallback)
{
    // Trimming only tests for blankness; a title with outer spaces is returned unchanged.
    return trimmedUnicode(scene.title).empty() ? fallback : scene.title;
}

std::string containerSceneTileSubtitle(const ContainerScene &scene)
{
    std::vector<std::string> parts;
    if (scene.creatorName) {
        if (auto name = trimmedUnicode(*scene.creatorName); !name.empty())
            parts.push_back(std::move(name));
    }
    const double seconds = scene.durationSeconds;
    // Zero, negative and non-finite lengths are left out. Whole seconds print without decimals,
    // others with one: 12.0 gives "12s" and 7.46 gives "7.5s".
    if (std::isfinite(seconds) && seconds > 0) {
        const bool whole = std::floor(seconds) == seconds;
        parts.push_back(QString::number(seconds, 'f', whole ? 0 : 1).toStdString() + "s");
    }
    std::string text;
    for (const auto &part : parts) {
        // The separator goes in only before a second part, so a lone name or length stands by
        // itself.
        if (!text.empty())
            text += " · ";
        text += part;
    }
    return text;
}

std::string nameFieldTextAfterUpdate(const NameFieldUpdate &u)
{
    if (u.sceneId != u.previousSceneId)
        return u.name;
    // A rebuild that did not rename the scene leaves the text alone, even in an unfocused field.
    if (u.name == u.previousName)
        return u.fieldText;
    // Typing counts as an own change only if the text differs from the old name. With "Goal"
    // renamed to "Save", a focused "Goal late" stays, but an untouched "Goal" becomes "Save".
    const bool typingOwnChange = u.focused && u.fieldText != u.previousName;
    return typingOwnChange ? u.fieldText : u.name;
}

} // namespace zavro
