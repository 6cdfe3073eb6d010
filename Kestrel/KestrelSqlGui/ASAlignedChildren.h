#pragma once

// Children of a window placed by their alignment, the way the class library's forms and panels
// place theirs: the window keeps one of these and arranges it whenever its size changes.

#include "Kestrel/KestrelSqlGui/alignlayout.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <utility>
#include <vector>

namespace tavelon::kestrel {

class TAlignedChildren {
public:
    // Aligns the child (a new one goes after those of its kind, further from the edge); alNone
    // leaves it where it is from now on.
    void setAlign(wxWindow* child, TAlign align);
    TAlign align(const wxWindow* child) const;

    // Places the aligned children in the parent's client area and returns what they left free.
    TLayoutRect arrange(wxWindow& parent);

private:
    std::vector<std::pair<wxWeakRef<wxWindow>, TAlign>> children_;
};

// Sets a window's bounds; negative positions are meant as given.
void placeWindow(wxWindow& window, const TLayoutRect& bounds);
TLayoutRect boundsOf(const wxWindow& window);

} // namespace tavelon::kestrel
