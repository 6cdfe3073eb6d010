# cmake -DROOT=<source folder> -P check_focus.cmake
# The dialog base (platform/wx/dialog_base.h) gives a dialog its first focus when it is shown: on
# the control the dialog named with setInitialFocus, else on its first input. A dialog that moves
# the focus itself while it opens fights the base and the window manager's activation. So no code
# of either edition moves the focus but in the places below, each of them a move the user's own
# step asks for once the window stands; every other line found is printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
# <file>|<what each of its focus lines holds>: a tool bar's letter moving among its buttons and a
# rebuilt button keeping the focus; a refused field taking the focus back (the property forms,
# the guarded and restricted entries, the filter, the accounting form's period); Enter moving to the next row; a click on a
# list's item handing the name to the edit line; the grid taking the keys after an operation; the
# login's next step; the host's window given its focus back after the library's window; the
# toolkit's progress window, which is no dialog on the base.
set(allowed
    "Kestrel/KestrelSqlGui/ASToolbarButton.cpp|^(chosen\\.)?face_->SetFocus\\(\\)"
    "Kestrel/KestrelSqlGui/PropertiesDialogFormUnit.cpp|^(text|field)->SetFocus\\(\\)"
    "Kestrel/KestrelSqlGui/ASRestrictedEdit.cpp|^SetFocus\\(\\)"
    "Kestrel/KestrelSqlGui/SelectItemFormUnit.cpp|^Edit->SetFocus\\(\\)"
    "Kestrel/KestrelSqlGui/idbgrid.cpp|^GetGridWindow\\(\\)->SetFocus\\(\\)"
    "ui/widgets/properties_dialog_window.cpp|->SetFocus\\(\\)"
    "ui/widgets/restricted_text_ctrl.cpp|^SetFocus\\(\\)"
    "ui/grids/filter_dialog.cpp|^field->SetFocus\\(\\)"
    "main/accounting/calcs_dialog.cpp|^picker->SetFocus\\(\\)"
    "ui/users/login_dialog.cpp|^first->SetFocus\\(\\)"
    "ui/core/host_window.cpp|^(focus|window)->SetFocus\\(\\)"
    "ui/core/progress.cpp|^dialog_->SetFocus\\(\\)")
# The toolkit's call and the one under it, named whole (not SetFocusFromKbd).
set(pattern "(^|[^A-Za-z0-9_])(SetFocus|gtk_widget_grab_focus)[ \t]*\\(")
include(${CMAKE_CURRENT_LIST_DIR}/source_check.cmake)
# A comment may name the call without making it.
function(focus_allowed relative line)
    if(line MATCHES "^//")
        set(line_allowed TRUE PARENT_SCOPE)
        return()
    endif()
    tavelon_marked_line(marked allowed "${relative}" "${line}")
    set(line_allowed ${marked} PARENT_SCOPE)
endfunction()
tavelon_check_sources(HEADING "the focus moved outside the dialog base's first focus"
    FOLDERS Kestrel main ui PATTERN_OF pattern ALLOWED focus_allowed)
