pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Legal

// The list of the legal documents; a row opens its document.
Item {
    id: root
    objectName: "legal.documents.page"

    /// The documents' titles in the App's language.
    required property LegalDocumentsCatalog catalog
    property AppRouterController router: null

    function iconOf(kind: int): int {
        switch (kind) {
        case LegalKinds.ImprintDocument: return 0xF0991;       // office building
        case LegalKinds.PrivacyDocument: return 0xF099D;       // shield with a lock
        case LegalKinds.TermsDocument: return 0xF0219;         // document
        case LegalKinds.DpaDocument: return 0xF1218;           // handshake
        case LegalKinds.SubprocessorsDocument: return 0xF015F; // cloud
        case LegalKinds.WithdrawalDocument: return 0xF054C;    // undo arrow
        case LegalKinds.CookiesDocument: return 0xF0198;       // cookie
        }
        return 0;
    }

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }
    LegalPageBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        router: root.router
        backKey: "legal.documents.back_button"
        title: qsTr("Legal documents")
    }
    ListView {
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(720, parent.width)
        topMargin: 8
        clip: true
        model: root.catalog.entries
        delegate: ItemDelegate {
            id: row
            required property string slug
            required property string title
            required property int kind
            objectName: "legal.documents.entry." + row.slug
            width: ListView.view.width
            height: 56
            leftPadding: 16
            rightPadding: 16
            onClicked: if (root.router) root.router.openLegalDocument(row.slug)
            background: Rectangle {
                color: row.down ? root.Theme.current.surfaceVariant
                                : (row.hovered ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                         root.Theme.current.primary.b, 0.06) : "transparent")
            }
            contentItem: RowLayout {
                spacing: 16
                MdiIcon {
                    codePoint: root.iconOf(row.kind)
                    size: 22
                    color: root.Theme.current.onSurfaceVariant
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: row.title
                    font.pixelSize: 15
                    color: root.Theme.current.onSurface
                    elide: Text.ElideRight
                }
                MdiIcon {
                    codePoint: 0xF0142
                    size: 20
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }
    }
}
