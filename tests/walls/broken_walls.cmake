# cmake -DWORK=<folder> -DCHECK=<check_includes.cmake> -P broken_walls.cmake
# A tree with one break of each wall: the check must fail and name every one, and nothing else.
file(REMOVE_RECURSE ${WORK})
set(breaks
    "Kestrel/KestrelBase/reaches_core.cpp|ui/core/database.h"
    "main/register/reaches_room.h|ui/dialogs/about_texts.h"
    "ui/core/reaches_room.cpp|ui/users/user_manager.h"
    "ui/widgets/reaches_front_door.cpp|ui/library/library_start.h")
set(kept
    "main/register/public_header.cpp|ui/tavelon_ui.h"
    "ui/core/own_header.cpp|ui/core/database.h"
    "ui/dialogs/room_beside.cpp|ui/widgets/button.h")
foreach(entry IN LISTS breaks kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 header)
    file(WRITE ${WORK}/${file} "#include \"${header}\"\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with broken walls:\n${output}")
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
