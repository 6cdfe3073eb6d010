#pragma once

// The prompter the main program installs: information, warnings, errors and yes/no questions
// in the framework's message box; questions with other buttons, and the input boxes, in the
// toolkit's.

#include "platform/wx/wx_prompter.h"

namespace tavelon::kestrel {

class TASMessageBoxPrompter : public platform::Prompter {
public:
    void message(platform::MessageKind kind, const std::string& caption,
                 const std::string& text) override;
    platform::Answer question(platform::MessageKind kind, const std::string& caption,
                              const std::string& text, unsigned buttons,
                              platform::Answer defaultAnswer) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
        return other_.askText(caption, prompt, initial);
    }
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>& choices,
                                         std::optional<std::size_t> initial) override {
        return other_.askChoice(caption, prompt, choices, initial);
    }
    std::optional<platform::FontChoice> askFont(const std::string& caption,
                                                const platform::FontChoice& current) override {
        return other_.askFont(caption, current);
    }

private:
    platform::WxPrompter other_;
};

} // namespace tavelon::kestrel
