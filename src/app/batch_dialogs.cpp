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

QString FileDialogChooser::ChooseOutput(QWidget* parent, const QString& proposed, bool& utf8) {
    const QString win1252 = QStringLiteral("CSV, Windows-1252 (*.csv)");
    const QString utf8Type = QStringLiteral("CSV, UTF-8 (*.csv)");
    QString chosenType = utf8 ? utf8Type : win1252;
    // The save dialog asks before it replaces an existing file.
    const QString name =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Batch output"), proposed,
                                     win1252 + QStringLiteral(";;") + utf8Type, &chosenType);
    utf8 = chosenType == utf8Type;
    return name;
}

QString ProposedOutputName(const QString& inputName) {
    const QFileInfo input(inputName);
    return input.absoluteDir().filePath(input.completeBaseName() + QStringLiteral("-thelemic.csv"));
}

bool AskBatchFileNames(QWidget* parent, BatchFileChooser& chooser, const SettingsFile& settings,
                       QString& inputName, QString& outputName, bool& utf8) {
    const QString input = chooser.ChooseInput(parent, StoredFolder(settings, false));
    if (input.isEmpty())
        return false;
    utf8 = false;
    const QString output = chooser.ChooseOutput(parent, ProposedOutputName(input), utf8);
    if (output.isEmpty())
        return false;
    StoreFolder(settings, false, input);
    StoreFolder(settings, true, output);
    inputName = input;
    outputName = output;
    return true;
}

} // namespace nivor
