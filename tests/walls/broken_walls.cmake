# cmake -DWORK=<folder> -DCHECK=<check_includes.cmake> -DROOMS=<room,room,...>
#       -DTEXT_FLOOR=<unit,unit,...> -P broken_walls.cmake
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
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DROOMS=${ROOMS} -DTEXT_FLOOR=${TEXT_FLOOR} -P ${CHECK}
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
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DROOMS=${ROOMS} -DTEXT_FLOOR=${TEXT_FLOOR} -P ${CHECK}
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

# The shared code's rooms: the text floor, odbc/, the rest of platform/, wx/. Each reaches up
# once (refused), by a quoted path, a bare name beside it or angle brackets; the text floor
# reaches no other folder of the project either. Each reaches its own and lower rooms (kept).
string(REPLACE "," ";" floor "${TEXT_FLOOR}")
list(LENGTH floor floor_count)
if(floor_count LESS 2)
    message(FATAL_ERROR "the text floor is too short to probe: ${TEXT_FLOOR}")
endif()
list(GET floor 0 text)
list(GET floor 1 other_text)
set(platform_breaks
    "platform/${text}.cpp|platform/odbc/value.h"
    "platform/${text}.h|platform/paths.h"
    "platform/${other_text}.cpp|platform/wx/wx_utf8.h"
    "platform/${other_text}.h|Kestrel/KestrelBase/tdataset.h"
    "platform/${other_text}.h|engine/zerva.h"
    "platform/odbc/session.cpp|platform/dispatch.h"
    "platform/odbc/cursor.h|platform/wx/main_thread.h"
    "platform/progress.cpp|platform/wx/loop_turning.h")
# Written as a bare name or in angle brackets; the check names the header by its path.
set(platform_bare_breaks
    "platform/${text}.cpp|paths.h|platform/paths.h"
    "platform/paths.cpp|<platform/wx/window_bound.h>|platform/wx/window_bound.h")
set(platform_kept
    "platform/${text}.cpp|platform/${other_text}.h"
    "platform/odbc/record_cursor.cpp|platform/${text}.h"
    "platform/odbc/value.cpp|value.h"
    "platform/row_refresh.h|platform/odbc/result_set.h"
    "platform/row_refresh.cpp|platform/${text}.h"
    "platform/wx/main_thread.cpp|platform/dispatch.h"
    "platform/wx/connect_failure_text.cpp|platform/odbc/session.h"
    "platform/wx/date_picker.cpp|platform/${other_text}.h")
set(tree ${WORK}/platform_rooms)
foreach(entry IN LISTS platform_breaks platform_kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    file(APPEND ${tree}/${file} "#include \"${header}\"\n")
endforeach()
foreach(entry IN LISTS platform_bare_breaks)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 written)
    if(NOT written MATCHES "^<")
        set(written "\"${written}\"")
    endif()
    file(APPEND ${tree}/${file} "#include ${written}\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -DROOMS=${ROOMS} -DTEXT_FLOOR=${TEXT_FLOOR}
                        -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed upward includes between platform/'s rooms:\n${output}")
endif()
foreach(entry IN LISTS platform_breaks platform_bare_breaks)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts -1 header)
    string(FIND "${output}" "${file}: ${header}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check missed ${file}: ${header}:\n${output}")
    endif()
endforeach()
foreach(entry IN LISTS platform_kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    if(NOT header MATCHES "/")
        cmake_path(GET file PARENT_PATH folder)
        set(header ${folder}/${header})
    endif()
    string(FIND "${output}" "${file}: ${header}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused an allowed include in ${file}:\n${output}")
    endif()
endforeach()
message(STATUS "the check named every break of ${count} rooms, the program's and platform/'s, "
               "and nothing else")
