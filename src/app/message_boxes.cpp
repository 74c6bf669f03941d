#include "app/message_boxes.h"

#include "qt/win1252.h"

#include <QMessageBox>

namespace nivor {

namespace {

QString& Title() {
    static QString title = QStringLiteral("Nivor");
    return title;
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

const QString& ApplicationTitle() {
    return Title();
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

void MessageBoxes::ShowMessage(const std::string& text) {
    ShowBox(parent_, QMessageBox::NoIcon, FromWin1252(text));
}

void MessageBoxes::ShowError(const std::string& text) {
    ShowBox(parent_, QMessageBox::Critical, FromWin1252(ErrorBoxText(text)));
}

} // namespace nivor
