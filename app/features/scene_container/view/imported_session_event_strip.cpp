/*
 * Places the events of an imported session on the timeline of the selected video and offers them
 * as chips that seek the player. A new session, another scene or a change of language leads to
 * recompute, which builds the whole content from scratch and publishes it only if it differs. The
 * pure function importedEventStripContent does the mapping; the class holds its inputs and the
 * last result. The player plays no part in the content and matters only to seek.
 */
#include "app/features/scene_container/view/imported_session_event_strip.h"

#include "app/shared/format/session_action_labels.h"
#include "app/shared/l10n/app_localizations.h"
#include "video_player/zavro_video_player_controller.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <map>

namespace zavro {

namespace {

using std::chrono::milliseconds;

/// "75:03": minutes are not wrapped at 60 and not padded.
std::string offsetText(milliseconds offset)
{
    // Whole seconds, cut and not rounded: 4503999 ms gives 4503 s, which is 75 minutes and 3
    // seconds, so "75:03".
    const auto seconds = offset.count() / 1000;
    const auto rest = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

/// The sides' names under "home"/"away" and under their team ids, as the events name them.
std::map<std::string, std::string> partyLabels(const ImportedSession &session)
{
    std::map<std::string, std::string> labels;
    const auto add = [&](const std::optional<std::string> &name,
                         const std::optional<std::string> &id, const std::string &side) {
        // A side without a name gets no label under either key.
        if (!name || name->empty())
            return;
        labels[side] = *name;
        // Without an id this writes the side's entry a second time, which changes nothing.
        labels[id && !id->empty() ? *id : side] = *name;
    };
    add(session.homeEntityName, session.homeEntityId, "home");
    add(session.awayEntityName, session.awayEntityId, "away");
    return labels;
}

/// A scale from a peer that is no positive finite number maps nothing away: it counts as 1.
double usableScale(double scale)
{
    // The scale is used as a divisor, so zero, a negative number or NaN would spoil the offsets.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

ImportedEventStripContent importedEventStripContent(const std::optional<ImportedSession> &imported,
                                                    const ContainerScene *selected,
                                                    const AppLocalizations &l10n)
{
    ImportedEventStripContent content;
    if (!imported || !imported->shareToken)
        return content;
    // The link state is set before the video is looked up, so a dead link is reported even when no
    // chips can be shown.
    switch (imported->shareStatus) {
    case ImportedShareStatus::Revoked:
    case ImportedShareStatus::Expired:
    case ImportedShareStatus::Claimed:
    case ImportedShareStatus::TerminalFailed: content.linkState = imported->shareStatus; break;
    case ImportedShareStatus::Active: break;
    }
    const auto *source =
        selected ? std::get_if<InSessionVideoSource>(&selected->videoSource) : nullptr;
    // No selected scene, or one whose video is not from a session, ends here with the link state
    // alone.
    if (!source)
        return content;
    const auto video = std::find_if(imported->videos.begin(), imported->videos.end(),
                                    [&](const auto &v) { return v.id == source->videoId; });
    if (video == imported->videos.end())
        return content;
    const auto scale = usableScale(video->timelineScale);
    // A video of unknown length has no upper bound, so late events stay in.
    const std::optional<milliseconds> end =
        video->durationSeconds ? std::optional(milliseconds{*video->durationSeconds * 1000})
                               : std::nullopt;
    const SessionActionLabels labels(l10n, nullptr, nullptr, partyLabels(*imported));
    for (const auto &event : imported->events) {
        const auto since =
            std::chrono::duration_cast<milliseconds>(event.timestampUtc - video->startedAt);
        // Elapsed time is divided by the scale to get the position in the video: an event 120000
        // ms after the start at scale 1.5 lies at 80000 ms, labelled "1:20".
        const auto offset = milliseconds{std::llround(double(since.count()) / scale)};
        // Both ends are inclusive: an event exactly at 0 or exactly at the end keeps its chip.
        if (offset.count() < 0 || (end && offset > *end))
            continue;
        ImportedEventChip chip;
        chip.offset = offset;
        chip.periodBoundary = event.eventType == "PERIOD_START" || event.eventType == "PERIOD_END";
        chip.label = offsetText(offset) + " · " + labels.describe(event.eventType, event.partyId);
        content.chips.push_back(std::move(chip));
    }
    // Stable, so events at the same offset keep the session's order.
    std::stable_sort(content.chips.begin(), content.chips.end(),
                     [](const auto &a, const auto &b) { return a.offset < b.offset; });
    return content;
}

ImportedSessionEventStrip::ImportedSessionEventStrip(
    Stream<std::optional<ImportedSession>> imported, QObject *parent)
    : QObject(parent), m_l10n(*this, [this] { recompute(); })
{
    m_subscription = imported.listen([this](const std::optional<ImportedSession> &session) {
        m_imported = session;
        recompute();
    });
}

ImportedSessionEventStrip::~ImportedSessionEventStrip() = default;

void ImportedSessionEventStrip::setSelectedScene(std::optional<ContainerScene> scene)
{
    if (scene == m_scene)
        return;
    m_scene = std::move(scene);
    recompute();
}

void ImportedSessionEventStrip::setPlayer(ZavroVideoPlayerController *player)
{
    // No recompute is needed, as the chips do not depend on the player.
    m_player = player;
}

void ImportedSessionEventStrip::recompute()
{
    auto next = importedEventStripContent(m_imported, m_scene ? &*m_scene : nullptr, m_l10n.get());
    // An equal result stops here, so the rows are not reset and the view is not notified for
    // nothing.
    if (next == m_content)
        return;
    // Content and rows are replaced before the signal, so a handler of changed reads the new
    // values.
    m_content = std::move(next);
    m_chips->setRows(NamedRowsModel::numbered(chipRows()));
    Q_EMIT changed();
}

LinkState ImportedSessionEventStrip::linkState() const
{
    if (!m_content.linkState)
        return LinkState::LinkWorks;
    switch (*m_content.linkState) {
    case ImportedShareStatus::Claimed: return LinkState::LinkClaimed;
    case ImportedShareStatus::TerminalFailed: return LinkState::LinkUnavailable;
    // Revoked and expired links look the same to the user.
    case ImportedShareStatus::Revoked:
    case ImportedShareStatus::Expired: return LinkState::LinkDeactivated;
    case ImportedShareStatus::Active: break;
    }
    return LinkState::LinkWorks;
}

QVariantList ImportedSessionEventStrip::chipRows() const
{
    QVariantList list;
    for (const auto &chip : m_content.chips)
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromStdString(chip.label)},
                                {QStringLiteral("boundary"), chip.periodBoundary}});
    return list;
}

void ImportedSessionEventStrip::seek(int index)
{
    // The index comes from the view; one outside the present chips, or a tap without a player,
    // does nothing.
    if (!m_player || index < 0 || std::size_t(index) >= m_content.chips.size())
        return;
    // Seeks to the exact millisecond offset, not to the whole second in the label.
    m_tasks.start(m_player->seekTo(m_content.chips[std::size_t(index)].offset));
}

} // namespace zavro
