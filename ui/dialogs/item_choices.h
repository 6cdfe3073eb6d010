#pragma once

// What the two item choice dialogs offer: their titles, pictures and choices in index order, and
// how a finished run becomes the index the program receives.

#include <span>
#include <vector>

namespace tavelon::ui {

// One radio button: the group box it stands in, its label with its "&" mnemonic, and the help
// text shown under it (empty when none). Texts are UTF-8.
struct ItemChoice {
    const char* box;
    const char* label;
    const char* help;
};

struct ItemChoiceTexts {
    const char* title;
    const char* picture;
    // Radio labels in the bold variant of the font.
    bool boldLabels;
    std::span<const ItemChoice> choices;
};

// How a new item is acquired: indexes 0 to 3.
const ItemChoiceTexts& addItemChoices();
// Which operation applies to the current item: indexes 0 to 14, in three boxes.
const ItemChoiceTexts& editItemChoices();

// The index of the first selected choice when the run ended with OK; -1 after any other end
// and when nothing is selected.
int chosenIndex(int modalResult, const std::vector<bool>& selected);

} // namespace tavelon::ui
