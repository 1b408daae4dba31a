import QtQuick
import QtQuick.Controls
import Zavro.Workspace

// One scene button of the session's seek bar: a white line icon, dimmed while disabled.
Item {
    id: root

    /// A `SceneContainerKinds.SeekBarGlyph`.
    required property int glyph
    property bool active: true
    // Handed in by the seek bar; the button does not need it.
    property var model

    signal pressed

    implicitWidth: 36
    implicitHeight: 32
    opacity: root.active ? 1 : 0.38
    Accessible.role: Accessible.Button
    Accessible.name: root.objectName

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "white"
        opacity: area.pressed ? 0.24 : (area.containsMouse && root.active ? 0.12 : 0)
    }
    Canvas {
        id: icon
        anchors.centerIn: parent
        width: 22
        height: 22
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.scale(width / 24, height / 24);
            ctx.strokeStyle = "white";
            ctx.fillStyle = "white";
            ctx.lineWidth = 2;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            ctx.beginPath();
            switch (root.glyph) {
            case SceneContainerKinds.AddSceneGlyph:
                // A clapperboard with a plus.
                ctx.rect(3, 9, 18, 11);
                ctx.moveTo(3, 9); ctx.lineTo(5, 4); ctx.lineTo(21, 4); ctx.lineTo(21, 9);
                ctx.moveTo(9, 4); ctx.lineTo(7.5, 9);
                ctx.moveTo(15, 4); ctx.lineTo(13.5, 9);
                ctx.moveTo(12, 11.5); ctx.lineTo(12, 17.5);
                ctx.moveTo(9, 14.5); ctx.lineTo(15, 14.5);
                break;
            case SceneContainerKinds.ConfirmGlyph:
                ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
                ctx.moveTo(7.5, 12.5); ctx.lineTo(10.5, 15.5); ctx.lineTo(16.5, 9);
                break;
            case SceneContainerKinds.CancelGlyph:
                ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
                ctx.moveTo(9, 9); ctx.lineTo(15, 15);
                ctx.moveTo(15, 9); ctx.lineTo(9, 15);
                break;
            case SceneContainerKinds.SetStartGlyph:
                // A bar at the left and an arrow running into it.
                ctx.moveTo(5, 4); ctx.lineTo(5, 20);
                ctx.moveTo(20, 12); ctx.lineTo(9, 12);
                ctx.moveTo(13, 8); ctx.lineTo(9, 12); ctx.lineTo(13, 16);
                break;
            case SceneContainerKinds.SetEndGlyph:
                ctx.moveTo(19, 4); ctx.lineTo(19, 20);
                ctx.moveTo(4, 12); ctx.lineTo(15, 12);
                ctx.moveTo(11, 8); ctx.lineTo(15, 12); ctx.lineTo(11, 16);
                break;
            }
            ctx.stroke();
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: root.active
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.pressed()
    }
}
