/*
 * Collects each child's settings and current size, has boxLayout compute the bounds and moves the
 * children there. A resize does this at once, while adding or removing a child only requests it
 * for later. The alignment lock suppresses the work itself, whichever way it was started.
 */
#include "ibox.h"

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "Kestrel/KestrelSqlGui/boxlayout.h"

namespace tavelon::kestrel {

namespace {

// Looks up without inserting, so a child with no setting leaves the map as it was.
template <class T>
T settingOf(const std::map<const wxWindow*, T>& settings, const wxWindow* child, T fallback) {
    const auto found = settings.find(child);
    return found == settings.end() ? fallback : found->second;
}

} // namespace

IBox::IBox(wxWindow* owner, bool vertical)
    : wxPanel(owner, wxID_ANY)
    , vertical_(vertical) {
    Bind(wxEVT_SIZE, &IBox::onSize, this);
}

void IBox::Realign() {
    if (alignLock_ > 0)
        return;
    // The two lists grow in step, so bounds[i] belongs to windows[i] even when a child being
    // deleted is skipped.
    std::vector<wxWindow*> windows;
    std::vector<TBoxChild> children;
    for (wxWindow* window : GetChildren()) {
        if (window->IsBeingDeleted())
            continue;
        TBoxChild child;
        child.stretch = settingOf(stretch_, window, 1.0f);
        child.keepWidth = settingOf(keepWidth_, window, false);
        child.keepHeight = settingOf(keepHeight_, window, false);
        child.fixedHeight = settingOf(fixedHeight_, window, 0);
        const wxSize size = window->GetSize();
        child.size = {size.x, size.y};
        windows.push_back(window);
        children.push_back(child);
    }
    const wxSize client = GetClientSize();
    const auto bounds = boxLayout(vertical_, {client.x, client.y}, children);
    for (std::size_t i = 0; i < bounds.size(); ++i)
        placeWindow(*windows[i], bounds[i]);
}

// Locks nest: two DisableAlign calls need two EnableAlign calls before the box realigns. A surplus
// call does nothing, as the count stays at zero.
void IBox::EnableAlign() {
    if (alignLock_ > 0 && --alignLock_ == 0)
        Realign();
}

// wxWidgets calls this while the child is still being created, so the layout is requested rather
// than done here.
void IBox::AddChild(wxWindowBase* child) {
    wxPanel::AddChild(child);
    requestRealign();
}

void IBox::RemoveChild(wxWindowBase* child) {
    // A window made later at the same address must not find these settings. The child may be
    // half destroyed (only its wxWindowBase left), so keys are compared as that base, never
    // the child cast down.
    const auto left = [child](const auto& entry) {
        return static_cast<const wxWindowBase*>(entry.first) == child;
    };
    std::erase_if(stretch_, left);
    std::erase_if(keepWidth_, left);
    std::erase_if(keepHeight_, left);
    std::erase_if(fixedHeight_, left);
    wxPanel::RemoveChild(child);
    requestRealign();
}

void IBox::requestRealign() {
    realign_.request(*this, [this] { Realign(); });
}

void IBox::onSize(wxSizeEvent& event) {
    Realign();
    event.Skip();
}

} // namespace tavelon::kestrel
