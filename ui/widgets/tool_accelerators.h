#pragma once

// The Alt keys of a tool bar's buttons: one per button whose label marks a mnemonic, in force
// while the button is enabled.

#include <map>
#include <string_view>
#include <vector>

namespace tavelon::ui {

struct AltKey {
    int keyCode = 0; // the mnemonic in upper case
    int command = 0; // the button's id
    bool operator==(const AltKey&) const = default;
};

class ToolAccelerators {
public:
    // Gives the button the Alt key its label marks, enabled; false when it marks none.
    bool addButton(int id, std::string_view label); // label in UTF-8
    // false when the button has no Alt key.
    bool setEnabled(int id, bool enabled);
    // The keys of the enabled buttons in ascending order of id.
    std::vector<AltKey> table() const;

private:
    struct Entry {
        int keyCode = 0;
        bool enabled = true;
    };
    std::map<int, Entry> entries_;
};

} // namespace tavelon::ui
