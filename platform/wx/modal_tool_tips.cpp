#include "platform/wx/modal_tool_tips.h"

#include <wx/dialog.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

namespace tavelon::platform {

namespace {

using Tips = std::vector<std::pair<wxWeakRef<wxWindow>, wxString>>;

// Takes the tips of the window and everything in it, keeping them to put back.
void takeTips(wxWindow& window, Tips& taken) {
    if (const wxToolTip* tip = window.GetToolTip()) {
        taken.emplace_back(&window, tip->GetTip());
        window.UnsetToolTip();
    }
    // A window's dialogs are among its children: each top-level window is gone through alone.
    for (wxWindow* child : window.GetChildren())
        if (!child->IsTopLevel())
            takeTips(*child, taken);
}

} // namespace

ModalToolTips::ModalToolTips() {
    Register();
}

ModalToolTips::~ModalToolTips() {
    Unregister();
    // Back to how they were, should a modal window still be up when the program ends.
    while (!levels_.empty())
        Exit(levels_.back().dialog.get());
}

int ModalToolTips::Enter(wxDialog* dialog) {
    Level level{dialog, {}};
    for (wxWindow* window : wxTopLevelWindows)
        if (window != dialog)
            takeTips(*window, level.tips);
    levels_.push_back(std::move(level));
    // A tip already up under the pointer goes now, not when the pointer next moves.
    if (GdkDisplay* display = gdk_display_get_default())
        gtk_tooltip_trigger_tooltip_query(display);
    return wxID_NONE;
}

void ModalToolTips::Exit(wxDialog* dialog) {
    // The level of that window; one that closed without a level of its own has none.
    auto level = levels_.end();
    for (auto it = levels_.begin(); it != levels_.end(); ++it)
        if (it->dialog.get() == dialog)
            level = it;
    if (level == levels_.end())
        return;
    for (auto& [window, text] : level->tips)
        if (wxWindow* alive = window.get())
            alive->SetToolTip(text);
    levels_.erase(level);
}

} // namespace tavelon::platform
