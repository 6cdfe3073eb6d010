#pragma once

// The type-ahead of a list row: typed characters gather into a prefix that selects the first
// entry whose label starts with it. A pause of a second starts a new prefix; backspace takes
// back the last character.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>

namespace tavelon::ui {

class TypeAhead {
public:
    // Milliseconds from any fixed point; the list row reads a steady clock.
    using Clock = std::function<long long()>;

    static constexpr long long pauseMilliseconds = 1000;
    static constexpr int backspace = 8;

    // What one key did.
    struct Outcome {
        // False: the key is not the type-ahead's and goes on to the control.
        bool consumed = false;
        // The entry to select, or -1 to leave the selection as it is.
        int selection = -1;
    };

    explicit TypeAhead(Clock clock);

    // character is the typed character (0 when the key has none). Labels are compared with
    // the prefix case-sensitively, in order.
    Outcome key(int character, const wxArrayString& labels);

    const wxString& prefix() const { return prefix_; }

private:
    void restart();

    Clock clock_;
    long long started_;
    wxString prefix_;
};

// Whether the character can stand in a label: no control character, Polish letters included.
bool typeAheadCharacter(int character);

} // namespace tavelon::ui
