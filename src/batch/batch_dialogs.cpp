#include "batch/batch_dialogs.h"

#include <QInputDialog>
#include <QLineEdit>

namespace nivor {

namespace {

constexpr int kMaxFileNameLength = 255;

bool AskFileName(QWidget* parent, const QString& caption, const QString& initial, QString& name) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(QStringLiteral("File name"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(initial);
    if (auto* edit = dialog.findChild<QLineEdit*>()) {
        edit->setMaxLength(kMaxFileNameLength);
        edit->selectAll();
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    name = dialog.textValue();
    return true;
}

} // namespace

bool AskBatchFileNames(QWidget* parent, QString& inputName, QString& outputName) {
    return AskFileName(parent, QStringLiteral("Input File"), QStringLiteral("input.txt"),
                       inputName) &&
           AskFileName(parent, QStringLiteral("Output File"), QStringLiteral("output.txt"),
                       outputName);
}

} // namespace nivor
