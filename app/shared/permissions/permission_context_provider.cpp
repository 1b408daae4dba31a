/*
 * Merges seven independent inputs into one permission context. Each listener overwrites its own
 * field of the shared snapshot and calls publish, which rebuilds the whole context from that
 * snapshot and passes it on only if it differs from the current state. Results go out twice, as
 * the cubit's state and through a replaying stream, and both end together in close.
 */
#include "app/shared/permissions/permission_context_provider.h"

#include "core/locator/service_locator.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/settings/settings_repo.h"

namespace zavro {

PermissionContextProvider::PermissionContextProvider(Inputs inputs, QObject *parent)
    : Cubit(PermissionContext::empty(), parent), m_inputs(std::move(inputs)),
      m_latest(std::make_unique<Snapshot>()), m_contexts(PermissionContext::empty())
{
    // Authentication and settings can be read directly, so the first context has them even if
    // their streams deliver nothing during subscription.
    auto &latest = *m_latest;
    latest.authState = m_inputs.authStates->current();
    latest.settings = m_inputs.settings->current();

    // Replayed inputs hand over their values inside listen(); one context is built after all of
    // them instead of one per input.
    bag(m_inputs.authStates->watch().listen([this](const std::optional<AuthState> &auth) {
        m_latest->authState = auth;
        publish();
    }));
    bag(m_inputs.memberships->call().listen([this](const std::vector<EntityMembership> &list) {
        m_latest->memberships = list;
        publish();
    }));
    bag(m_inputs.boxDiscovery->call().listen([this](const BoxDiscoveryStatus &status) {
        m_latest->boxStatus = status;
        publish();
    }));
    bag(m_inputs.entities->call().listen([this](const Result<std::vector<Entity>> &teams) {
        // Teams that cannot be listed grant nothing through the box; that is no error state.
        m_latest->entities = teams ? teams.value() : std::vector<Entity>{};
        publish();
    }));
    bag(m_inputs.settings->watch().listen([this](const AppSettings &settings) {
        m_latest->settings = settings;
        publish();
    }));
    bag(m_inputs.membershipHint->call().listen([this](const std::optional<MembershipHint> &hint) {
        m_latest->membershipHint = hint;
        publish();
    }));
    bag(m_inputs.rosterSlots->watchMySlotIds().listen(
        [this](const std::optional<std::set<std::string>> &slotIds) {
            m_latest->ownRosterSlotIds = slotIds;
            publish();
        }));
    // Until this flag falls, publish returns at once and the listeners only fill the snapshot. The
    // explicit call then covers all values that arrived during subscription.
    m_subscribing = false;
    publish();
}

PermissionContextProvider::~PermissionContextProvider()
{
    // Closing here, while the members still exist, ends m_contexts before it is destroyed. After
    // an earlier explicit close this does nothing.
    close();
}

PermissionContext PermissionContextProvider::buildContext(const Snapshot &inputs)
{
    PermissionContext context;
    // When signed out, the user fields keep the defaults of a new context, so nothing carries over
    // from the previous session.
    if (inputs.authState) {
        const auto &session = inputs.authState->session;
        context.userId = session.userId;
        context.isSuperAdmin = session.isSuperAdmin;
        context.personalEntityId = session.personalEntityId;
    }
    context.memberships = inputs.memberships;
    // Any status other than connected leaves both recorder sets empty, and with them the
    // administered teams.
    if (const auto *box = std::get_if<BoxDiscoveryConnected>(&inputs.boxStatus)) {
        context.connectedRecorderIds.insert(box->recorderId);
        if (box->isAdmin)
            context.boxAdminFor.insert(box->recorderId);
    }
    // Listed teams count only through an administered box: with two teams and a connected box
    // without admin rights, boxAdminEntities stays empty; with admin rights it holds both ids.
    if (!context.boxAdminFor.empty()) {
        for (const auto &entity : inputs.entities)
            context.boxAdminEntities.insert(entity.id);
    }
    context.debugEnabled = inputs.settings.debugEnabled;
    context.serverMembershipHint = inputs.membershipHint;
    context.ownRosterSlotIds = inputs.ownRosterSlotIds;
    return context;
}

void PermissionContextProvider::publish()
{
    if (m_subscribing || isClosed())
        return;
    auto next = buildContext(*m_latest);
    // Inputs often change without affecting the result, such as a setting other than the debug
    // switch; those updates stop here.
    if (next == state())
        return;
    // The state is set before the stream emits, so a stream listener that calls current() already
    // gets the new context.
    setState(next);
    m_contexts.add(state());
}

void PermissionContextProvider::close()
{
    if (isClosed())
        return;
    // The cubit closes first, so a publish from here on is turned away by isClosed() before it
    // could add to the closed stream.
    Cubit::close();
    m_contexts.close();
}

void registerPermissionContextProvider(ServiceLocator &locator,
                                       const std::shared_ptr<PermissionContextProvider> &provider)
{
    // The old entry is removed before the new one goes in. Both keys end up sharing ownership of
    // the same provider, so both lookups see the same context.
    locator.unregister<PermissionContextProviderRegistry>();
    locator.registerSingleton<PermissionContextProviderRegistry>(provider);
    locator.unregister<PermissionContextSource>();
    locator.registerSingleton<PermissionContextSource>(
        std::shared_ptr<PermissionContextSource>(provider));
}

} // namespace zavro
