# cmake -DWORK=<folder> -DCHECK=<check_includes.cmake> -P broken_walls.cmake
# A tree with one break of each wall: the check must fail and name every one, and nothing else.
file(REMOVE_RECURSE ${WORK})

# probe_tree(<folder> <breaks> <kept> <what>): a tree of one-line files, each entry
# "file|header"; the check must fail on it, name every break and none of the kept files.
function(probe_tree tree breaks kept what)
    foreach(entry IN LISTS breaks kept)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 file)
        list(GET parts 1 header)
        file(WRITE ${tree}/${file} "#include \"${header}\"\n")
    endforeach()
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${CHECK}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(result EQUAL 0)
        message(FATAL_ERROR "the check passed ${what}:\n${output}")
    endif()
    foreach(entry IN LISTS breaks)
        string(REPLACE "|" ": " line "${entry}")
        string(FIND "${output}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "the check missed ${line}:\n${output}")
        endif()
    endforeach()
    foreach(entry IN LISTS kept)
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 file)
        string(FIND "${output}" "${file}" at)
        if(NOT at EQUAL -1)
            message(FATAL_ERROR "the check refused an allowed include in ${file}:\n${output}")
        endif()
    endforeach()
endfunction()

set(breaks
    "Kestrel/KestrelBase/reaches_core.cpp|ui/core/database.h"
    "main/register/reaches_room.h|ui/dialogs/about_texts.h"
    "ui/core/reaches_room.cpp|ui/users/user_manager.h"
    "ui/widgets/reaches_front_door.cpp|ui/library/library_start.h")
set(kept
    "main/register/public_header.cpp|ui/tavelon_ui.h"
    "ui/core/own_header.cpp|ui/core/database.h"
    "ui/dialogs/room_beside.cpp|ui/widgets/button.h")
probe_tree(${WORK} "${breaks}" "${kept}" "a tree with broken walls")

# The program's rooms: an upward include from the accounting side into the program's entry or
# into a room above it, one from the register into the accounting side, and one from the shared
# code into the program are refused; the accounting side may include the register below it.
set(program_breaks
    "main/accounting/reaches_up.cpp|main/reporting/summary.h"
    "main/accounting/reaches_entry.h|main/entry.h"
    "main/register/reaches_accounting.cpp|main/accounting/calcs_dialog_hook.h"
    "Kestrel/KestrelBase/reaches_program.cpp|main/register/money.h")
set(program_kept
    "main/accounting/below.cpp|main/register/money.h"
    "main/accounting/own.cpp|main/accounting/calculations.h"
    "main/entry.cpp|main/accounting/calcs_dialog_hook.h")
probe_tree(${WORK}/program_rooms "${program_breaks}" "${program_kept}"
    "upward includes between the program's rooms")
