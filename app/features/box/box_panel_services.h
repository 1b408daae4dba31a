#pragma once

#include "app/features/box_config/box_admin_link.h"
#include "app/features/box_config/box_teams_model.h"
#include "app/features/box_input/box_input_page_model.h"
#include "app/features/recorder_org_pairing/recorder_org_pairing_cubit.h"
#include "app/features/recorder_storage/recorder_storage_cubit.h"

namespace zavro {

/// What the box page's panels are built from: one set per page, a fresh container per shown
/// panel.
struct BoxPanelServices
{
    /// The box settings and the Wi-Fi settings.
    BoxAdminLink admin;
    BoxTeamsServices teams;
    BoxInputPageServices input;
    RecorderOrgPairingHostServices orgPairing;
    RecorderStorageHostServices storage;
};

} // namespace zavro
