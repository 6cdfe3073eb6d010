/*
 * Builds the Polish message about a row that someone else changed. changedMeanwhileText takes the
 * changes in the order given and passes each stored value, before and after, through
 * storedValueText, which picks the form by null, number or date shape. No state is kept between
 * calls.
 */
#include "platform/row_changes.h"

#include "platform/listed_items.h"
#include "platform/polish_number.h"

#include <cctype>

namespace tavelon::platform {

namespace {

// A range running past the end gives false, so callers may ask before checking the length.
bool digits(const std::string& text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

std::string quoted(const std::string& text) {
    return "„" + text + "”";
}

} // namespace

std::string storedValueText(const std::optional<std::string>& stored, bool number) {
    if (!stored || stored->empty())
        return "(puste)";
    const std::string& text = *stored;
    if (number)
        return polishDisplayNumber(text);
    // A date (or the date of a stamp at midnight) in the form users read.
    if (digits(text, 0, 4) && text.size() >= 10 && text[4] == '-' && digits(text, 5, 2) &&
        text[7] == '-' && digits(text, 8, 2)) {
        // At least ten characters are certain here. "2024-03-05 00:00:00" leaves " 00:00:00" and
        // becomes "05.03.2024"; "2024-03-05 14:30:00" falls through unchanged, keeping its time.
        const std::string rest = text.substr(10);
        if (rest.empty() || rest == " 00:00:00" || rest == " 00:00:00.000")
            return text.substr(8, 2) + "." + text.substr(5, 2) + "." + text.substr(0, 4);
    }
    return text;
}

std::string changedMeanwhileText(const std::string& headline,
                                 const std::vector<ColumnChange>& changes) {
    std::string text = headline;
    if (!changes.empty()) {
        text += "\n\nZmiany innego użytkownika:";
        const std::size_t shown = listedItems(changes.size());
        for (std::size_t i = 0; i < shown; ++i) {
            const ColumnChange& change = changes[i];
            // The user's own value skips storedValueText, being form text already; only an empty
            // one is replaced.
            text += "\n" + change.column + ": " +
                    quoted(storedValueText(change.before, change.number)) + " → " +
                    quoted(storedValueText(change.after, change.number));
            if (change.yours)
                text += " (zostaje Twoja wartość " +
                        quoted(change.yours->empty() ? "(puste)" : *change.yours) + ")";
        }
        // The number counts all changed columns, those listed above included.
        if (shown < changes.size())
            text += "\n… (wszystkich zmienionych pól: " + std::to_string(changes.size()) + ")";
    }
    text += "\n\nFormularz pokazuje teraz dane zapisane przez niego razem z tym, co zmieniłeś. "
            "Sprawdź je i naciśnij OK, aby zapisać zmianę, albo Anuluj.";
    return text;
}

} // namespace tavelon::platform
