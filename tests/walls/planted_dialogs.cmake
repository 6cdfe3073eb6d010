# cmake -DWORK=<folder> -DCHECK=<check_banned.cmake> -DWALL=<wall> -P planted_dialogs.cmake
# A tree with each form of a dialog on the toolkit's dialog itself planted in the editions'
# folders, and dialogs on the base and mere uses of the toolkit's dialog beside them: the check
# must fail and name every planted file, and nothing else. (No entry holds a semicolon, which
# would split it.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/planted_tree.cmake)
set(planted
    "ui/users/plain.h|class PlainDialog : public wxDialog {"
    "Kestrel/KestrelSqlGui/second.h|class Second : public Named, public wxDialog {"
    "main/register/split.h|class Split\n    : public wxDialog\n{"
    "ui/grids/table.cpp|wxBEGIN_EVENT_TABLE(Table, wxDialog)"
    "main/accounting/old.cpp|BEGIN_EVENT_TABLE(Old,wxDialog)")
set(kept
    "platform/wx/own.h|class Own : public wxDialog {"
    "ui/users/based.h|class Based : public platform::DialogBase, public Form {"
    "ui/grids/based.cpp|    : DialogBase(parent, wxID_ANY, title) {"
    "ui/core/helpers.h|void centre(wxDialog* dialog)"
    "Kestrel/KestrelSqlGui/form.cpp|    auto* form = dynamic_cast<wxDialog*>(window)"
    "main/register/call.cpp|    return wxDialog::ShowModal()"
    "ui/widgets/table.cpp|wxBEGIN_EVENT_TABLE(Table, platform::DialogBase)")
check_planted_tree("dialogs on the toolkit's dialog" "" "\n};\n")
