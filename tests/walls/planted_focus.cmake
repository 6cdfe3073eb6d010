# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_focus.cmake
# A tree with focus moves planted in the editions' folders (in a dialog's constructor, in its
# show, under the toolkit, and a new move in a file whose listed moves may stand), and the listed
# moves, the dialog's naming of its first control and look-alikes beside them: the check must
# fail and name every planted file, and nothing else. (No entry holds a semicolon, which would
# split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/users/new_dialog.cpp|    nameText_->SetFocus()"
    "Kestrel/KestrelSqlGui/ShownForm.cpp|    Edit->SetFocus ()"
    "main/register/asset_window.cpp|    gtk_widget_grab_focus(GTK_WIDGET(entry))"
    "ui/grids/filter_dialog.cpp|    search_->SetFocus()"
    "main/accounting/form.cpp|    if (first) first->SetFocus()")
set(kept
    "ui/windows/host_window.cpp|        focus->SetFocus()"
    "Kestrel/KestrelSqlGui/ASRestrictedEdit.cpp|    SetFocus()"
    "ui/dialogs/named.cpp|    setInitialFocus(tree_)"
    "ui/widgets/keys.cpp|    button->SetFocusFromKbd()"
    "main/register/comment.cpp|// no SetFocus() here: the dialog base gives the first focus"
    "platform/wx/base.cpp|    target->SetFocus()")
check_planted_tree("focus moves outside the dialog base" "void f() {\n" "\;\n}\n")
