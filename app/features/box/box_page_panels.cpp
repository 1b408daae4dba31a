#include "app/features/box/box_page_panels.h"

#include "app/features/box/box_panel_services.h"
#include "app/features/box_config/box_settings_cubit.h"
#include "app/features/box_config/router_settings_controller.h"

#include <QQmlEngine>

#include <algorithm>

namespace zavro {

BoxPagePanels::BoxPagePanels(std::function<BoxPanelServices()> services, QObject *parent)
    : QObject(parent), m_lookUp(std::move(services))
{}

BoxPagePanels::~BoxPagePanels()
{
    close();
}

std::function<BoxPanelServices()> BoxPagePanels::servicesFrom(ServiceLocator &locator,
                                                              ZavroBoxBloc *box,
                                                              std::shared_ptr<TimerSource> timers)
{
    // Called only while the page lives, which the App ends before the locator goes.
    return [&locator, box, timers] {
        return BoxPanelServices{BoxAdminLink::servicesFrom(locator, box),
                                BoxTeamsModel::servicesFrom(locator),
                                BoxInputPageModel::servicesFrom(locator, timers),
                                RecorderOrgPairingHost::servicesFrom(locator, box),
                                RecorderStorageHost::servicesFrom(locator, box)};
    };
}

const BoxPanelServices &BoxPagePanels::services()
{
    if (!m_services)
        m_services = std::make_unique<BoxPanelServices>(m_lookUp());
    return *m_services;
}

void BoxPagePanels::close()
{
    m_closed = true;
    for (auto &held : m_held)
        if (held.container)
            held.closing();
}

template <typename T>
T *BoxPagePanels::keepFor(QObject *view, std::unique_ptr<T> container,
                          std::function<void(T &)> closing)
{
    T *kept = container.release();
    kept->setParent(this);
    QQmlEngine::setObjectOwnership(kept, QQmlEngine::CppOwnership);
    QPointer<T> guarded(kept);
    const auto end = [guarded, closing] {
        if (guarded && closing)
            closing(*guarded);
    };
    std::erase_if(m_held, [](const Held &held) { return held.container.isNull(); });
    m_held.push_back({view, kept, end});
    // A later view may get the same address: the gone one is forgotten at once.
    connect(view, &QObject::destroyed, this, [this, container = static_cast<QObject *>(kept)] {
        for (auto &held : m_held)
            if (held.container.data() == container)
                held.view = nullptr;
    });
    // Queued: the view's own items are deleted after its `destroyed`, and their bindings must
    // not see the container close.
    connect(
        view, &QObject::destroyed, kept,
        [end, guarded] {
            end();
            if (guarded)
                guarded->deleteLater();
        },
        Qt::QueuedConnection);
    return kept;
}

bool BoxPagePanels::serves(QObject *view) const
{
    return view && !m_closed && m_lookUp;
}

template <typename T> T *BoxPagePanels::heldFor(QObject *view) const
{
    const auto held = std::find_if(m_held.begin(), m_held.end(),
                                   [view](const Held &h) { return h.view == view && h.container; });
    return held == m_held.end() ? nullptr : qobject_cast<T *>(held->container.data());
}

BoxSettingsCubit *BoxPagePanels::boxSettingsFor(QObject *view)
{
    if (auto *held = heldFor<BoxSettingsCubit>(view))
        return held;
    if (!serves(view))
        return nullptr;
    auto *cubit =
        keepFor<BoxSettingsCubit>(view, std::make_unique<BoxSettingsCubit>(services().admin),
                                  [](BoxSettingsCubit &c) { c.close(); });
    cubit->start();
    return cubit;
}

RouterSettingsController *BoxPagePanels::routerSettingsFor(QObject *view)
{
    if (auto *held = heldFor<RouterSettingsController>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<RouterSettingsController>(
        view, std::make_unique<RouterSettingsController>(services().admin),
        [](RouterSettingsController &c) { c.close(); });
}

BoxTeamsModel *BoxPagePanels::teamsFor(QObject *view)
{
    if (auto *held = heldFor<BoxTeamsModel>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<BoxTeamsModel>(view, std::make_unique<BoxTeamsModel>(services().teams), {});
}

BoxInputPageModel *BoxPagePanels::inputFor(QObject *view)
{
    if (auto *held = heldFor<BoxInputPageModel>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<BoxInputPageModel>(view, std::make_unique<BoxInputPageModel>(services().input),
                                      {});
}

RecorderOrgPairingHost *BoxPagePanels::orgPairingFor(QObject *view)
{
    if (auto *held = heldFor<RecorderOrgPairingHost>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<RecorderOrgPairingHost>(
        view, std::make_unique<RecorderOrgPairingHost>(services().orgPairing), {});
}

RecorderStorageHost *BoxPagePanels::storageFor(QObject *view)
{
    if (auto *held = heldFor<RecorderStorageHost>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<RecorderStorageHost>(
        view, std::make_unique<RecorderStorageHost>(services().storage), {});
}

} // namespace zavro

#include "moc_box_page_panels.cpp"
