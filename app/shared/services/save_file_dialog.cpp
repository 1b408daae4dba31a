#include "app/shared/services/save_file_dialog.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroSignal>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <memory>

namespace zavro {

namespace {

const ZavroLogger &saveFileDialogLogger()
{
    static const ZavroLogger log("SaveFileDialog");
    return log;
}

QCoro::Task<std::optional<std::string>> chooseSaveFile(std::string folder, std::string nameFilter,
                                                       std::string suffix, std::string suggested)
{
    // A widget needs the widget application; the tests' and the mirror's plain GUI applications
    // have none, and creating one there aborts the process.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        saveFileDialogLogger().warning("No save dialog without the desktop application");
        co_return std::nullopt;
    }
    QPointer<QFileDialog> dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QString::fromStdString(nameFilter));
    dialog->setDefaultSuffix(QString::fromStdString(suffix));
    dialog->setDirectory(QString::fromStdString(folder));
    dialog->selectFile(QString::fromStdString(suggested));
    dialog->setWindowModality(Qt::ApplicationModal);
    // open() returns at once; the result comes with `finished`, so the loop never nests.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QFileDialog::finished);
    if (!dialog || result != QDialog::Accepted)
        co_return std::nullopt;
    const auto chosen = dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        co_return std::nullopt;
    co_return QDir::toNativeSeparators(chosen.front()).toStdString();
}

} // namespace

SaveFileChooser platformSaveFileChooser(std::string folder, std::string nameFilter,
                                        std::string suffix)
{
    return [folder, nameFilter, suffix](std::string suggested) {
        return chooseSaveFile(folder, nameFilter, suffix, std::move(suggested));
    };
}

} // namespace zavro
