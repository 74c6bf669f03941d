#include "platform/user_messages.h"

namespace nivor {

std::string ErrorBoxText(const std::string& message) {
    // Bytes compare as unsigned, so a message ending in a Windows-1252 letter
    // such as 0xE6 gets its full stop too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

} // namespace nivor
