pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared
import Zavro.Account

// The account sheets above the routed pages: the account sheet, the forgot-password sheet over
// it and the parked-account questions. The account sheet steps aside while a legal document it
// opened is up.
Item {
    id: root

    required property AccountSheets sheets
    property AppRouterController router: null

    readonly property bool covered: root.router !== null && root.router.showsLegalDocument

    // Popups are no items: each sits in an item of its own, which a Repeater can make.
    Repeater {
        model: root.sheets.accountSheet !== null ? 1 : 0
        Item {
            AccountSheet {
                cubit: root.sheets.accountSheet
                sheets: root.sheets
                covered: root.covered
            }
        }
    }
    Repeater {
        model: root.sheets.forgotPassword !== null ? 1 : 0
        Item {
            ForgotPasswordSheet {
                cubit: root.sheets.forgotPassword
                sheets: root.sheets
            }
        }
    }
    ParkedAccountDialog {
        dialogs: root.sheets.parkedDialogs
    }
}
