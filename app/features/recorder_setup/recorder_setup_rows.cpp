/*
 * Turns a wizard state into rows for two list models, one for networks and one for organisations.
 * Each call rebuilds both lists in full from the state and passes them to the models.
 */
#include "app/features/recorder_setup/recorder_setup_rows.h"

#include "app/features/recorder_setup/recorder_setup_state.h"
#include "app/features/recorder_setup/wifi_signal_level.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QVariantMap>

namespace zavro {

// Apart from "id", the names given here must match the map keys built below.
RecorderSetupRows::RecorderSetupRows()
    : m_networks(
          std::make_unique<NamedRowsModel>(QByteArrayList{"ssid", "signal", "level", "encrypted"})),
      m_orgs(std::make_unique<NamedRowsModel>(QByteArrayList{"name", "selected"}))
{}

// Defined here because the header only forward-declares the model, and unique_ptr needs the
// complete type to delete it.
RecorderSetupRows::~RecorderSetupRows() = default;

void RecorderSetupRows::show(const RecorderSetupState &state)
{
    m_networks->setRows(networks(state));
    m_orgs->setRows(orgs(state));
}

// The level is passed as the enum's number: -60 dBm is below -55 but at least -65, so it is good,
// which is 1.
QVariantList RecorderSetupRows::networks(const RecorderSetupState &state)
{
    // The size before each append becomes the id, so ids run "0", "1", "2".
    QVariantList list;
    // A scan may name one network twice (two bands), so a row is its place, not its name.
    for (const auto &network : state.availableNetworks)
        list.push_back(QVariantMap{{"id", QString::number(list.size())},
                                   {"ssid", QString::fromStdString(network.ssid)},
                                   {"signal", static_cast<int>(network.signal)},
                                   {"level", static_cast<int>(wifiSignalLevelOf(network.signal))},
                                   {"encrypted", network.encrypted}});
    return list;
}

QVariantList RecorderSetupRows::orgs(const RecorderSetupState &state)
{
    QVariantList list;
    for (const auto &org : state.pairableOrgs)
        list.push_back(QVariantMap{{"id", QString::fromStdString(org.id)},
                                   {"name", QString::fromStdString(org.name)},
                                   {"selected", state.selectedOrgIds.count(org.id) > 0}});
    return list;
}

} // namespace zavro
