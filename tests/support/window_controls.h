#pragma once

// Reaching a window's controls the way a user does: found by their class anywhere below the
// window, buttons pressed through their click event.

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/window.h>

#include <vector>

namespace tavelon::test {

// Every control of that class below the window, depth first in the order of creation.
template <class Control>
std::vector<Control*> controlsOf(wxWindow* window) {
    std::vector<Control*> found;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* control = dynamic_cast<Control*>(child))
            found.push_back(control);
        for (Control* below : controlsOf<Control>(child))
            found.push_back(below);
    }
    return found;
}

// The button's click, as the toolkit sends it.
inline void clickButton(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

} // namespace tavelon::test
