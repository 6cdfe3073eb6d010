#pragma once

// Text input for the data grid's actions, answered from a script and written down.

#include "Kestrel/KestrelSqlGui/dbgridmodel.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::test {

class ScriptedInput : public tavelon::kestrel::ITextInput {
public:
    struct Asked {
        std::string caption;
        std::string prompt;
        std::string shown;
    };

    // Each answer in turn; none is a cancel, as is running out of answers.
    void script(std::vector<std::optional<std::string>> answers) {
        answers_.assign(answers.begin(), answers.end());
    }

    bool inputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override {
        asked.push_back({caption, prompt, value});
        if (answers_.empty())
            return false;
        const std::optional<std::string> answer = answers_.front();
        answers_.pop_front();
        if (!answer)
            return false;
        value = *answer;
        return true;
    }

    std::vector<std::string> prompts() const {
        std::vector<std::string> out;
        for (const Asked& a : asked)
            out.push_back(a.prompt);
        return out;
    }

    std::vector<Asked> asked;

private:
    std::deque<std::optional<std::string>> answers_;
};

} // namespace tavelon::test
