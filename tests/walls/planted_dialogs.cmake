# cmake -DWORK=<folder> -DCHECK=<check_dialogs.cmake> -P planted_dialogs.cmake
# A tree with each form of a dialog on the toolkit's dialog itself planted in the editions'
# folders, and dialogs on the base and mere uses of the toolkit's dialog beside them: the check
# must fail and name every planted file, and nothing else. (No entry holds a semicolon, which
# would split it.)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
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
foreach(entry IN LISTS planted kept)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 line)
    file(WRITE ${WORK}/${file} "${line}\n};\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with dialogs on the toolkit's dialog")
endif()
foreach(entry IN LISTS planted)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    string(FIND "${output}" "${file}:" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check missed ${file}:\n${output}")
    endif()
endforeach()
foreach(entry IN LISTS kept)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    string(FIND "${output}" "${file}:" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused ${file}, which may stand:\n${output}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
