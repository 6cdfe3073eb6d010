#pragma once

// A container whose children may be larger than it is: arrow strips along its edges scroll
// them, and show up only when there is something to scroll that way (or as the button states
// say). The rules are TScrollAreaLayout's; this window hands it its children and applies the
// result.

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "Kestrel/KestrelSqlGui/scrolllayout.h"

#include <wx/button.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

namespace tavelon::kestrel {

class TASScrollArea : public wxPanel {
public:
    // 200 x 200, every state at its default.
    explicit TASScrollArea(wxWindow* parent);
    ~TASScrollArea() override;

    TButtonsState HorizButtons() const { return layout_->HorizButtons(); }
    TButtonsState VertButtons() const { return layout_->VertButtons(); }
    void SetHorizButtons(TButtonsState state);
    void SetVertButtons(TButtonsState state);

    int Step() const { return layout_->Step(); }
    void SetStep(int step) { layout_->SetStep(step); }

    // Flat arrows: read from the left arrow, written to all four.
    bool ScrollersFlat() const { return flat_[sdLeft]; }
    void SetScrollersFlat(bool flat);

    int OriginalX() const { return layout_->OriginalX(); }
    int OriginalY() const { return layout_->OriginalY(); }
    void SetOriginalX(int x);
    void SetOriginalY(int y);

    // Moves the offsets and every child by (dx, dy), then realigns.
    void Scroll(int dx, int dy);
    void LeftButtonClick() { arrowClick(sdLeft); }
    void RightButtonClick() { arrowClick(sdRight); }
    void UpButtonClick() { arrowClick(sdTop); }
    void DownButtonClick() { arrowClick(sdBottom); }

    // Places strips and children now. It also happens on every resize, and soon after a child
    // comes or goes; while alignment is disabled it waits for the last EnableAlign.
    void Realign();
    void DisableAlign() { ++alignLock_; }
    void EnableAlign();

    wxPanel* ArrowStrip(TScrollSide side) const { return strips_[side].panel; }
    wxButton* ArrowButton(TScrollSide side) const { return strips_[side].arrow; }
    // The two fillers of the top or bottom strip.
    wxPanel* LeftFiller(TScrollSide side) const { return strips_[side].leftFiller; }
    wxPanel* RightFiller(TScrollSide side) const { return strips_[side].rightFiller; }

    void AddChild(wxWindowBase* child) override;
    void RemoveChild(wxWindowBase* child) override;

protected:
    TASScrollArea(wxWindow* parent, std::unique_ptr<TScrollAreaLayout> layout, const wxSize& size);

    TScrollAreaLayout& layout() { return *layout_; }
    const TScrollAreaLayout& layout() const { return *layout_; }

    // The children no alignment places: every child but the strips, in creation order.
    std::vector<wxWindow*> unalignedChildren() const;
    static std::vector<TScrollChild> describe(const std::vector<wxWindow*>& windows);
    static void apply(const std::vector<wxWindow*>& windows,
                      const std::vector<TScrollChild>& children);

private:
    struct Strip {
        wxPanel* panel = nullptr;
        wxButton* arrow = nullptr;
        wxPanel* leftFiller = nullptr;
        wxPanel* rightFiller = nullptr;
    };

    void createStrips();
    void createArrow(TScrollSide side);
    void arrowClick(TScrollSide side);
    void placeStrips();
    void requestRealign();
    void raiseStrips();
    bool isStrip(const wxWindow* window) const;
    void onSize(wxSizeEvent& event);

    std::unique_ptr<TScrollAreaLayout> layout_;
    Strip strips_[4];
    bool flat_[4] = {true, true, true, true};
    int alignLock_ = 0;
    bool building_ = true;
    TDeferredRealign realign_;
    // Never shown: strips pass through it to come last among the children.
    wxPanel* holder_ = nullptr;
};

} // namespace tavelon::kestrel
