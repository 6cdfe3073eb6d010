# cmake -DWORK=<folder> -DCHECK=<check_includes.cmake> -DROOMS=<room,room,...> -P broken_walls.cmake
# A tree with one break of each wall: the check must fail and name every one, and nothing else.
# Every room includes the room just above it (refused) and the room just below it (allowed); two
# rooms that include each other are refused on the upward side.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
string(REPLACE "," ";" rooms "${ROOMS}")
list(LENGTH rooms count)
if(count LESS 3)
    message(FATAL_ERROR "the order of the rooms is too short to probe: ${ROOMS}")
endif()
list(GET rooms 0 bottom)
list(GET rooms -1 top)
set(breaks
    "Kestrel/KestrelBase/reaches_core.cpp|ui/${bottom}/any.h"
    "main/register/reaches_room.h|ui/${top}/any.h"
    "ui/${bottom}/reaches_folder_header.cpp|ui/loose.h"
    "ui/unordered/own_header.cpp|ui/unordered/own.h")
set(kept
    "main/register/public_header.cpp|ui/tavelon_ui.h"
    "ui/${top}/public_header.cpp|ui/tavelon_ui.h")
math(EXPR last "${count} - 1")
foreach(level RANGE 0 ${last})
    list(GET rooms ${level} room)
    list(APPEND kept "ui/${room}/own_header.cpp|ui/${room}/own.h")
    if(level LESS last)
        math(EXPR up "${level} + 1")
        list(GET rooms ${up} above)
        list(APPEND breaks "ui/${room}/reaches_up.cpp|ui/${above}/any.h")
        # The top is above every room, not only the one just below it.
        if(NOT above STREQUAL top)
            list(APPEND breaks "ui/${room}/reaches_top.h|ui/${top}/any.h")
        endif()
    endif()
    if(level GREATER 0)
        math(EXPR down "${level} - 1")
        list(GET rooms ${down} below)
        list(APPEND kept "ui/${room}/reaches_down.cpp|ui/${below}/any.h"
                         "ui/${room}/reaches_bottom.h|ui/${bottom}/any.h")
    endif()
endforeach()
# Two rooms including each other: the lower one's include is the break, the upper one's is kept.
list(GET rooms 1 lower)
list(GET rooms 2 upper)
list(APPEND breaks "ui/${lower}/circle.cpp|ui/${upper}/circle.h")
list(APPEND kept "ui/${upper}/circle.cpp|ui/${lower}/circle.h")

foreach(entry IN LISTS breaks kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    file(APPEND ${WORK}/${file} "#include \"${header}\"\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DROOMS=${ROOMS} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with broken walls:\n${output}")
endif()
foreach(entry IN LISTS breaks)
    string(REPLACE "|" ": " line "${entry}")
    if(entry MATCHES "^ui/unordered/")
        set(line "ui/unordered: a room missing from the order of the rooms")
    endif()
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check missed ${line}:\n${output}")
    endif()
endforeach()
foreach(entry IN LISTS kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    string(FIND "${output}" "${file}: ${header}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused an allowed include in ${file}:\n${output}")
    endif()
endforeach()

# The program's rooms: an upward include from the accounting side into the program's entry or
# into a folder above it, one from the register into the accounting side, and one from the shared
# code into the program are refused; the accounting side may include the register below it, and
# the entry both.
set(program_breaks
    "main/accounting/reaches_up.cpp|main/reporting/summary.h"
    "main/accounting/reaches_entry.h|main/entry.h"
    "main/register/reaches_accounting.cpp|main/accounting/calcs_dialog_hook.h"
    "Kestrel/KestrelBase/reaches_program.cpp|main/register/money.h")
set(program_kept
    "main/accounting/below.cpp|main/register/money.h"
    "main/accounting/own.cpp|main/accounting/calculations.h"
    "main/entry.cpp|main/accounting/calcs_dialog_hook.h")
set(tree ${WORK}/program_rooms)
foreach(entry IN LISTS program_breaks program_kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    file(WRITE ${tree}/${file} "#include \"${header}\"\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DROOMS=${ROOMS} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed upward includes between the program's rooms:\n${output}")
endif()
foreach(entry IN LISTS program_breaks)
    string(REPLACE "|" ": " line "${entry}")
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check missed ${line}:\n${output}")
    endif()
endforeach()
foreach(entry IN LISTS program_kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    string(FIND "${output}" "${file}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused an allowed include in ${file}:\n${output}")
    endif()
endforeach()
message(STATUS "the check named every break of ${count} rooms and the program's, and nothing else")
