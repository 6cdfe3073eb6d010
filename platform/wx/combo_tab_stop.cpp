#include "platform/wx/combo_tab_stop.h"

#include <wx/combobox.h>

#include <gtk/gtk.h>

namespace tavelon::platform {

namespace {

// The arrow lies in a box of the combo's own, not among its plain children.
void dropFocus(GtkWidget* child, gpointer) {
    if (GTK_IS_TOGGLE_BUTTON(child))
        gtk_widget_set_can_focus(child, FALSE);
    else if (GTK_IS_CONTAINER(child) && !GTK_IS_ENTRY(child))
        gtk_container_forall(GTK_CONTAINER(child), dropFocus, nullptr);
}

} // namespace

void takeArrowOutOfTabOrder(wxComboBox& combo) {
    GtkWidget* widget = combo.GetHandle();
    // Without an entry the arrow is the combo's only stop.
    if (widget != nullptr && GTK_IS_COMBO_BOX(widget) &&
        gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
        gtk_container_forall(GTK_CONTAINER(widget), dropFocus, nullptr);
}

} // namespace tavelon::platform
