import QtQuick
import QtQuick.Controls

// The App's label for any text that is not a fixed text of its own: names, titles, tags,
// comments and error details from the cloud, a box, another club's share or the user. The text
// shows as it stands: a Label reads anything that looks like markup as styled text, which lets
// a title draw pictures fetched from any address and dress itself as anything.
Label {
    textFormat: Text.PlainText
}
