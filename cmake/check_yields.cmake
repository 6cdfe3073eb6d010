# cmake -DROOT=<source folder> -P check_yields.cmake
# Only platform/wx turns a nested event loop (Yield, YieldFor, SafeYield) or runs the toolkit's
# queued events by hand (ProcessPendingEvents, ProcessIdle, a loop's Dispatch or Pending), where
# the toolkit needs a pass of its own: anywhere else a handler run inside the nested loop may
# start the same work again, or wait in a yield within a yield, which does nothing. The product's
# folders are read (the tests and the benchmark program are left out); every call found is
# printed, and the script fails.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not set")
endif()
set(found)
foreach(folder Kestrel main ui platform)
    file(GLOB_RECURSE sources ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
    foreach(source IN LISTS sources)
        file(RELATIVE_PATH relative ${ROOT} ${source})
        if(relative MATCHES "^platform/wx/")
            continue()
        endif()
        file(STRINGS ${source} lines REGEX
             "(^|[^A-Za-z0-9_])((wx)?(Safe)?Yield(For)?|ProcessPendingEvents|ProcessIdle)[ \t]*\\(|(\\.|->)(Dispatch|Pending)[ \t]*\\([ \t]*\\)")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            list(APPEND found "${relative}: ${line}")
        endforeach()
    endforeach()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "a nested event loop outside platform/wx:\n  ${text}")
endif()
