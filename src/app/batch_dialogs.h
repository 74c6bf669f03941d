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
    // user cancelled. `folder` is where the input dialog starts; `proposed`
    // the output's name offered first. `utf8` comes in as the encoding
    // offered first and goes out as the one chosen (false: Windows-1252).
    virtual QString ChooseInput(QWidget* parent, const QString& folder) = 0;
    virtual QString ChooseOutput(QWidget* parent, const QString& proposed, bool& utf8) = 0;
};

// The file dialogs: "Batch input" opens an existing file and offers "CSV
// files (*.csv)" and "All files (*)"; "Batch output" names a file to write,
// asks before it replaces an existing one, and offers the encoding as its
// file types: "CSV, Windows-1252 (*.csv)" and "CSV, UTF-8 (*.csv)".
class FileDialogChooser : public BatchFileChooser {
public:
    QString ChooseInput(QWidget* parent, const QString& folder) override;
    QString ChooseOutput(QWidget* parent, const QString& proposed, bool& utf8) override;
};

// The output offered for an input: NAME-thelemic.csv beside it.
QString ProposedOutputName(const QString& inputName);

// Asks for the input, then (unless that was cancelled) the output and its
// encoding. The input dialog starts in the folder last chosen from, as the
// settings file keeps it (else the current folder); the output dialog
// offers NAME-thelemic.csv beside the input, in Windows-1252. The chosen
// files' folders are stored. Returns false when either is cancelled. A
// failed settings write raises Error, before anything is converted.
bool AskBatchFileNames(QWidget* parent, BatchFileChooser& chooser, const SettingsFile& settings,
                       QString& inputName, QString& outputName, bool& utf8);

} // namespace nivor
