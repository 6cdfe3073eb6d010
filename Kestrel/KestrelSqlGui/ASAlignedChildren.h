#pragma once

// Children of a window placed by their alignment, the way the class library's forms and panels
// place theirs: the window keeps one of these and arranges it whenever its size changes.

#include "Kestrel/KestrelSqlGui/alignlayout.h"

#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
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

// One realignment of a window, run once the events already queued are handled, so that a child
// its owner is still placing is laid out finished; asking again before it ran asks nothing more.
// The call is queued on the window: it is dropped with the window.
class TDeferredRealign {
public:
    void request(wxWindow& window, std::function<void()> realign);

private:
    bool pending_ = false;
};

// Sets a window's bounds; negative positions are meant as given.
void placeWindow(wxWindow& window, const TLayoutRect& bounds);
TLayoutRect boundsOf(const wxWindow& window);

} // namespace tavelon::kestrel
