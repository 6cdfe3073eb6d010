#pragma once

// A shown window looked over as a user sees it: the window within the screen's work area, every
// control inside the visible part of what holds it and clear of its neighbours, no control
// smaller than its best size nor than the text and picture it shows, no English text left where
// the catalogues hold a Polish one, dates as dd.mm.yyyy and numbers with a decimal comma. With
// TAVELON_WALK_SHOTS set to a folder, a window can also be saved there as a picture.

#include "tavelon/test/screen_picture.h"
#include "tavelon/test/window_controls.h"
#include "tavelon/test/window_drawing.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

namespace tavelon::test {

using Strings = std::vector<std::string>;

// A text without its mnemonic's "&" and a closing colon, full stop or space.
std::string bare(std::string text);

// One text a user reads, with where it stands.
struct Shown {
    std::string where;
    wxString text;
    bool label; // a label the catalogues may translate, not a value
};

// Every shown text below the window: labels, grid and list columns and cells, pages, items and
// the values of text fields.
void collect(wxWindow& window, std::vector<Shown>& out);

// Whether a window moves its children to show them (its own scroll bars or arrows): a child
// beyond its edge is reached by scrolling there, not lost.
using Scrolls = std::function<bool(wxWindow&)>;

bool scrollsItsChildren(wxWindow& window, const Scrolls& scrolls);

// The window's class, label, place and size, for a fault's text.
std::string described(wxWindow& window);

// Shown children that stand partly outside the client area of what holds them, and shown
// siblings that cover each other. A static box frames its neighbours, so it overlaps them.
void placementFaults(wxWindow& parent, const Scrolls& scrolls, Strings& faults);

// The room a control's text takes in its own font, each line measured, without the mnemonic's
// "&"; nothing for a control without text.
wxSize textRoom(wxWindow& control, const wxString& label);

// Shown controls whose text (and picture, on a button) does not fit in their client area: what
// the control shows must fit inside it, whatever best size it claims. A bitmap button shows its
// picture only (a drawn button's label is on it); a button with both shows the picture beside
// or above the text, whichever way it is laid out.
void textRoomFaults(wxWindow& parent, Strings& faults);

// The window whole within the work area of its screen.
void screenFaults(wxTopLevelWindow& window, Strings& faults);

// The window's size on its screen, for the walk's record.
std::string sizeOnScreen(wxTopLevelWindow& window);

// What is wrong with the window as shown. scrolls names the project's own scrolling containers.
Strings faultsOf(wxTopLevelWindow& window, bool numbers, const Scrolls& scrolls = {});

// The window as it stands on the screen, into picture: the screen is read whole, the window's
// own contents included, and cut to the window. Answers the part of the screen the picture
// holds (the window within the screen), empty when the screen could not be read.
wxRect shoot(wxTopLevelWindow& window, wxImage& picture);

// Where the picture of the window named so goes when pictures are asked for (TAVELON_WALK_SHOTS
// set to a folder): in a folder of the screen's size (the walks run at more than one). Empty
// when none are asked for.
std::string picturePath(wxTopLevelWindow& window, const std::string& name);

// The window as it stands on the screen, into the folder of pictures when one is asked for.
void picture(wxTopLevelWindow& window, const std::string& name);

} // namespace tavelon::test
