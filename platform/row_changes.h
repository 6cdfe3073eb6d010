#pragma once

// What another user changed in a row while this user's form was open, said in one message that
// keeps the user's work: each changed column with its value before and after, and where the
// user changed the same column, the value of theirs that stays.

#include <optional>
#include <string>
#include <vector>

namespace tavelon::platform {

struct ColumnChange {
    std::string column;
    // The stored texts as the server gives them; none for null.
    std::optional<std::string> before;
    std::optional<std::string> after;
    // Stored numbers are shown with a decimal comma and grouped digits.
    bool number = false;
    // The user's own value of the column, kept over the other user's, as the form shows it.
    std::optional<std::string> yours;
};

// A stored value as the message shows it: dates yyyy-mm-dd as dd.mm.yyyy, numbers in their
// Polish form, an empty or null value as "(puste)".
std::string storedValueText(const std::optional<std::string>& stored, bool number);

// The headline, the changes one a line (at most listedItems of them, the rest counted), and
// what the form does now: it shows the other user's values with the user's own changes, and
// OK writes them over the new version.
std::string changedMeanwhileText(const std::string& headline,
                                 const std::vector<ColumnChange>& changes);

} // namespace tavelon::platform
