#pragma once

#include <string>

namespace nivor {

// How core code talks to the user. The program implements it with message
// boxes (or standard error without a display); tests record the calls.
class UserMessages {
public:
    virtual ~UserMessages() = default;

    // A plain message with an OK button: an expected outcome that the command
    // reports and then goes on or ends (an engine's non-zero exit code).
    virtual void ShowMessage(const std::string& text) = 0;

    // The error box that ends a command. `text` is the error's message as
    // raised; ErrorBoxText gives what the box shows.
    virtual void ShowError(const std::string& text) = 0;
};

// The text of the error box: the message with a full stop added when its last
// character comes after "." in character order (so ")" or "." get none).
std::string ErrorBoxText(const std::string& message);

} // namespace nivor
