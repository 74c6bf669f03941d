#include "app/batch_dialogs.h"

#include "options/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace nivor {

namespace {

const char* const kFilter = "CSV files (*.csv);;All files (*)";

// Folder names are kept in the settings file as the file system's bytes.
QString StoredFolder(const SettingsFile& settings, bool output) {
    const QString folder =
        QFile::decodeName(QByteArray::fromStdString(settings.LoadBatchFolder(output)));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

void StoreFolder(const SettingsFile& settings, bool output, const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (folder != QFile::decodeName(QByteArray::fromStdString(settings.LoadBatchFolder(output))))
        settings.SaveBatchFolder(output, QFile::encodeName(folder).toStdString());
}

} // namespace

QString FileDialogChooser::ChooseInput(QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Batch input"), folder,
                                        QString::fromLatin1(kFilter));
}

QString FileDialogChooser::ChooseOutput(QWidget* parent, const QString& folder) {
    // The save dialog asks before it replaces an existing file.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Batch output"), folder,
                                        QString::fromLatin1(kFilter));
}

bool AskBatchFileNames(QWidget* parent, BatchFileChooser& chooser, const SettingsFile& settings,
                       QString& inputName, QString& outputName) {
    const QString input = chooser.ChooseInput(parent, StoredFolder(settings, false));
    if (input.isEmpty())
        return false;
    const QString output = chooser.ChooseOutput(parent, StoredFolder(settings, true));
    if (output.isEmpty())
        return false;
    StoreFolder(settings, false, input);
    StoreFolder(settings, true, output);
    inputName = input;
    outputName = output;
    return true;
}

} // namespace nivor
