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
    // Containers of views gone at an earlier panel go now: the delegates of those views, which
    // Qt deletes a turn after the view, are gone too.
    for (auto &held : m_held)
        if (held.retired && held.container)
            delete held.container.data();
    std::erase_if(m_held, [](const Held &held) { return held.container.isNull(); });
    m_held.push_back({view, kept, end});
    // A later view may get the same address: the gone one is forgotten at once.
    connect(view, &QObject::destroyed, this, [this, container = static_cast<QObject *>(kept)] {
        for (auto &held : m_held)
            if (held.container.data() == container)
                held.view = nullptr;
    });
    // Queued: the view's own items are deleted after its `destroyed`, and their bindings must
    // not see the container close. The container itself stays until a later panel (or the page)
    // goes.
    connect(
        view, &QObject::destroyed, kept,
        [this, end, container = static_cast<QObject *>(kept)] {
            end();
            for (auto &held : m_held)
                if (held.container.data() == container)
                    held.retired = true;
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
    // A view being torn down has lost its id and asks once more with none: it gets none, and
    // the panel it shows keeps the container it was built with.
    if (!view)
        return nullptr;
    for (auto held = m_held.rbegin(); held != m_held.rend(); ++held)
        if (auto *container = qobject_cast<T *>(held->container.data());
            container && held->view == view)
            return container;
    return nullptr;
}

template <typename T>
T *BoxPagePanels::containerFor(QObject *view,
                               std::function<std::unique_ptr<T>(const BoxPanelServices &)> make,
                               std::function<void(T &)> closing)
{
    if (auto *held = heldFor<T>(view))
        return held;
    if (!serves(view))
        return nullptr;
    return keepFor<T>(view, make(services()), std::move(closing));
}

BoxSettingsCubit *BoxPagePanels::boxSettingsFor(QObject *view)
{
    return containerFor<BoxSettingsCubit>(
        view,
        [](const BoxPanelServices &s) {
            auto cubit = std::make_unique<BoxSettingsCubit>(s.admin);
            cubit->start();
            return cubit;
        },
        [](BoxSettingsCubit &c) { c.close(); });
}

RouterSettingsController *BoxPagePanels::routerSettingsFor(QObject *view)
{
    return containerFor<RouterSettingsController>(
        view,
        [](const BoxPanelServices &s) {
            return std::make_unique<RouterSettingsController>(s.admin);
        },
        [](RouterSettingsController &c) { c.close(); });
}

BoxTeamsModel *BoxPagePanels::teamsFor(QObject *view)
{
    return containerFor<BoxTeamsModel>(
        view, [](const BoxPanelServices &s) { return std::make_unique<BoxTeamsModel>(s.teams); },
        {});
}

BoxInputPageModel *BoxPagePanels::inputFor(QObject *view)
{
    return containerFor<BoxInputPageModel>(
        view,
        [](const BoxPanelServices &s) { return std::make_unique<BoxInputPageModel>(s.input); }, {});
}

RecorderOrgPairingHost *BoxPagePanels::orgPairingFor(QObject *view)
{
    return containerFor<RecorderOrgPairingHost>(view,
                                                [](const BoxPanelServices &s) {
                                                    return std::make_unique<RecorderOrgPairingHost>(
                                                        s.orgPairing);
                                                },
                                                {});
}

RecorderStorageHost *BoxPagePanels::storageFor(QObject *view)
{
    return containerFor<RecorderStorageHost>(
        view,
        [](const BoxPanelServices &s) { return std::make_unique<RecorderStorageHost>(s.storage); },
        {});
}

} // namespace zavro

#include "moc_box_page_panels.cpp"
