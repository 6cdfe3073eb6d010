#pragma once

#include "platform/prompter.h"

namespace tavelon::platform {

// Message boxes and the toolkit's input boxes (text, a choice from a list, a font) on the
// active window of the program, each written into the debug log with its answer.
class WxPrompter : public Prompter {
public:
    void message(MessageKind kind, const std::string& caption, const std::string& text) override;
    Answer question(MessageKind kind, const std::string& caption, const std::string& text,
                    unsigned buttons, Answer defaultAnswer) override;
    std::optional<std::string> askText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override;
    std::optional<std::size_t> askChoice(const std::string& caption, const std::string& prompt,
                                         const std::vector<std::string>& choices,
                                         std::optional<std::size_t> initial) override;
    std::optional<FontChoice> askFont(const std::string& caption,
                                      const FontChoice& current) override;
};

} // namespace tavelon::platform
