/*
 * Decides whether a storage alert is shown again by comparing it with the level last acknowledged,
 * kept in the preferences. A second flag lets a warning return once when room shrinks past the
 * midpoint.
 */
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"

#include "core/platform/key_value_store.h"

namespace zavro {

namespace {

bool atOrBelowMidpoint(const StorageBudgetAlert &alert)
{
    // An alert without a headroom figure counts as having no room.
    return alert.headroomBytes.value_or(0) <= StorageBudgetAlert::warningMidpointBytes;
}

} // namespace

StorageBudgetNoticeAcknowledgementStore::StorageBudgetNoticeAcknowledgementStore(
    std::shared_ptr<KeyValueStore> preferences)
    : m_preferences(std::move(preferences))
{}

std::optional<StorageBudgetAlertLevel>
StorageBudgetNoticeAcknowledgementStore::acknowledgedLevel() const
{
    const auto stored = m_preferences->getString(levelKey);
    return stored ? storageBudgetAlertLevelFromName(*stored) : std::nullopt;
}

bool StorageBudgetNoticeAcknowledgementStore::warningMidpointAcknowledged() const
{
    return m_preferences->getString(midpointKey) == "true";
}

bool StorageBudgetNoticeAcknowledgementStore::shouldShow(const StorageBudgetAlert &alert) const
{
    if (alert.level == StorageBudgetAlertLevel::None)
        return false;
    const auto acknowledged = acknowledgedLevel();
    // Relies on the enum values rising with severity; an unknown stored name counts as nothing
    // acknowledged.
    if (!acknowledged || *acknowledged < alert.level)
        return true;
    // A warning acknowledged at 9 GiB shows again at 7 GiB, until it is acknowledged there too.
    if (alert.level == StorageBudgetAlertLevel::Warning &&
        *acknowledged == StorageBudgetAlertLevel::Warning && atOrBelowMidpoint(alert))
        return !warningMidpointAcknowledged();
    return false;
}

void StorageBudgetNoticeAcknowledgementStore::acknowledge(const StorageBudgetAlert &alert)
{
    // Overwrites a higher level as well: acknowledging a warning after a critical alert lets the
    // next critical one show.
    m_writes.start(
        m_preferences->setString(levelKey, std::string(storageBudgetAlertLevelName(alert.level))));
    if (alert.level == StorageBudgetAlertLevel::Warning && atOrBelowMidpoint(alert))
        m_writes.start(m_preferences->setString(midpointKey, "true"));
}

void StorageBudgetNoticeAcknowledgementStore::clear()
{
    m_writes.start(m_preferences->remove(levelKey));
    m_writes.start(m_preferences->remove(midpointKey));
}

} // namespace zavro
