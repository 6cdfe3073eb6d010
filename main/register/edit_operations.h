#pragma once

// The family of the thirteen operations that change an existing item, in one table: what the
// edit dialog's index selects, each operation's caption, the operation type and status it
// records, the types whose last operation it corrects, the states that refuse it, what becomes
// of its document and what it tells the user on success. EditUpdater runs every one of them
// from its row.

#include <array>
#include <string_view>
#include <vector>

namespace tavelon::assets {

// What an operation does with "Typ Dokumentu" and "Nr Dokumentu" outside correction mode.
enum class DocumentRule {
    Assigned,            // its own document for the item's category
    AssignedWhenChanged, // a document only when a watched column changed, else cleared
    Cleared,             // written empty
    Kept,                // not written
};

struct EditOperationKind {
    int index;
    std::string_view className;
    std::string_view caption;
    // "" when the operation writes no type (or, for the value change, chooses one per run).
    std::string_view operationType;
    // The "Status" the item gets; "" when the operation leaves it as it is.
    std::string_view status;
    // The values of "Typ Operacji" whose last operation this class corrects.
    std::vector<std::string_view> corrects;
    int mask;
    // Checked also in correction mode (the confirmation and the marking as error, which never
    // correct).
    bool alwaysChecks;
    DocumentRule document;
    std::string_view successMessage;
};

// The thirteen, by index of the edit dialog (0 to 12).
const std::array<EditOperationKind, 13>& editOperationFamily();
// By class name; raises kestrel::Exception for a name that is none of them.
const EditOperationKind& editOperation(std::string_view className);
// The class that corrects the last operation of that type; null when none does.
const EditOperationKind* correctingOperation(std::string_view operationType);

} // namespace tavelon::assets
