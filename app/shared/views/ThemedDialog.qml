pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The App's modal dialog: its title, its content and its buttons follow the theme, and the page
// behind it dims. 460 wide (less in a narrow window), centred on the window.
//
// Its buttons stand in one order in every dialog, right-aligned: the one that backs out
// (`rejectText`, usually "Cancel") first, the one that confirms (`acceptText`, filled; in the
// error colour when `danger`) last. A button shows only while it has a text; a dialog with
// neither has no footer. Escape and a tap outside back out; Enter confirms, or
// backs out where there is nothing to confirm or Tab has chosen the backing-out button. A
// dialog whose own footer replaces this one keeps the keys.
Dialog {
    id: root

    /// The confirming button's label; no confirming button while empty.
    property string acceptText: ""
    /// The backing-out button's label; no such button while empty.
    property string rejectText: ""
    // The buttons' keys. A dialog with a footer of its own keys its own buttons and leaves these
    // empty: the buttons of this footer are made all the same, and two items of one key would
    // hide the shown one from the tests.
    property string acceptKey: ""
    property string rejectKey: ""
    property bool acceptEnabled: true
    /// The confirming action destroys something: its button takes the error colour.
    property bool danger: false
    /// A spinner stands in for the confirming button's text, and neither button answers.
    property bool busy: false
    /// Enter confirms; off where a field of the dialog takes Enter itself, or where Enter must
    /// not answer at all (a prompt that came from outside the App has no default button).
    property bool acceptOnEnter: true
    /// Confirming closes the dialog with `accepted()`; a dialog that first waits for an answer
    /// (a password change) turns this off and acts on `confirmRequested()`, staying open.
    property bool acceptCloses: true
    /// The same for the backing-out button: off, it asks with `rejectRequested()`, so a dialog
    /// whose state holder tells a "no" from a dismissal (Escape) hears which one it was.
    property bool rejectCloses: true

    signal confirmRequested()
    signal rejectRequested()

    function takeAcceptAction() {
        if (root.acceptCloses)
            root.accept();
        else
            root.confirmRequested();
    }
    function takeRejectAction() {
        if (root.rejectCloses)
            root.reject();
        else
            root.rejectRequested();
    }

    // Centred on the window wherever it is declared. Its own palette covers a dialog that is
    // parented to the window rather than to a themed view.
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, Overlay.overlay ? Overlay.overlay.width - 48 : 460)
    padding: 24
    topPadding: 12
    modal: true
    // The dialog takes the keyboard when it opens, so Escape reaches it and Tab walks its
    // buttons.
    focus: true
    palette.window: root.Theme.current.surface
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.placeholderText: root.Theme.current.onSurfaceVariant
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surfaceVariant
    palette.buttonText: root.Theme.current.onSurface
    palette.highlight: root.Theme.current.primary
    palette.highlightedText: "white"
    palette.toolTipBase: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.onSurface
    palette.toolTipText: root.Theme.current.dark ? root.Theme.current.onSurface : root.Theme.current.surface

    function answerEnter() {
        if (root.busy)
            return;
        // Enter on the backing-out button, which Tab has put the keyboard on, backs out.
        if (rejectButton.activeFocus && rejectButton.visible) {
            root.takeRejectAction();
        } else if (root.acceptText.length > 0) {
            if (root.acceptEnabled)
                root.takeAcceptAction();
        } else if (root.rejectText.length > 0) {
            root.takeRejectAction();
        }
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: root.opened && root.acceptOnEnter
                 && (root.acceptText.length > 0 || root.rejectText.length > 0)
        onActivated: root.answerEnter()
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 16
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
    }
    header: AppLabel {
        text: root.title
        visible: text.length > 0
        color: root.Theme.current.onSurface
        font.pixelSize: 18
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }
    footer: Item {
        visible: root.acceptText.length > 0 || root.rejectText.length > 0
        implicitHeight: visible ? buttons.implicitHeight + 40 : 0
        // Right-aligned; buttons that do not fit beside each other wrap, the confirming one
        // staying on the right of the first line.
        Flow {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 8
            AppButton {
                objectName: root.acceptKey
                visible: root.acceptText.length > 0
                text: root.acceptText
                fillColor: root.danger ? root.Theme.current.error : root.Theme.current.primary
                enabled: root.acceptEnabled && !root.busy
                busy: root.busy
                onClicked: root.takeAcceptAction()
            }
            AppButton {
                id: rejectButton
                objectName: root.rejectKey
                visible: root.rejectText.length > 0
                variant: AppButton.Text
                text: root.rejectText
                enabled: !root.busy
                onClicked: root.takeRejectAction()
            }
        }
    }
}
