#pragma once

#include "platform/prompter.h"

namespace tavelon::platform {

// Message boxes on the active window of the program.
class WxPrompter : public Prompter {
public:
    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;
};

} // namespace tavelon::platform
