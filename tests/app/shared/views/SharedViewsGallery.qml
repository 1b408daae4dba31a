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
    color: host.theme.background

    readonly property AppTheme theme: AppTheme {
        dark: host.dark
    }

    Component {
        id: scenePanel
        MenuScaffold {
            title: host.german ? "Szenen" : "Scenes"
            theme: host.theme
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
                        color: host.theme.surfaceVariant
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 12
                            text: (host.german ? "Szene " : "Scene ") + (parent.index + 1)
                            color: host.theme.onSurface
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
                    color: host.menu.controller.currentId === railButton.modelData ? host.theme.primary : host.theme.surfaceVariant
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
            theme: host.theme
        }
    }

    SideBarMenu {
        anchors.fill: parent
        menu: host.menu
        theme: host.theme
        panels: ({ "rail": railPanel, "scene": scenePanel, "media": mediaPanel })

        VignetteBackground {
            anchors.fill: parent
            theme: host.theme

            LiveBanner {
                theme: host.theme
                live: host.live
            }
            RecordingBanner {
                theme: host.theme
                recording: host.recording
            }
            SessionRecordingIndicator {
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 90
                theme: host.theme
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
                            color: host.theme.primary
                        }
                    }
                    Label {
                        text: "Zavro"
                        font.pixelSize: 18
                        font.bold: true
                        color: host.theme.onSurface
                    }
                    Item { Layout.fillWidth: true }
                    HeaderSyncIndicator {
                        theme: host.theme
                        sync: host.sync
                    }
                    RecordingSign {
                        theme: host.theme
                    }
                }
                DisruptionBannerStack {
                    Layout.fillWidth: true
                    theme: host.theme
                    banners: host.banners
                }
                SyncBootstrapProgressView {
                    Layout.fillWidth: true
                    theme: host.theme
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
                        color: host.theme.onSurface
                    }
                }
                Rectangle {
                    Layout.preferredWidth: 260
                    Layout.preferredHeight: menuColumn.implicitHeight + 16
                    radius: 10
                    color: host.theme.surface
                    border.color: host.theme.outline
                    ColumnLayout {
                        id: menuColumn
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 2
                        AppMenuHeader {
                            Layout.fillWidth: true
                            Layout.margins: 6
                            theme: host.theme
                            title: "Anna Beispiel"
                            subtitle: "FC Nord"
                        }
                        AppMenuDivider {
                            Layout.fillWidth: true
                            theme: host.theme
                        }
                        AppMenuItem {
                            Layout.fillWidth: true
                            theme: host.theme
                            glyph: "⚙"
                            label: "FC Nord U17"
                            subtitle: "Mannschaft"
                            selected: true
                        }
                        AppMenuItem {
                            Layout.fillWidth: true
                            theme: host.theme
                            glyph: "★"
                            label: "FC Nord U19"
                        }
                    }
                }
            }
        }
    }
}
