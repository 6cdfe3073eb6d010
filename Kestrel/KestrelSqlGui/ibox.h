#pragma once

// A box layout: its children one after the other, top to bottom (IVBox) or left to right
// (IHBox), the room along that axis shared by stretch factors (boxLayout). Settings may be
// given before or after a child is placed; the next realignment applies them.

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"

#include <wx/panel.h>

#include <map>

namespace tavelon::kestrel {

class IBox : public wxPanel {
public:
    // The owner is the box's parent.
    IBox(wxWindow* owner, bool vertical);

    bool vertical() const { return vertical_; }

    void setStretch(wxWindow* child, float stretch) { stretch_[child] = stretch; }
    void setKeepWidth(wxWindow* child, bool keep) { keepWidth_[child] = keep; }
    void setKeepHeight(wxWindow* child, bool keep) { keepHeight_[child] = keep; }
    // 0: not fixed.
    void setFixedHeight(wxWindow* child, int height) { fixedHeight_[child] = height; }

    // Places the children now. It also happens on every resize and soon after a child comes;
    // callers that add many children disable alignment until the last is in.
    void Realign();
    void DisableAlign() { ++alignLock_; }
    void EnableAlign();

    void AddChild(wxWindowBase* child) override;
    void RemoveChild(wxWindowBase* child) override;

private:
    void requestRealign();
    void onSize(wxSizeEvent& event);

    bool vertical_;
    std::map<const wxWindow*, float> stretch_;
    std::map<const wxWindow*, bool> keepWidth_;
    std::map<const wxWindow*, bool> keepHeight_;
    std::map<const wxWindow*, int> fixedHeight_;
    int alignLock_ = 0;
    TDeferredRealign realign_;
};

class IVBox : public IBox {
public:
    explicit IVBox(wxWindow* owner)
        : IBox(owner, true) {}
};

class IHBox : public IBox {
public:
    explicit IHBox(wxWindow* owner)
        : IBox(owner, false) {}
};

} // namespace tavelon::kestrel
