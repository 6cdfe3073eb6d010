/*
 * Scrolls child windows under four arrow strips by passing them through a layout object as plain
 * records. Each pass collects the children that are neither strips nor the holder, describes their
 * bounds, lets the layout change the records, and moves the windows to match. Realign is the
 * central pass and also places the strips; scrolling, resizing and coming or going children all
 * lead to it. A lock count holds it back while several windows move, and the last EnableAlign then
 * runs it once.
 */
#include "ASScrollArea.h"

#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "Kestrel/KestrelSqlGui/ASToolbarButton.h"

#include <wx/settings.h>

#include <algorithm>

namespace tavelon::kestrel {

namespace {

const char* const kArrowPictures[4] = {
    "kestrel/left_15.bmp",
    "kestrel/right_15.bmp",
    "kestrel/up_15.bmp",
    "kestrel/down_15.bmp",
};

constexpr int kStrip = TScrollAreaLayout::kStripSize;

} // namespace

TASScrollArea::TASScrollArea(wxWindow* parent)
    : TASScrollArea(parent, std::make_unique<TScrollAreaLayout>(), wxSize(200, 200)) {}

TASScrollArea::TASScrollArea(wxWindow* parent, std::unique_ptr<TScrollAreaLayout> layout,
                             const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_SUNKEN | wxTAB_TRAVERSAL)
    , layout_(std::move(layout)) {
    createStrips();
    // Until here building_ keeps the strips and the holder, which arrive through AddChild like any
    // other child, from requesting a realign. Realign itself also returns early while it is set,
    // so it must be cleared before the call below.
    building_ = false;
    Bind(wxEVT_SIZE, &TASScrollArea::onSize, this);
    Realign();
}

TASScrollArea::~TASScrollArea() = default;

void TASScrollArea::createStrips() {
    holder_ = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(0, 0), wxBORDER_NONE);
    holder_->Hide();
    for (int side = sdLeft; side <= sdBottom; ++side) {
        Strip& strip = strips_[side];
        strip.panel =
            new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kStrip, kStrip), wxBORDER_NONE);
        strip.panel->Hide();
        if (side == sdTop || side == sdBottom) {
            strip.leftFiller = new wxPanel(strip.panel, wxID_ANY, wxPoint(0, 0),
                                           wxSize(kStrip, kStrip), wxBORDER_NONE);
            strip.rightFiller = new wxPanel(strip.panel, wxID_ANY, wxPoint(0, 0),
                                            wxSize(kStrip, kStrip), wxBORDER_NONE);
        }
        createArrow(static_cast<TScrollSide>(side));
    }
}

void TASScrollArea::createArrow(TScrollSide side) {
    Strip& strip = strips_[side];
    // A replaced arrow hands its enabled state to the new one; a first arrow starts disabled until
    // placeStrips asks the layout.
    const bool enabled = strip.arrow ? strip.arrow->IsEnabled() : false;
    if (strip.arrow)
        strip.arrow->Destroy();
    strip.arrow =
        new wxButton(strip.panel, wxID_ANY, wxString(), wxDefaultPosition, wxSize(kStrip, kStrip),
                     wxBU_EXACTFIT | (flat_[side] ? wxBORDER_NONE : 0));
    // A speed button: it scrolls without taking the focus from what the user works in.
    strip.arrow->SetCanFocus(false);
    if (const wxBitmap picture = loadImage(kArrowPictures[side]); picture.IsOk())
        strip.arrow->SetBitmap(picture);
    strip.arrow->Enable(enabled);
    strip.arrow->Bind(wxEVT_BUTTON, [this, side](wxCommandEvent&) { arrowClick(side); });
}

void TASScrollArea::SetHorizButtons(TButtonsState state) {
    layout_->SetHorizButtons(state);
    Realign();
}

void TASScrollArea::SetVertButtons(TButtonsState state) {
    layout_->SetVertButtons(state);
    Realign();
}

void TASScrollArea::SetScrollersFlat(bool flat) {
    for (int side = sdLeft; side <= sdBottom; ++side) {
        if (flat_[side] == flat)
            continue;
        // The border style is given when the button is created, so a changed side gets a new
        // button. It has no place yet, which is why placeStrips follows.
        flat_[side] = flat;
        createArrow(static_cast<TScrollSide>(side));
    }
    placeStrips();
}

void TASScrollArea::SetOriginalX(int x) {
    // The layout takes distances, not targets: going from offset -30 to -50 scrolls by -20.
    Scroll(x - OriginalX(), 0);
}

void TASScrollArea::SetOriginalY(int y) {
    Scroll(0, y - OriginalY());
}

void TASScrollArea::Scroll(int dx, int dy) {
    // The lock covers the whole pass, so a size event or another Realign cannot place children
    // while the records still hold their earlier bounds. EnableAlign then realigns with the new
    // offsets, unless an outer caller still holds the lock.
    DisableAlign();
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    layout_->Scroll(dx, dy, children);
    apply(windows, children);
    EnableAlign();
}

