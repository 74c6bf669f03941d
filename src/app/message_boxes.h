#pragma once

#include "platform/user_messages.h"

#include <QString>

class QWidget;

namespace nivor {

// The application title: the caption of every message box and, through the
// main window's caption, the task-bar text. "Nivor" until the first
// calculation, then its civil date-and-time text.
const QString& ApplicationTitle();
void SetApplicationTitle(const QString& title);

// UserMessages shown as message boxes over `parent`, captioned with the
// application title: a plain box with an OK button for messages, a box with
// the stop icon for errors. Texts arrive as Windows-1252.
class MessageBoxes : public UserMessages {
public:
    explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}

    // The window the boxes show over.
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

private:
    QWidget* parent_;
};

} // namespace nivor
