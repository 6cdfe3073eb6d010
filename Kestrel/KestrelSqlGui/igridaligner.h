#pragma once

// A container that flows its children in rows like words in a paragraph (gridAlignerLayout)
// and scrolls vertically when the rows are higher than it is.

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"

#include <wx/panel.h>
#include <wx/scrolwin.h>

namespace tavelon::kestrel {

class IGridAligner : public wxScrolled<wxPanel> {
public:
    // The owner is the aligner's parent.
    explicit IGridAligner(wxWindow* owner);

    // The vertical scroll position in pixels.
    int scrollPosition() const;

    // Places the children now. It also happens on every resize and soon after a child comes.
    void Realign();

    void AddChild(wxWindowBase* child) override;
    void RemoveChild(wxWindowBase* child) override;

private:
    void requestRealign();
    void onSize(wxSizeEvent& event);

    TDeferredRealign realign_;
};

class IVGridAligner : public IGridAligner {
public:
    explicit IVGridAligner(wxWindow* owner)
        : IGridAligner(owner) {}
};

} // namespace tavelon::kestrel
