import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// "Change focus" of the scene list's focus banner: opens the tagging focus sheet over the window,
// whose chips change the open session's focus at once.
Button {
    id: root

    required property TaggingFocusChips focusChips

    objectName: "session.tagging_focus.open_from_scenes"
    flat: true
    text: qsTr("Change focus")
    onClicked: sheet.open()
    contentItem: AppLabel {
        text: root.text
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.bold: true
        color: root.Theme.current.primary
    }

    TaggingFocusSheet {
        id: sheet
        focusChips: root.focusChips
    }
}
