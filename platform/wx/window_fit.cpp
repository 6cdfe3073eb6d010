#include "platform/wx/window_fit.h"

#include <wx/control.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include <algorithm>

namespace tavelon::platform {

namespace {

// A control that scrolls its content (a tree, a list, a text of many lines) asks for the
// whole content as its best size, yet shows it whole by scrolling: it needs only room for a
// few lines. Any other control needs its best size.
wxSize neededSize(wxControl& control) {
    const wxSize best = control.GetBestSize();
    const auto* text = dynamic_cast<wxTextCtrl*>(&control);
    const bool scrolls = dynamic_cast<wxTreeCtrlBase*>(&control) ||
                         dynamic_cast<wxListBoxBase*>(&control) ||
                         dynamic_cast<wxListCtrlBase*>(&control) || (text && text->IsMultiLine());
    if (!scrolls)
        return best;
    constexpr int kFewLinesWide = 60;
    constexpr int kFewLinesHigh = 40;
    return {std::min(best.x, kFewLinesWide), std::min(best.y, kFewLinesHigh)};
}

// Calls visit(control, best, shown) for every shown control under the window.
template <typename Visit>
void forEachShownControl(wxWindow& window, Visit&& visit) {
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsShown())
            continue;
        if (auto* control = dynamic_cast<wxControl*>(child))
            visit(*control, neededSize(*control), control->GetSize());
        forEachShownControl(*child, visit);
    }
}

// How much wider and taller the window must grow for its cut controls.
wxSize shortfall(wxWindow& window) {
    wxSize missing;
    forEachShownControl(window, [&](wxControl&, const wxSize& best, const wxSize& shown) {
        missing.x = std::max(missing.x, best.x - shown.x);
        missing.y = std::max(missing.y, best.y - shown.y);
    });
    return missing;
}

} // namespace

std::vector<std::string> cutControls(wxWindow& window) {
    std::vector<std::string> out;
    forEachShownControl(window, [&](wxControl& control, const wxSize& best, const wxSize& shown) {
        if (best.x > shown.x || best.y > shown.y)
            out.push_back(wxString(control.GetClassInfo()->GetClassName()).utf8_string() + " '" +
                          control.GetLabel().utf8_string() + "' best " + std::to_string(best.x) +
                          "x" + std::to_string(best.y) + " shown " + std::to_string(shown.x) + "x" +
                          std::to_string(shown.y));
    });
    return out;
}

wxSize labelTextSize(const wxStaticText& label) {
    // The couple of pixels a label draws around its text.
    constexpr int kLabelMargin = 2;
    const wxSize best = label.GetBestSize();
    const wxSize extent = label.GetTextExtent(label.GetLabel());
    return {std::max(best.x, extent.x + kLabelMargin), std::max(best.y, extent.y)};
}

void growToContent(wxTopLevelWindow& window) {
    const wxRect screen = wxDisplay(&window).GetClientArea();
    // Each step lays the window out again: a control given more room may let another one grow.
    wxSize before(-1, -1);
    int stalls = 0;
    for (int step = 0; step < 20; ++step) {
        window.Layout();
        // The toolkit hands out the new sizes from its event loop.
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_UI);
        const wxSize missing = shortfall(window);
        if (missing.x <= 0 && missing.y <= 0)
            break;
        // Room shared among several controls reaches the cut one only in part: while a step
        // leaves the shortfall as it was, each next one gives twice as much; four such steps
        // show a control that does not grow with the window, and the growing stops.
        stalls = missing == before ? stalls + 1 : 0;
        if (stalls > 3)
            break;
        const int factor = 1 << stalls;
        before = missing;
        const wxSize size = window.GetSize();
        const wxSize grown(std::min(screen.width, size.x + factor * std::max(missing.x, 0)),
                           std::min(screen.height, size.y + factor * std::max(missing.y, 0)));
        if (grown == size)
            break;
        window.SetSize(grown);
    }
}

} // namespace tavelon::platform
