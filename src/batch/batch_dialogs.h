#pragma once

#include <QString>

class QWidget;

namespace nivor {

// The batch command's two modal text-entry dialogs: "Input File" with the
// initial text "input.txt", then (if that one was confirmed) "Output File"
// with "output.txt", each with the prompt "File name", at most 255 characters,
// the whole text selected, OK as the default button and Cancel. Returns false
// when either dialog is cancelled; the names are given as typed.
bool AskBatchFileNames(QWidget* parent, QString& inputName, QString& outputName);

} // namespace nivor
