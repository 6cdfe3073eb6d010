#pragma once

// The class library's modal results and message-box buttons.

#include <initializer_list>

namespace tavelon::kestrel {

// The modal results a button gives its form; 0 leaves the form open.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
};

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
};

class TMsgDlgButtons {
public:
    TMsgDlgButtons() = default;
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn button : buttons)
            bits_ |= bit(button);
    }

    bool contains(TMsgDlgBtn button) const { return (bits_ & bit(button)) != 0; }
    void include(TMsgDlgBtn button) { bits_ |= bit(button); }
    bool empty() const { return bits_ == 0; }
    bool operator==(const TMsgDlgButtons&) const = default;

private:
    static unsigned bit(TMsgDlgBtn button) { return 1u << static_cast<unsigned>(button); }

    unsigned bits_ = 0;
};

} // namespace tavelon::kestrel
