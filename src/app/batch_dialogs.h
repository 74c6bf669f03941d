#pragma once

#include <QString>

class QWidget;

namespace nivor {

class SettingsFile;

// Where the batch command gets its two file names. The program asks with the
// platform's file dialogs; tests stand in their own answers.
class BatchFileChooser {
public:
    virtual ~BatchFileChooser() = default;

    // Each returns the chosen file's full name, or an empty string when the
    // user cancelled. `folder` is where the dialog starts.
    virtual QString ChooseInput(QWidget* parent, const QString& folder) = 0;
    virtual QString ChooseOutput(QWidget* parent, const QString& folder) = 0;
};

// The file dialogs: "Batch input" opens an existing file, "Batch output"
// names a file to write and asks before it replaces an existing one. Both
// offer "CSV files (*.csv)" and "All files (*)".
class FileDialogChooser : public BatchFileChooser {
public:
    QString ChooseInput(QWidget* parent, const QString& folder) override;
    QString ChooseOutput(QWidget* parent, const QString& folder) override;
};

// Asks for the input, then (unless that was cancelled) the output. Each
// dialog starts in the folder last chosen from for it, as the settings file
// keeps it (else the current folder), and a chosen file's folder is stored
// there. Returns false when either is cancelled. A failed settings write
// raises Error, before anything is converted.
bool AskBatchFileNames(QWidget* parent, BatchFileChooser& chooser, const SettingsFile& settings,
                       QString& inputName, QString& outputName);

} // namespace nivor
