#pragma once

// A combo box with an entry is one stop of Tab: the toolkit also stops on its drop-down arrow,
// which doubles the keys of a form of lists; Alt+Down in the entry opens the list all the same.

class wxComboBox;

namespace tavelon::platform {

void takeArrowOutOfTabOrder(wxComboBox& combo);

} // namespace tavelon::platform
