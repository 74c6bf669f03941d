#pragma once

#include "platform/user_messages.h"

#include <string>

namespace nivor {

// UserMessages on standard error for a program without a display: one line
// each, "nivor: " and the text as its box would show it, converted from
// Windows-1252 to the locale's encoding. Remembers whether an error was told.
class StandardErrorMessages : public UserMessages {
public:
    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;

    bool ErrorShown() const { return errorShown_; }

private:
    bool errorShown_ = false;
};

} // namespace nivor