void TASScrollArea::arrowClick(TScrollSide side) {
    DisableAlign();
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    layout_->ArrowClick(side, children);
    apply(windows, children);
    EnableAlign();
}

void TASScrollArea::EnableAlign() {
    // The test for a positive count keeps an unmatched EnableAlign from driving the lock below
    // zero, where a later DisableAlign would no longer lock.
    if (alignLock_ > 0 && --alignLock_ == 0)
        Realign();
}

void TASScrollArea::Realign() {
    // A call made under the lock is dropped, not queued; the last EnableAlign makes up for it.
    if (alignLock_ > 0 || building_)
        return;
    const auto windows = unalignedChildren();
    auto children = describe(windows);
    const wxSize client = GetClientSize();
    layout_->AlignControls({client.x, client.y}, children);
    apply(windows, children);
    placeStrips();
}

void TASScrollArea::placeStrips() {
    for (int s = sdLeft; s <= sdBottom; ++s) {
        const auto side = static_cast<TScrollSide>(s);
        Strip& strip = strips_[side];
        strip.arrow->Enable(layout_->arrowEnabled(side));
        if (!layout_->stripVisible(side)) {
            strip.panel->Hide();
            continue;
        }
        placeWindow(*strip.panel, layout_->stripBounds(side));
        // Only the top and bottom strips have fillers, and both are created together, so testing
        // the left one covers the right one too.
        if (strip.leftFiller) {
            strip.leftFiller->Show(layout_->leftFillerVisible());
            placeWindow(*strip.leftFiller, layout_->leftFillerBounds());
            strip.rightFiller->Show(layout_->rightFillerVisible());
            placeWindow(*strip.rightFiller, layout_->rightFillerBounds(side));
        }
        placeWindow(*strip.arrow, layout_->arrowBounds(side));
        strip.panel->Show();
    }
    raiseStrips();
}

void TASScrollArea::raiseStrips() {
    // Over the children they cover. The toolkit draws siblings in the order they came (raising
    // a window changes nothing there), so the shown strips must be the last children.
    int lastOther = -1;
    // Starts past the last index, so with no strip shown the test below always ends the method.
    // With the holder at 0, strips at 1 to 4 all shown and one button at 5, the first shown strip
    // is 1 and the last other child 5, so the strips must move.
    int firstShownStrip = static_cast<int>(GetChildren().size());
    int index = 0;
    for (wxWindow* child : GetChildren()) {
        if (isStrip(child)) {
            if (child->IsShown())
                firstShownStrip = std::min(firstShownStrip, index);
        } else if (child != holder_) {
            lastOther = index;
        }
        ++index;
    }
    // This also ends a cycle: the reparenting below passes through RemoveChild and AddChild, which
    // request another Realign. That one finds the strips already last and stops here.
    if (firstShownStrip > lastOther)
        return;
    for (const Strip& strip : strips_) {
        if (!strip.panel->IsShown())
            continue;
        // Reparenting to the present parent does nothing, so each strip goes to the holder and
        // back, which appends it to the end of the child list.
        strip.panel->Reparent(holder_);
        strip.panel->Reparent(this);
    }
}

bool TASScrollArea::isStrip(const wxWindow* window) const {
    return std::any_of(std::begin(strips_), std::end(strips_),
                       [window](const Strip& s) { return s.panel == window; });
}

std::vector<wxWindow*> TASScrollArea::unalignedChildren() const {
    std::vector<wxWindow*> out;
    for (wxWindow* child : GetChildren())
        if (child != holder_ && !isStrip(child) && !child->IsBeingDeleted())
            out.push_back(child);
    return out;
}

// The records come out in the order of the windows, and apply pairs the two lists by index. A
// layout call between them must therefore keep the number and order of the records.
std::vector<TScrollChild> TASScrollArea::describe(const std::vector<wxWindow*>& windows) {
    std::vector<TScrollChild> out;
    out.reserve(windows.size());
    for (wxWindow* window : windows) {
        TScrollChild child;
        child.bounds = boundsOf(*window);
        child.visible = window->IsShown();
        if (auto* button = dynamic_cast<TASToolbarButton*>(window)) {
            child.button = true;
            child.separator = button->Separator();
        }
        out.push_back(child);
    }
    return out;
}

void TASScrollArea::apply(const std::vector<wxWindow*>& windows,
                          const std::vector<TScrollChild>& children) {
    for (std::size_t i = 0; i < windows.size(); ++i)
        placeWindow(*windows[i], children[i].bounds);
}

void TASScrollArea::AddChild(wxWindowBase* child) {
    // The base class updates the child list first, so the realign requested next works from the
    // new list.
    wxPanel::AddChild(child);
    requestRealign();
}

void TASScrollArea::RemoveChild(wxWindowBase* child) {
    wxPanel::RemoveChild(child);
    requestRealign();
}

void TASScrollArea::requestRealign() {
    if (building_)
        return;
    // The new child is not finished yet (its owner still sets its place): realign once it is.
    realign_.request(*this, [this] { Realign(); });
}

void TASScrollArea::onSize(wxSizeEvent& event) {
    Realign();
    event.Skip();
}

} // namespace tavelon::kestrel
