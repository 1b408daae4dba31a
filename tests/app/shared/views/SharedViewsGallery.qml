import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The shared views as a workspace would place them: side bars at the window edge with a
// standard panel, the recording banners and indicators over a vignette, the sync and download
// progress and a small app menu. The panel components stay unbound: the side-bar menu
// instantiates them in its own context.
ApplicationWindow {
    id: host

    required property bool dark
    required property SideBarMenuModel menu
    required property RecordingDisruptionBanners banners
    required property SessionRecordingState recording
    required property SyncProgressIndicator sync
    required property DownloadProgressPillsPresenter pills
    required property FeatureGate statsGate
    required property DebugUnlockController debugUnlock
    required property LiveFlag live
    required property bool german

    width: 1100
    height: 640
    visible: true
    color: host.Theme.current.background

    Theme.current: AppTheme {
        dark: host.dark
    }

    Component {
        id: scenePanel
        MenuScaffold {
            title: host.german ? "Szenen" : "Scenes"
            Column {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Repeater {
                    model: 4
                    delegate: Rectangle {
                        required property int index
                        width: parent.width
                        height: 44
                        radius: 6
                        color: host.Theme.current.surfaceVariant
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 12
                            text: (host.german ? "Szene " : "Scene ") + (parent.index + 1)
                            color: host.Theme.current.onSurface
                        }
                    }
                }
            }
        }
    }
    Component {
        id: railPanel
        Column {
            topPadding: 12
            spacing: 14
            Repeater {
                model: ["scene", "media"]
                delegate: Rectangle {
                    id: railButton
                    required property string modelData
                    x: 9
                    width: 32
                    height: 32
                    radius: 8
                    objectName: "gallery.rail." + railButton.modelData
                    color: host.menu.controller.currentId === railButton.modelData ? host.Theme.current.primary : host.Theme.current.surfaceVariant
                    MouseArea {
                        anchors.fill: parent
                        onClicked: host.menu.controller.toggle(railButton.modelData)
                    }
                }
            }
        }
    }
    Component {
        id: mediaPanel
        MenuScaffold {
            title: host.german ? "Medien" : "Media"
        }
    }

    SideBarMenu {
        anchors.fill: parent
        menu: host.menu
        panels: ({ "rail": railPanel, "scene": scenePanel, "media": mediaPanel })

        VignetteBackground {
            anchors.fill: parent

            LiveBanner {
                live: host.live
            }
            RecordingBanner {
                recording: host.recording
            }
            SessionRecordingIndicator {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 90
                recording: host.recording
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(parent.width - 80, 520)
                spacing: 18

                RowLayout {
                    spacing: 10
                    DebugUnlockDetector {
                        controller: host.debugUnlock
                        Rectangle {
                            width: 25
                            height: 25
                            radius: 6
                            color: host.Theme.current.primary
                        }
                    }
                    Label {
                        text: "Zavro"
                        font.pixelSize: 18
                        font.bold: true
                        color: host.Theme.current.onSurface
                    }
                    Item { Layout.fillWidth: true }
                    HeaderSyncIndicator {
                        sync: host.sync
                    }
                    RecordingSign {
                    }
                }
                DisruptionBannerStack {
                    Layout.fillWidth: true
                    banners: host.banners
                }
                SyncBootstrapProgressView {
                    Layout.fillWidth: true
                    sync: host.sync
                }
                DownloadProgressPills {
                    Layout.fillWidth: true
                    pills: host.pills
                }
                FeatureGuard {
                    objectName: "gallery.stats_guard"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 24
                    gate: host.statsGate
                    child: Label {
                        objectName: "gallery.stats"
                        text: host.german ? "Statistik" : "Statistics"
                        color: host.Theme.current.onSurface
                    }
                }
                Rectangle {
                    Layout.preferredWidth: 260
                    Layout.preferredHeight: menuColumn.implicitHeight + 16
                    radius: 10
                    color: host.Theme.current.surface
                    border.color: host.Theme.current.outline
                    ColumnLayout {
                        id: menuColumn
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 2
                        AppMenuHeader {
                            Layout.fillWidth: true
                            Layout.margins: 6
                            title: "Anna Beispiel"
                            subtitle: "FC Nord"
                        }
                        AppMenuDivider {
                            Layout.fillWidth: true
                        }
                        AppMenuItem {
                            Layout.fillWidth: true
                            glyph: "⚙"
                            label: "FC Nord U17"
                            subtitle: "Mannschaft"
                            selected: true
                        }
                        AppMenuItem {
                            Layout.fillWidth: true
                            glyph: "★"
                            label: "FC Nord U19"
                        }
                    }
                }
            }
        }
    }
}
