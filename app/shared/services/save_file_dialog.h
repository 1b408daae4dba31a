#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// Asks the user where to save a file: the suggested name, answered with the chosen path or none
/// when the user cancels.
using SaveFileChooser = std::function<QCoro::Task<std::optional<std::string>>(std::string)>;

/// The platform's save dialog (Qt's file dialog, native where the platform has one), starting in
/// `folder` with the suggested name and offering the files `nameFilter` names (ZIP files unless
/// told), adding `suffix` to a name chosen without one. It needs the widget application the
/// desktop program runs; under any other application every answer is a cancel, with a warning.
/// The dialog is modal to the application and does not block the event loop. Main thread.
SaveFileChooser platformSaveFileChooser(std::string folder, std::string nameFilter = "ZIP (*.zip)",
                                        std::string suffix = "zip");

} // namespace zavro
