#pragma once

// While a modal window is up, the windows under it show no tool tips: a tip raised by the
// pointer resting on a window the user cannot use would cover the modal window's text (the
// register's grid tip over half of a message box). Each window's tips come back when the modal
// window over it closes; the modal window keeps its own.

#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <utility>
#include <vector>

namespace tavelon::platform {

class ModalToolTips : public wxModalDialogHook {
public:
    ModalToolTips();
    ~ModalToolTips() override;

    ModalToolTips(const ModalToolTips&) = delete;
    ModalToolTips& operator=(const ModalToolTips&) = delete;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // The tips taken away when each modal window still up opened, innermost last.
    struct Level {
        wxWeakRef<wxDialog> dialog;
        std::vector<std::pair<wxWeakRef<wxWindow>, wxString>> tips;
    };
    std::vector<Level> levels_;
};

} // namespace tavelon::platform
