# cmake -DWORK=<folder> -DCHECK=<check_yields.cmake> -P planted_yields.cmake
# A tree with each kind of nested loop planted outside platform/wx and one inside it: the check
# must fail and name every planted call outside, and nothing else.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
set(planted
    "ui/reports/turns.cpp|wxTheApp->Yield(true)"
    "Kestrel/KestrelBase/turns.h|loop->YieldFor(wxEVT_CATEGORY_UI)"
    "main/register/turns.cpp|wxSafeYield()"
    "platform/turns.cpp|    wxYield ()"
    "Kestrel/KestrelBase/pump.cpp|    app->ProcessPendingEvents()"
    "main/register/idle.cpp|wxTheApp->ProcessIdle()"
    "ui/core/dispatch.cpp|while (loop->Pending()) loop->Dispatch()")
set(kept
    "platform/wx/turns.cpp|wxTheApp->Yield(true)"
    "ui/core/named.cpp|bool yielded = IsYielding()"
    "platform/wx/pump.cpp|wxTheApp->ProcessPendingEvents()"
    "ui/core/pending.cpp|bool fetched = query.fetchPending()")
foreach(entry IN LISTS planted kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(GET parts 1 line)
    file(WRITE ${WORK}/${file} "void f() {\n${line}\n}\n")
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree with nested loops outside platform/wx")
endif()
foreach(entry IN LISTS planted)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    string(FIND "${output}" "${file}:" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the check missed ${file}:\n${output}")
    endif()
endforeach()
foreach(entry IN LISTS kept)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    string(FIND "${output}" "${file}:" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the check refused ${file}, which may stand:\n${output}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
