#pragma once

#include "platform/user_messages.h"

#include <string>
#include <vector>

namespace nivor::testing {

// Records what would have been shown to the user.
class RecordingMessages : public UserMessages {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

} // namespace nivor::testing
