pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// The box button of the home and team app bars: the box link at a glance, with a badge for
// what the user may do next and the "rec" sign while the box records. A tap leads on by the
// status; the unknown, not-found and refuses-sync states disable it.
ToolButton {
    id: root

    required property ZavroBoxBloc bloc

    /// The tap of an enabled button, by the status: a `ZavroBoxBloc.StatusAction`.
    signal activated(int action)

    objectName: "box.status_button"
    implicitWidth: 44
    implicitHeight: 44
    enabled: root.actionNow !== ZavroBoxBloc.NoAction
    hoverEnabled: true

    readonly property int actionNow: {
        root.bloc.status;
        root.bloc.isAdmin;
        root.bloc.foreignBox;
        return root.bloc.statusAction();
    }
    readonly property bool linked: root.bloc.status === ZavroBoxBloc.Connected
                                   || root.bloc.status === ZavroBoxBloc.NeedsAuth
                                   || root.bloc.status === ZavroBoxBloc.NeedsSetup
    readonly property string badge: {
        switch (root.bloc.status) {
        case ZavroBoxBloc.Connected: return root.bloc.isAdmin ? "" : "lock";
        case ZavroBoxBloc.NeedsAuth: return "lock";
        case ZavroBoxBloc.NeedsSetup: return "settings";
        case ZavroBoxBloc.Incompatible: return "sync_problem";
        default: return "";
        }
    }
    readonly property string tooltipText: {
        switch (root.bloc.status) {
        case ZavroBoxBloc.Connected:
            return root.bloc.isAdmin ? qsTr("Recorder connected")
                                     : qsTr("Recorder connected — sign in as box admin");
        case ZavroBoxBloc.NeedsAuth: return qsTr("Pro recorder – sign in");
        case ZavroBoxBloc.NeedsSetup: return qsTr("New Zavro box found — set up");
        case ZavroBoxBloc.Incompatible:
            return root.bloc.foreignBox
                    ? qsTr("Another club's Zavro Box — no sync, searching for your box")
                    : qsTr("Zavro Box needs an update — sync paused, searching for another box");
        case ZavroBoxBloc.NotFound: return qsTr("No recorder on the network");
        default: return qsTr("Searching for recorder…");
        }
    }

    ToolTip.visible: root.hovered
    ToolTip.delay: 400
    ToolTip.text: root.tooltipText
    Accessible.name: root.tooltipText

    onClicked: if (root.actionNow !== ZavroBoxBloc.NoAction) root.activated(root.actionNow)

    contentItem: Item {
        implicitWidth: 28
        implicitHeight: 28

        BoxGlyph {
            objectName: "box.status_button.icon." + kind
            anchors.centerIn: parent
            width: 24
            height: 24
            kind: root.linked ? "work" : "work_off"
            color: root.enabled ? root.Theme.current.onSurface : root.Theme.current.mutedIcon
        }
        Rectangle {
            objectName: "box.status_button.badge." + root.badge
            visible: root.badge !== ""
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: -4
            anchors.bottomMargin: -4
            width: 15
            height: 15
            radius: 7.5
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            border.width: 0.5

            BoxGlyph {
                anchors.centerIn: parent
                width: 11
                height: 11
                kind: root.badge
                color: root.badge === "sync_problem" ? root.Theme.current.error : root.Theme.current.onSurface
            }
        }
        RecordingSign {
            objectName: "box.status_button.recording_sign"
            visible: root.bloc.isRecording
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: -8
            anchors.bottomMargin: -6
        }
    }
}
