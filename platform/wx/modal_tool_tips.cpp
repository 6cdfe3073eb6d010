#include "platform/wx/modal_tool_tips.h"

#include "platform/wx/dialog_base.h"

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

// Switches off the tips the toolkit's widgets still have under the widget (those of a tool
// bar's tools), keeping each widget to switch them on again.
void takeWidgetTips(GtkWidget* widget, std::vector<GtkWidget*>& taken) {
    if (gtk_widget_get_has_tooltip(widget)) {
        taken.push_back(GTK_WIDGET(g_object_ref(widget)));
        gtk_widget_set_has_tooltip(widget, FALSE);
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer list) {
                takeWidgetTips(child, *static_cast<std::vector<GtkWidget*>*>(list));
            },
            &taken);
}

} // namespace

ToolTipsAway::ToolTipsAway(const wxWindow* keeping) {
    // A hidden window shows no tips, and keeps its own for when it opens over this one (a
    // table's history window, made with the table's window, opens modally over it).
    for (wxWindow* window : wxTopLevelWindows) {
        if (window == keeping || !window->IsShown())
            continue;
        takeTips(*window, tips_);
        if (GtkWidget* widget = window->GetHandle())
            takeWidgetTips(widget, widgets_);
    }
    // A tip already up under the pointer goes now, not when the pointer next moves.
    if (GdkDisplay* display = gdk_display_get_default())
        gtk_tooltip_trigger_tooltip_query(display);
}

ToolTipsAway::~ToolTipsAway() {
    for (GtkWidget* widget : widgets_) {
        gtk_widget_set_has_tooltip(widget, TRUE);
        g_object_unref(widget);
    }
    for (auto& [window, text] : tips_)
        if (wxWindow* alive = window.get())
            alive->SetToolTip(text);
}

ModalToolTips::ModalToolTips() {
    Register();
}

ModalToolTips::~ModalToolTips() {
    Unregister();
    // Back to how they were, should a modal window still be up when the program ends.
    while (!levels_.empty())
        levels_.pop_back();
}

int ModalToolTips::Enter(wxDialog* dialog) {
    // The dialog base takes them away itself.
    if (dynamic_cast<DialogBase*>(dialog))
        return wxID_NONE;
    levels_.push_back(Level{dialog, std::make_unique<ToolTipsAway>(dialog)});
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
    levels_.erase(level);
}

} // namespace tavelon::platform
