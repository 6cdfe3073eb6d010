#pragma once

// The prompter the main program installs: information, warnings, errors and yes/no questions
// in the framework's message box; questions with other buttons in the toolkit's box.

#include "platform/wx/wx_prompter.h"

namespace tavelon::kestrel {

class TASMessageBoxPrompter : public platform::Prompter {
public:
    void message(platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override;
    platform::Answer question(platform::MessageKind kind, const std::string& caption,
                              const std::string& text, unsigned buttons,
                              platform::Answer defaultAnswer) override;

private:
    platform::WxPrompter other_;
};

} // namespace tavelon::kestrel
