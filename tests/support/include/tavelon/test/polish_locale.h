#pragma once

// Runs a case under the Polish locale (decimal comma, its own grouping) and puts the previous
// locale back afterwards: display forms must come out the same as under "C".

#include <clocale>
#include <locale>
#include <string>

namespace tavelon::test {

class PolishLocale {
public:
    PolishLocale() {
        const char* current = std::setlocale(LC_ALL, nullptr);
        saved_ = current ? current : "C";
        savedGlobal_ = std::locale();
        active_ = std::setlocale(LC_ALL, "pl_PL.UTF-8") != nullptr;
        if (active_)
            std::locale::global(std::locale("pl_PL.UTF-8"));
    }
    ~PolishLocale() {
        std::locale::global(savedGlobal_);
        std::setlocale(LC_ALL, saved_.c_str());
    }
    PolishLocale(const PolishLocale&) = delete;
    PolishLocale& operator=(const PolishLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string saved_;
    std::locale savedGlobal_;
    bool active_ = false;
};

} // namespace tavelon::test
