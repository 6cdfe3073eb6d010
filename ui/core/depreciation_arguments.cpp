/*
 * Checks one asset's depreciation settings, passed as text with one setting per line, and answers
 * with the first rule they break. The text is cut into views, the lines are read by position, and
 * the tests run in a fixed order: symbol length, rate and degressive base, coefficient, then cost
 * limit. Base, coefficient and limit start at zero, so a missing or empty line counts as not
 * given. Settings of any category but the two named ones pass unchecked. The C function at the end
 * copies the answer into the caller's buffer.
 */
#include "ui/core/depreciation_arguments.h"

#include "platform/prompter.h"
#include "platform/schema_names.h"
#include "platform/sql_text.h"
#include "ui/tavelon_ui.h"

#include <cstring>
#include <optional>
#include <vector>

namespace tavelon::ui {

namespace {

// The views point into the caller's text and are valid only as long as it is. Empty lines keep
// their place, since settings are found by position: "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty())
        return lines;
    for (;;) {
        auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The whole line as a number, "." or "," as separator; "nan" and the like are not numbers.
std::optional<double> parseNumber(std::string_view line) {
    return platform::readNumber(line);
}

} // namespace

std::string checkDepreciationArguments(std::string_view args) {
    using namespace tavelon::schema;
    const std::vector<std::string_view> lines = splitLines(args);
    // Counts from 1; a line past the end reads as empty.
    auto line = [&](std::size_t n) {
        return n <= lines.size() ? lines[n - 1] : std::string_view();
    };
    const std::string_view category = line(1);
    const std::string_view symbol = line(2);
    const std::string_view method = line(3);
    const bool degressive = method == methodDegressive || method == methodDegressive30;

    if (category != catTavelon && category != catIntangible)
        return {};
    if (lines.size() >= 2 && platform::characterCount(symbol) < 3)
        return "GUS ma za mało znaków";
    if (method == methodNone)
        return {};

    double base = 0;
    if (method == methodOneOff) {
        if (lines.size() >= 6 && !line(6).empty())
            return "Nie może być podstawy degresywnej w tej metodzie";
    } else if (method != methodFixedAmount && lines.size() >= 4) {
        std::optional<double> rate = parseNumber(line(4));
        if (!rate) {
            platform::Prompter::current().message(platform::MessageKind::Information, "Message",
                                                  std::string(method));
            return "Błędna stawka";
        }
        // Both ends are allowed: 0.01 and 99 pass, 0 and 99.5 do not.
        if (*rate < 0.01 || *rate > 99)
            return "Błąd stawki";
        if (lines.size() >= 6 && !line(6).empty()) {
            std::optional<double> parsed = parseNumber(line(6));
            if (!parsed)
                return "Nieprawidlowa liczba w polu podstawa degresywna";
            base = *parsed;
        }
    }

    if (degressive && base <= 0)
        return "Brak podstawy degresywnej";
    if (!degressive && base > 0)
        return "Tylko metodzie degresywnrej jest podstawa degresywna";

    double coefficient = 0;
    if (lines.size() >= 7 && !line(7).empty()) {
        std::optional<double> parsed = parseNumber(line(7));
        if (!parsed)
            return "Nieprawidlowy współczynnik degresywny";
        coefficient = *parsed;
    }
    // A coefficient left out is still 0 and so fails the lower bound; 1 and 3 themselves pass.
    if (degressive && (coefficient < 1 || coefficient > 3))
        return "Błędny współczynnik degresywny";
    // Symbol characters compare as signed 8-bit codes: a non-ASCII first byte is never above "2".
    if (degressive && (symbol.empty() || static_cast<signed char>(symbol[0]) <= '2'))
        return "Nie możne być m. degresywnej w tej grupie GUS";
    if (degressive && category == catIntangible)
        return "Nie możne być m. degresywnej w wart.niemat. i prawnych";

    double limit = 0;
    if (lines.size() >= 8 && !line(8).empty()) {
        std::optional<double> parsed = parseNumber(line(8));
        if (!parsed)
            return "Nieprawidlowy limit kosztów";
        limit = *parsed;
    }
    if (method != methodLinear && limit > 0)
        return "Limit kosztów tylko w metodzie liniowej";
    if (category == catIntangible) {
        if (method != methodLinear)
            return "Wartości niem.i praw. muszą mieć metodę liniową";
        if (limit > 0)
            return "Wart.niemat. i prawne nie mają limitów";
    }
    // The first character of the symbol is its group: with a limit, "741" passes and "803" is
    // refused.
    if (category == catTavelon && limit > 0 && (symbol.empty() || symbol[0] != '7'))
        return "Limit tylko w grupie 7";
    return {};
}

} // namespace tavelon::ui

extern "C" void deprec_args_test(char* message, const char* args) {
    if (!message)
        return;
    message[0] = '\0';
    std::string result = tavelon::ui::checkDepreciationArguments(args ? args : "");
    // Every message fits the documented buffer; never write past it.
    std::size_t n = std::min(result.size(), static_cast<std::size_t>(deprecArgsMessageSize - 1));
    // With a size of 64 at most 63 bytes are copied, which leaves index 63 for the terminating
    // zero.
    std::memcpy(message, result.data(), n);
    message[n] = '\0';
}
